// The trackbar ("msctls_trackbar32"): a range, a position, tick marks (automatic every tic
// frequency, or only the ends), page and line sizes. Dragging the thumb sends WM_HSCROLL
// (WM_VSCROLL when vertical) with TB_THUMBTRACK at every move, TB_THUMBPOSITION and TB_ENDTRACK
// at the release, then NM_RELEASEDCAPTURE. Every paint asks the parent through NM_CUSTOMDRAW
// (stages CDDS_PREPAINT, and per part and after painting when the parent asks for them).
#include <algorithm>
#include <set>

#include "window_internal.h"

namespace zwin::detail {
namespace {

constexpr int kMargin = 8;       // from the control's side to the first thumb centre
constexpr int kThumbWidth = 11;

struct TrackbarState : ControlState {
  int min = 0, max = 100;
  int pos = 0;
  int tic_freq = 1;
  int page = 20;
  int line = 1;
  std::set<int> tics;  // set with TBM_SETTIC
  bool dragging = false;
  bool focused = false;
};

TrackbarState* state(HWND hwnd) {
  Window* w = find(hwnd);
  return w ? static_cast<TrackbarState*>(w->control.get()) : nullptr;
}

bool vertical(const Window& w) { return (w.style & TBS_VERT) != 0; }

// Geometry along the trackbar's axis: length of the control, pixel of a position.
struct Geometry {
  RECT channel{};
  RECT thumb{};
  int along0 = 0, along1 = 0;  // first and last thumb centre
  int tick_at = 0;             // across: where tick marks start
  int pixel(int value, int lo, int hi) const {
    if (hi <= lo) return along0;
    return along0 + static_cast<int>(static_cast<long long>(value - lo) * (along1 - along0) / (hi - lo));
  }
};

Geometry geometry(const Window& w, const TrackbarState& s) {
  const RECT rc = client_rect(w);
  Geometry g;
  const bool vert = vertical(w);
  const int length = vert ? rc.bottom - rc.top : rc.right - rc.left;
  const int across = vert ? rc.right - rc.left : rc.bottom - rc.top;
  g.along0 = kMargin;
  g.along1 = std::max(kMargin, length - kMargin - 1);
  const int thumb_len = std::clamp(across - 8, 8, 19);
  const int c = g.pixel(s.pos, s.min, s.max);
  if (!vert) {
    g.channel = {g.along0 - 2, 8, g.along1 + 3, 12};
    g.thumb = {c - kThumbWidth / 2, 2, c + kThumbWidth / 2 + 1, 2 + thumb_len};
    g.tick_at = 2 + thumb_len + 1;
  } else {
    g.channel = {8, g.along0 - 2, 12, g.along1 + 3};
    g.thumb = {2, c - kThumbWidth / 2, 2 + thumb_len, c + kThumbWidth / 2 + 1};
    g.tick_at = 2 + thumb_len + 1;
  }
  return g;
}

std::vector<int> tick_values(const Window& w, const TrackbarState& s) {
  std::vector<int> v;
  if (w.style & TBS_NOTICKS) return v;
  v.push_back(s.min);
  if ((w.style & TBS_AUTOTICKS) && s.tic_freq > 0)
    for (long long t = static_cast<long long>(s.min) + s.tic_freq; t < s.max; t += s.tic_freq)
      v.push_back(static_cast<int>(t));
  for (int t : s.tics)
    if (t > s.min && t < s.max) v.push_back(t);
  if (s.max != s.min) v.push_back(s.max);
  return v;
}

void draw_part(HWND hwnd, HDC hdc, DWORD part) {
  Window* w = find(hwnd);
  TrackbarState* s = state(hwnd);
  if (!w || !s) return;
  const Geometry g = geometry(*w, *s);
  const bool vert = vertical(*w);
  const bool enabled = !(w->style & WS_DISABLED);
  switch (part) {
    case TBCD_TICS: {
      HBRUSH b = GetSysColorBrush(COLOR_BTNTEXT);
      for (int t : tick_values(*w, *s)) {
        const int p = g.pixel(t, s->min, s->max);
        RECT r = vert ? RECT{g.tick_at, p, g.tick_at + 3, p + 1} : RECT{p, g.tick_at, p + 1, g.tick_at + 3};
        FillRect(hdc, &r, b);
      }
      return;
    }
    case TBCD_CHANNEL: draw_edge(hdc, g.channel, EDGE_SUNKEN); return;
    case TBCD_THUMB: {
      if (w->style & TBS_NOTHUMB) return;
      RECT body = g.thumb;
      FillRect(hdc, &body, GetSysColorBrush(COLOR_BTNFACE));
      draw_edge(hdc, body, EDGE_RAISED);
      if (!enabled || s->dragging) {
        // A pressed or disabled thumb shows a dotted face.
        for (int y = body.top + 2; y < body.bottom - 2; ++y)
          for (int x = body.left + 2; x < body.right - 2; ++x)
            if ((x + y) % 2 == 0) SetPixel(hdc, x, y, GetSysColor(COLOR_BTNHIGHLIGHT));
      }
      return;
    }
    default: return;
  }
}

void paint(HWND hwnd, HDC hdc, bool ask_parent) {
  Window* w = find(hwnd);
  TrackbarState* s = state(hwnd);
  if (!w || !s) return;
  const RECT rc = client_rect(*w);
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  NMCUSTOMDRAW nm{};
  nm.hdr = {hwnd, static_cast<UINT_PTR>(w->id), NM_CUSTOMDRAW};
  nm.hdc = hdc;
  nm.uItemState = (s->focused ? CDIS_FOCUS : 0) | ((w->style & WS_DISABLED) ? CDIS_DISABLED : 0);
  const HWND parent = w->parent;
  auto ask = [&](DWORD stage, DWORD_PTR part, RECT r) -> LRESULT {
    if (!ask_parent || !find(parent)) return CDRF_DODEFAULT;
    nm.dwDrawStage = stage;
    nm.dwItemSpec = part;
    nm.rc = r;
    return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm));
  };
  const LRESULT whole = ask(CDDS_PREPAINT, 0, rc);
  if (!find(hwnd) || !state(hwnd)) return;
  if (!(whole & CDRF_SKIPDEFAULT)) {
    for (DWORD part :
         {static_cast<DWORD>(TBCD_TICS), static_cast<DWORD>(TBCD_CHANNEL), static_cast<DWORD>(TBCD_THUMB)}) {
      const Geometry g = geometry(*find(hwnd), *state(hwnd));
      const RECT pr = part == TBCD_CHANNEL ? g.channel : part == TBCD_THUMB ? g.thumb : rc;
      const LRESULT item = (whole & CDRF_NOTIFYITEMDRAW) ? ask(CDDS_ITEMPREPAINT, part, pr) : CDRF_DODEFAULT;
      if (!find(hwnd) || !state(hwnd)) return;
      if (!(item & CDRF_SKIPDEFAULT)) draw_part(hwnd, hdc, part);
      if (item & CDRF_NOTIFYPOSTPAINT) ask(CDDS_ITEMPOSTPAINT, part, pr);
      if (!find(hwnd) || !state(hwnd)) return;
    }
  }
  if (state(hwnd)->focused) {
    RECT f = rc;
    DrawFocusRect(hdc, &f);
  }
  if (whole & CDRF_NOTIFYPOSTPAINT) ask(CDDS_POSTPAINT, 0, rc);
}

