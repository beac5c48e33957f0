// The progress bar ("msctls_progress32"): a range (16-bit unsigned bounds through PBM_SETRANGE,
// 32-bit through PBM_SETRANGE32), a position kept inside it and a step. PBM_STEPIT past the upper
// end starts over from the lower end. Observers are told of every change (win/automation.h).
#include <algorithm>

#include "window_internal.h"

namespace zwin::detail {
namespace {

struct ProgressBarState : ControlState {
  int min = 0, max = 100;
  int pos = 0;
  int step = 10;
};

ProgressBarState* state(HWND hwnd) {
  Window* w = find(hwnd);
  return w ? static_cast<ProgressBarState*>(w->control.get()) : nullptr;
}

int clamp_to_range(const ProgressBarState& s, int v) {
  const int lo = std::min(s.min, s.max), hi = std::max(s.min, s.max);
  return std::clamp(v, lo, hi);
}

// The bar repaints, erased, and its observers are told. A page steps a bar once per row, so this
// marks the window itself instead of looking it up again.
void changed(Window& w) {
  w.needs_paint = true;
  w.erase = true;
  notify_progress(w.handle, false);
}

void paint(HWND hwnd, HDC hdc) {
  Window* w = find(hwnd);
  ProgressBarState* s = state(hwnd);
  if (!w || !s) return;
  const RECT rc = client_rect(*w);
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  const long long span = static_cast<long long>(s->max) - s->min;
  if (span <= 0) return;
  const bool vert = (w->style & PBS_VERTICAL) != 0;
  const int length = vert ? rc.bottom - rc.top - 2 : rc.right - rc.left - 2;
  const int done = static_cast<int>((static_cast<long long>(s->pos) - s->min) * length / span);
  HBRUSH bar = GetSysColorBrush(COLOR_HIGHLIGHT);
  if (w->style & PBS_SMOOTH) {
    RECT r = vert ? RECT{rc.left + 1, rc.bottom - 1 - done, rc.right - 1, rc.bottom - 1}
                  : RECT{rc.left + 1, rc.top + 1, rc.left + 1 + done, rc.bottom - 1};
    FillRect(hdc, &r, bar);
    return;
  }
  // Blocks two-thirds as wide as the bar is high, with a two-pixel gap.
  const int thick = vert ? rc.right - rc.left - 2 : rc.bottom - rc.top - 2;
  const int block = std::max(2, thick * 2 / 3);
  for (int at = 0; at < done; at += block + 2) {
    const int end = std::min(at + block, done);
    RECT r = vert ? RECT{rc.left + 1, rc.bottom - 1 - end, rc.right - 1, rc.bottom - 1 - at}
                  : RECT{rc.left + 1 + at, rc.top + 1, rc.left + 1 + end, rc.bottom - 1};
    FillRect(hdc, &r, bar);
  }
}

LRESULT CALLBACK progress_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = find(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) w->control = std::make_unique<ProgressBarState>();
  auto* s = static_cast<ProgressBarState*>(w->control.get());
  if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: notify_progress(hwnd, false); return 0;
    case PBM_SETRANGE: {
      const LRESULT old = MAKELONG(s->min, s->max);
      s->min = LOWORD(lp);
      s->max = HIWORD(lp);
      s->pos = clamp_to_range(*s, s->pos);
      changed(*w);
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELONG(s->min, s->max);
      s->min = static_cast<int>(wp);
      s->max = static_cast<int>(lp);
      s->pos = clamp_to_range(*s, s->pos);
      changed(*w);
      return old;
    }
    case PBM_GETRANGE:
      if (lp) *reinterpret_cast<PBRANGE*>(lp) = PBRANGE{s->min, s->max};
      return wp ? s->min : s->max;
    case PBM_SETPOS: {
      const int old = s->pos;
      s->pos = clamp_to_range(*s, static_cast<int>(wp));
      changed(*w);
      return old;
    }
    case PBM_DELTAPOS: {
      const int old = s->pos;
      s->pos = clamp_to_range(*s, static_cast<int>(static_cast<long long>(s->pos) + static_cast<int>(wp)));
      changed(*w);
      return old;
    }
    case PBM_SETSTEP: {
      const int old = s->step;
      s->step = static_cast<int>(wp);
      notify_progress(hwnd, false);
      return old;
    }
    case PBM_GETSTEP: return s->step;
    case PBM_STEPIT: {
      const int old = s->pos;
      const long long span = static_cast<long long>(s->max) - s->min;
      long long p = static_cast<long long>(s->pos) + s->step;
      if (span <= 0) {
        p = s->min;
      } else {
        // Past an end the bar starts over from the other end, the excess carried over. Whole
        // turns are taken at once, so a step far larger than the range costs no loop.
        if (p > s->max) p -= (p - s->max + span - 1) / span * span;
        if (p < s->min) p += (s->min - p + span - 1) / span * span;
      }
      s->pos = static_cast<int>(p);
      changed(*w);
      return old;
    }
    case PBM_GETPOS: return s->pos;
    case WM_DESTROY: notify_progress(hwnd, true); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(hwnd, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: paint(hwnd, reinterpret_cast<HDC>(wp)); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

void register_progress() { register_system_class(L"msctls_progress32", progress_proc, nullptr); }

void describe_progress(const Window& w, WindowState& out) {
  const auto* s = static_cast<const ProgressBarState*>(w.control.get());
  if (!s) return;
  out.range_min = s->min;
  out.range_max = s->max;
  out.position = s->pos;
  out.step = s->step;
}

}  // namespace zwin::detail

extern "C" {

void WINAPI InitCommonControls() { zwin::detail::ensure_system_classes(); }

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  zwin::detail::ensure_system_classes();
  return TRUE;
}

}  // extern "C"
