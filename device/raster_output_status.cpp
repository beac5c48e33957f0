// The "Print Spool Status" window of the page output: its dialog procedure and its progress bars.
#include <algorithm>
#include <limits>

#include "device/raster_output.h"

HWND g_status_window = nullptr;
HWND g_page_bar = nullptr;
HWND g_copies_bar = nullptr;
int32_t g_page_bar_max = 0;
int32_t g_copies_bar_max = 0;
HINSTANCE g_status_module = nullptr;

namespace {

constexpr int kBarLeft = 15;
constexpr int kFirstBarTop = 25;
constexpr int kSecondBarTop = 75;
constexpr int kBarWidth = 300;
constexpr int kBarHeight = 20;

// A bordered progress bar of the window at (15, top), range 0 .. max, step 1.
HWND make_bar(HWND window, int top, int32_t max) {
  const HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, kBarLeft, top,
                                   kBarWidth, kBarHeight, window, nullptr, g_status_module, nullptr);
  raster_set_bar_range(bar, max);
  SendMessageW(bar, PBM_SETSTEP, 1, 0);
  return bar;
}

}  // namespace

void raster_set_bar_range(HWND bar, int64_t max) {
  // Above 65535 the 16-bit range would wrap round and the bar would start over part-way.
  const int64_t upper = std::clamp<int64_t>(max, 0, std::numeric_limits<int32_t>::max());
  if (upper <= 0xFFFF) {
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, static_cast<WORD>(upper)));
  } else {
    SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(upper));
  }
}

INT_PTR CALLBACK spool_status_dialog_proc(HWND window, UINT message, WPARAM /*wparam*/, LPARAM /*lparam*/) {
  g_status_window = window;
  if (message != WM_INITDIALOG) return FALSE;
  int page_top = kFirstBarTop;
  g_copies_bar = nullptr;
  if (g_copies_bar_max != 0) {
    g_copies_bar = make_bar(window, kFirstBarTop, g_copies_bar_max);
    page_top = kSecondBarTop;
  }
  g_page_bar = make_bar(window, page_top, g_page_bar_max);
  return TRUE;
}