void scroll_parent(HWND hwnd, WORD code, int pos) {
  Window* w = find(hwnd);
  if (!w || !find(w->parent)) return;
  SendMessageW(w->parent, vertical(*w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(hwnd));
}

// Sets the position (kept in the range). Only a change repaints: a position set to what it is
// already would otherwise start again a parent's custom-draw handler that sets it.
void set_pos(HWND hwnd, TrackbarState& s, int pos, bool redraw, bool range_changed = false) {
  pos = std::clamp(pos, s.min, std::max(s.min, s.max));
  const bool changed = range_changed || pos != s.pos;
  s.pos = pos;
  if (redraw && changed) InvalidateRect(hwnd, nullptr, TRUE);
}

void set_range(HWND hwnd, TrackbarState& s, int min, int max, bool redraw) {
  const bool changed = min != s.min || max != s.max;
  s.min = min;
  s.max = max;
  set_pos(hwnd, s, s.pos, redraw, changed);
}

LRESULT CALLBACK trackbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = find(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) w->control = std::make_unique<TrackbarState>();
  TrackbarState* s = state(hwnd);
  if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case TBM_GETPOS: return s->pos;
    case TBM_SETPOS: set_pos(hwnd, *s, static_cast<int>(lp), wp != 0); return 0;
    case TBM_SETRANGE:
      set_range(hwnd, *s, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)), wp != 0);
      return 0;
    case TBM_SETRANGEMIN: set_range(hwnd, *s, static_cast<int>(lp), s->max, wp != 0); return 0;
    case TBM_SETRANGEMAX: set_range(hwnd, *s, s->min, static_cast<int>(lp), wp != 0); return 0;
    case TBM_GETRANGEMIN: return s->min;
    case TBM_GETRANGEMAX: return s->max;
    case TBM_SETTICFREQ:
      s->tic_freq = static_cast<int>(wp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETTIC: {
      const int t = static_cast<int>(lp);
      if (t < s->min || t > s->max) return FALSE;
      s->tics.insert(t);
      return TRUE;
    }
    case TBM_CLEARTICS:
      s->tics.clear();
      if (wp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETNUMTICS: return static_cast<LRESULT>(tick_values(*w, *s).size());
    case TBM_SETPAGESIZE: {
      const int old = s->page;
      s->page = static_cast<int>(lp);
      return old;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: {
      const int old = s->line;
      s->line = static_cast<int>(lp);
      return old;
    }
    case TBM_GETLINESIZE: return s->line;
    case TBM_GETTHUMBRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = geometry(*w, *s).thumb;
      return 0;
    case TBM_GETCHANNELRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = geometry(*w, *s).channel;
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      s = state(hwnd);
      if (!s) return 0;
      SetCapture(hwnd);
      s->dragging = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP:
      if (!s->dragging) return 0;
      s->dragging = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      scroll_parent(hwnd, TB_THUMBPOSITION, s->pos);
      if (!state(hwnd)) return 0;
      scroll_parent(hwnd, TB_ENDTRACK, state(hwnd)->pos);
      if (GetCapture() == hwnd) ReleaseCapture();
      notify_parent_nm(hwnd, NM_RELEASEDCAPTURE);
      return 0;
    case WM_CAPTURECHANGED:
      if (s->dragging) {
        // The capture was taken away in the middle of a drag.
        s->dragging = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        scroll_parent(hwnd, TB_ENDTRACK, s->pos);
        notify_parent_nm(hwnd, NM_RELEASEDCAPTURE);
      }
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(hwnd, hdc, true);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: paint(hwnd, reinterpret_cast<HDC>(wp), false); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

void register_trackbar() { register_system_class(L"msctls_trackbar32", trackbar_proc, nullptr); }

void trackbar_press(HWND trackbar) {
  Window* w = find(trackbar);
  TrackbarState* s = state(trackbar);
  if (!w || !s) return;
  const RECT t = geometry(*w, *s).thumb;
  SendMessageW(trackbar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((t.left + t.right) / 2, (t.top + t.bottom) / 2));
}

void trackbar_move(HWND trackbar, int position) {
  TrackbarState* s = state(trackbar);
  if (!s || !s->dragging) return;
  set_pos(trackbar, *s, position, true);
  scroll_parent(trackbar, TB_THUMBTRACK, s->pos);
}

void trackbar_release(HWND trackbar) {
  if (find(trackbar)) SendMessageW(trackbar, WM_LBUTTONUP, 0, 0);
}

void describe_trackbar(const Window& w, WindowState& out) {
  const auto* s = static_cast<const TrackbarState*>(w.control.get());
  if (!s) return;
  out.range_min = s->min;
  out.range_max = s->max;
  out.position = s->pos;
  out.tic_freq = s->tic_freq;
  out.page_size = s->page;
}

}  // namespace zwin::detail
