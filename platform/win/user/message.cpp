// Messages: sending (a direct call of the window procedure), posting to the thread's queue, the
// default window procedure, and painting. Painting follows Windows: a change marks a window, and
// the window is sent WM_PAINT when a message loop has nothing else to do (settle()).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "../gdi/gdi_internal.h"
#include "window_internal.h"

namespace zwin::detail {
namespace {

// Nested sends deeper than this are refused: a handler that re-triggers itself forever would
// otherwise overflow the stack.
constexpr int kMaxSendDepth = 400;
// Rounds of dispatching and painting in one settle(): enough for any chain of handlers that
// ends; a chain that never ends is cut off here.
constexpr int kMaxSettleRounds = 64;
constexpr int kMaxPostedPerRound = 10000;

struct Queue {
  std::deque<MSG> posted;
  int depth = 0;
  bool depth_reported = false;
};

Queue& q() {
  static Queue s;
  return s;
}

bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
  if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

// Windows that wait for WM_PAINT and can be painted now, parents before children.
std::vector<HWND> paint_pending(HWND filter) {
  std::vector<HWND> out;
  for (HWND h : all_windows()) {
    Window* w = find(h);
    if (w && w->needs_paint && !w->destroying && IsWindowVisible(h) && (!filter || h == filter || IsChild(filter, h)))
      out.push_back(h);
  }
  return out;
}

void paint_now(HWND h) {
  SendMessageW(h, WM_PAINT, 0, 0);
  // A window procedure that does not validate its window is not sent WM_PAINT again and again.
  if (Window* w = find(h)) w->needs_paint = false;
}

}  // namespace

void settle() {
  Queue& s = q();
  for (int round = 0; round < kMaxSettleRounds; ++round) {
    int n = 0;
    std::deque<MSG> kept;
    while (!s.posted.empty() && n < kMaxPostedPerRound) {
      MSG m = s.posted.front();
      s.posted.pop_front();
      if (!m.hwnd) {
        if (m.message == WM_QUIT) kept.push_back(m);  // for the thread's own message loop
        continue;
      }
      ++n;
      if (find(m.hwnd)) SendMessageW(m.hwnd, m.message, m.wParam, m.lParam);
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) s.posted.push_front(*it);
    const std::vector<HWND> pending = paint_pending(nullptr);
    const bool posted_left = std::any_of(s.posted.begin(), s.posted.end(), [](const MSG& m) { return m.hwnd; });
    if (pending.empty() && !posted_left) return;
    for (HWND h : pending) {
      Window* w = find(h);
      if (w && w->needs_paint && IsWindowVisible(h)) paint_now(h);
    }
  }
}

void notify_parent(HWND control, WORD code) {
  Window* w = find(control);
  if (!w || !(w->style & WS_CHILD) || !find(w->parent)) return;
  SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT notify_parent_nm(HWND control, UINT code) {
  Window* w = find(control);
  if (!w || !(w->style & WS_CHILD) || !find(w->parent)) return 0;
  NMHDR nm{control, static_cast<UINT_PTR>(w->id), code};
  return SendMessageW(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm));
}

}  // namespace zwin::detail

using namespace zwin::detail;

extern "C" {

LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<Window> w = hold(hwnd);
  if (!w) return 0;
  Queue& s = q();
  if (s.depth >= kMaxSendDepth) {
    if (!s.depth_reported) {
      std::fprintf(stderr, "[window system] messages nested deeper than %d: message 0x%04X refused\n",
                   kMaxSendDepth, message);
      s.depth_reported = true;
    }
    return 0;
  }
  // A handler may throw; the depth is given back on every way out.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(s.depth);
  const WNDPROC proc = w->proc;
  return proc ? proc(hwnd, message, wparam, lparam) : DefWindowProcW(hwnd, message, wparam, lparam);
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd && !find(hwnd)) return FALSE;
  q().posted.push_back(MSG{hwnd, message, wparam, lparam, 0, {0, 0}});
  return TRUE;
}

void WINAPI PostQuitMessage(int exit_code) {
  q().posted.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exit_code), 0, 0, {0, 0}});
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  auto& posted = q().posted;
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (!matches(*it, hwnd, first, last)) continue;
    *msg = *it;
    if (remove & PM_REMOVE) posted.erase(it);
    return TRUE;
  }
  if (first == 0 || (first <= WM_PAINT && last >= WM_PAINT)) {
    const std::vector<HWND> pending = paint_pending(hwnd);
    if (!pending.empty()) {
      *msg = MSG{pending.front(), WM_PAINT, 0, 0, 0, {0, 0}};
      return TRUE;
    }
  }
  return FALSE;
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) return FALSE;
  if (!PeekMessageW(msg, hwnd, first, last, PM_REMOVE)) {
    *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}};
    return FALSE;
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (msg->message == WM_PAINT) {
    paint_now(msg->hwnd);
    return 0;
  }
  return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WINAPI TranslateMessage(const MSG* /*msg*/) { return FALSE; }

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!proc) return 0;
  return proc(hwnd, message, wparam, lparam);
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lparam ? reinterpret_cast<LPCWSTR>(lparam) : L"";
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lparam);
      const auto size = static_cast<size_t>(wparam);
      if (!buffer || size == 0) return 0;
      const size_t n = std::min(w->text.size(), size - 1);
      std::copy_n(w->text.c_str(), n, buffer);
      buffer[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_HELP: {
      // Help goes up: to the parent of a child window, to the owner of a top-level one.
      const HWND up = (w->style & WS_CHILD) ? w->parent : w->owner;
      if (up) return SendMessageW(up, WM_HELP, wparam, lparam);
      return TRUE;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls ? w->cls->background : nullptr;
      if (!brush) return 0;
      RECT r = client_rect(*w);
      FillRect(reinterpret_cast<HDC>(wparam), &r, brush);
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (!focus || (focus != hwnd && !IsChild(hwnd, focus))) SetFocus(hwnd);
      }
      return 0;
    case WM_NOTIFYFORMAT: return NFR_UNICODE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default: return 0;
  }
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* /*rect*/, BOOL erase) {
  if (!hwnd) {
    for (HWND h : all_windows()) InvalidateRect(h, nullptr, erase);
    return TRUE;
  }
  Window* w = find(hwnd);
  if (!w) return FALSE;
  w->needs_paint = true;
  if (erase) w->erase = true;
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) return FALSE;
  if (w->needs_paint && IsWindowVisible(hwnd)) paint_now(hwnd);
  return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
  if (hwnd && !find(hwnd)) return nullptr;
  return zwin::gdi::create_window_dc(hwnd);
}

HDC WINAPI GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int WINAPI ReleaseDC(HWND /*hwnd*/, HDC hdc) {
  zwin::gdi::Dc* dc = zwin::gdi::find_dc(hdc);
  if (!dc || dc->surface == zwin::gdi::Dc::Surface::memory) return 0;
  zwin::gdi::release_window_dc(hdc);
  return 1;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = find(hwnd);
  if (!w || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  HDC hdc = zwin::gdi::create_window_dc(hwnd);
  ps->hdc = hdc;
  ps->rcPaint = client_rect(*w);
  const bool erase = w->erase;
  w->needs_paint = false;
  w->erase = false;
  ps->fErase = erase ? !SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) : FALSE;
  return hdc;
}

BOOL WINAPI EndPaint(HWND /*hwnd*/, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  zwin::gdi::release_window_dc(ps->hdc);
  return TRUE;
}

}  // extern "C"
