// The "Button" class: push buttons, check boxes (two- and three-state, automatic or not), radio
// buttons and group boxes. A click (mouse down, mouse up inside) toggles an automatic box first and
// then sends BN_CLICKED to the parent.
#include "window_internal.h"

namespace zwin::detail {
namespace {

// Per-control state kept in the window's `control` pointer; button_proc creates it on WM_NCCREATE.
struct ButtonState : ControlState {
  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (0 to 2); only three-state boxes reach 2.
  UINT check = BST_UNCHECKED;  // check boxes and radio buttons
  bool pushed = false;         // the mouse is down on it
  bool focused = false;
};

ButtonState* state(HWND hwnd) {
  Window* w = find(hwnd);
  // The cast relies on windows of this class holding a ButtonState, which button_proc creates.
  return w ? static_cast<ButtonState*>(w->control.get()) : nullptr;
}

UINT type_of(const Window& w) { return w.style & BS_TYPEMASK; }

bool is_check(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool is_radio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool is_push(UINT type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX; }

// An automatic radio button checks itself and unchecks the automatic radio buttons of its group.
void check_radio_in_group(HWND hwnd) {
  Window* w = find(hwnd);
  Window* p = w ? find(w->parent) : nullptr;
  if (!p) return;
  const std::vector<HWND>& sib = p->children;
  size_t at = 0;
  while (at < sib.size() && sib[at] != hwnd) ++at;
  size_t first = at;
  while (first > 0 && !(find(sib[first])->style & WS_GROUP)) --first;
  size_t last = at + 1;
  while (last < sib.size() && !(find(sib[last])->style & WS_GROUP)) ++last;
  for (size_t i = first; i < last; ++i) {
    Window* s = find(sib[i]);
    if (s && s->cls == w->cls && type_of(*s) == BS_AUTORADIOBUTTON)
      SendMessageW(sib[i], BM_SETCHECK, sib[i] == hwnd ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

// Draws the 12-pixel ring one pixel at a time. The letters s, d, l and h pick the shading colours;
// '.' pixels inside the ring get the window colour (the face colour when disabled); the others are
// left as they are. A checked button gets a 4x4 dot in the middle.
void draw_radio(HDC hdc, RECT box, bool checked, bool enabled) {
  static const char* kRing[] = {"....ssss....", "..ssddddss..", ".sdd....ddh.", ".sd......lh.", "sd........lh",
                                "sd........lh", "sd........lh", "sd........lh", ".sd......lh.", ".sll....llh.",
                                "..hhllllhh..", "....hhhh...."};
  const COLORREF inside = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      COLORREF c;
      switch (kRing[y][x]) {
        case 's': c = GetSysColor(COLOR_BTNSHADOW); break;
        case 'd': c = GetSysColor(COLOR_3DDKSHADOW); break;
        case 'l': c = GetSysColor(COLOR_3DLIGHT); break;
        case 'h': c = GetSysColor(COLOR_BTNHIGHLIGHT); break;
        default:
          // inside the ring
          if (y > 0 && y < 11 && x > 0 && x < 11 && kRing[y][x] == '.' && (x > 1 || (y > 2 && y < 9)))
            c = inside;
          else
            continue;
      }
      SetPixel(hdc, box.left + x, box.top + y, c);
    }
  }
  if (checked) {
    RECT dot{box.left + 4, box.top + 4, box.left + 8, box.top + 8};
    FillRect(hdc, &dot, GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  }
}

// Three layouts: a group box, a push button (or a BS_PUSHLIKE box), and a check box or radio
// button with its text.
void paint(HWND hwnd, HDC hdc) {
  Window* w = find(hwnd);
  ButtonState* s = state(hwnd);
  if (!w || !s) return;
  const RECT rc = client_rect(*w);
  const UINT type = type_of(*w);
  const bool enabled = !(w->style & WS_DISABLED);
  const WindowFontScope font(hdc, *w);
  if (type == BS_GROUPBOX) {
    // Etched frame from the middle of the caption down; the caption sits on the face colour.
    SIZE ext{0, 0};
    GetTextExtentPoint32W(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &ext);
    RECT frame{rc.left, rc.top + 6, rc.right, rc.bottom};
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    if (!w->text.empty()) {
      // The caption strip starts 7 pixels in, is 13 pixels high and is 4 pixels wider than the
      // text, hiding the frame line behind it.
      RECT label{rc.left + 7, rc.top, rc.left + 7 + ext.cx + 4, rc.top + 13};
      FillRect(hdc, &label, GetSysColorBrush(COLOR_BTNFACE));
      RECT text{label.left + 2, label.top, label.right, label.bottom};
      draw_text_in(hdc, w->text, text, DT_LEFT | DT_SINGLELINE, enabled, GetSysColor(COLOR_BTNFACE));
    }
    return;
  }
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  if (is_push(type) || (w->style & BS_PUSHLIKE)) {
    RECT r = rc;
    // A default push button gets a black outer frame, and the rest is drawn one pixel inside it.
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    // A BS_PUSHLIKE box that is checked stays drawn as pressed.
    const bool down = s->pushed || ((w->style & BS_PUSHLIKE) && s->check == BST_CHECKED);
    if (down) {
      FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      draw_edge(hdc, r, EDGE_RAISED);
    }
    RECT text = rc;
    // Pressed text shifts one pixel right and down by moving the viewport origin, which is
    // restored afterwards.
    if (down) OffsetViewportOrgEx(hdc, 1, 1, nullptr);
    draw_text_in(hdc, w->text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled, GetSysColor(COLOR_BTNFACE));
    if (down) OffsetViewportOrgEx(hdc, -1, -1, nullptr);
    if (s->focused) {
      RECT f{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
      DrawFocusRect(hdc, &f);
    }
    return;
  }
  // Check boxes and radio buttons: a 13-pixel box beside the text.
  const bool left_text = (w->style & BS_LEFTTEXT) != 0;
  // Centres the 13-pixel box vertically: a 20-pixel-high client gives a box top of rc.top + 3.
  const int box_top = rc.top + (rc.bottom - rc.top - 13) / 2;
  RECT box = left_text ? RECT{rc.right - 13, box_top, rc.right, box_top + 13}
                       : RECT{rc.left, box_top, rc.left + 13, box_top + 13};
  if (is_radio(type))
    draw_radio(hdc, box, s->check == BST_CHECKED, enabled);
  else
    draw_check_box(hdc, box, s->check != BST_UNCHECKED, enabled);
  // The text starts 17 pixels from the box's side: 13 for the box and a 4-pixel gap.
  RECT text =
      left_text ? RECT{rc.left, rc.top, rc.right - 17, rc.bottom} : RECT{rc.left + 17, rc.top, rc.right, rc.bottom};
  UINT format = (w->style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
  // BS_CENTER sets both the BS_LEFT and BS_RIGHT bits, so it is tested as a whole before BS_RIGHT
  // alone.
  if ((w->style & BS_CENTER) == BS_CENTER)
    format |= DT_CENTER;
  else if (w->style & BS_RIGHT)
    format |= DT_RIGHT;
  draw_text_in(hdc, w->text, text, format, enabled, GetSysColor(COLOR_BTNFACE));
  // The focus rectangle surrounds the measured text, centred vertically, with a 1-pixel margin.
  if (s->focused && !w->text.empty()) {
    RECT calc = text;
    DrawTextW(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &calc, format | DT_CALCRECT);
    const int h = calc.bottom - calc.top;
    RECT f{text.left - 1, text.top + (text.bottom - text.top - h) / 2 - 1, text.left + (calc.right - calc.left) + 1,
           text.top + (text.bottom - text.top - h) / 2 + h + 1};
    DrawFocusRect(hdc, &f);
  }
}

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = find(hwnd);
  if (!w) return 0;
  // The state is created on WM_NCCREATE; messages that arrive before it go to DefWindowProcW.
  if (msg == WM_NCCREATE) w->control = std::make_unique<ButtonState>();
  ButtonState* s = state(hwnd);
  if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
  const UINT type = type_of(*w);
  switch (msg) {
    case BM_GETCHECK: return (is_check(type) || is_radio(type)) ? s->check : 0;
    case BM_SETCHECK: {
      if (!is_check(type) && !is_radio(type)) return 0;
      // A three-state box clamps values above 2 to 2; other types treat any nonzero value as
      // checked. The button repaints only when the value changes.
      const UINT v = (type == BS_3STATE || type == BS_AUTO3STATE) ? (wp > 2 ? 2 : static_cast<UINT>(wp))
                                                                  : (wp ? BST_CHECKED : BST_UNCHECKED);
      if (v != s->check) {
        s->check = v;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case BM_GETSTATE: return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      if ((wp != 0) != s->pushed) {
        s->pushed = wp != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case BM_SETSTYLE:
      // The low word of the style is replaced from wp and the high word (window styles) is kept.
      // The button repaints only when LOWORD(lp) is nonzero.
      w->style = (w->style & 0xFFFF0000u) | (static_cast<DWORD>(wp) & 0xFFFFu);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      // BM_CLICK is ignored when the button is disabled or is a group box.
      if (IsWindowEnabled(hwnd) && type != BS_GROUPBOX) button_click(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      SetCapture(hwnd);
      SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_LBUTTONUP: {
      if (type == BS_GROUPBOX) return 0;
      // Read before ReleaseCapture, which sends WM_CAPTURECHANGED and clears `pushed`. A press
      // that lost the capture midway counts as no click.
      const bool was_pushed = s->pushed && GetCapture() == hwnd;
      SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
      if (GetCapture() == hwnd) ReleaseCapture();
      // find guards against the button being destroyed by the messages sent above; state(hwnd) is
      // then looked up again rather than reusing `s`.
      if (!was_pushed || !find(hwnd)) return 0;
      if (type == BS_AUTOCHECKBOX) {
        SendMessageW(hwnd, BM_SETCHECK, state(hwnd)->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      } else if (type == BS_AUTO3STATE) {
        // An automatic three-state box cycles unchecked, checked, indeterminate, then back to
        // unchecked.
        SendMessageW(hwnd, BM_SETCHECK, (state(hwnd)->check + 1) % 3, 0);
      } else if (type == BS_AUTORADIOBUTTON) {
        check_radio_in_group(hwnd);
      }
      // Sent after the toggle, so the parent reads the new check when it handles BN_CLICKED.
      notify_parent(hwnd, BN_CLICKED);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (s->pushed) {
        s->pushed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (w->style & BS_NOTIFY) notify_parent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      if (s->pushed) s->pushed = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (w->style & BS_NOTIFY) notify_parent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(hwnd, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: paint(hwnd, reinterpret_cast<HDC>(wp)); return 0;
    // Erasing is skipped because paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

void register_button() { register_system_class(L"Button", button_proc, nullptr); }

// Stands for a mouse click at the button's middle: for a 75x23 button the press and release go to
// (37,11). The release is sent only when the button survives the press.
void button_click(HWND button) {
  Window* w = find(button);
  if (!w) return;
  const LPARAM at = MAKELPARAM((w->rect.right - w->rect.left) / 2, (w->rect.bottom - w->rect.top) / 2);
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (find(button)) SendMessageW(button, WM_LBUTTONUP, 0, at);
}

void describe_button(const Window& w, WindowState& out) {
  const auto* s = static_cast<const ButtonState*>(w.control.get());
  // Leaves out.check untouched when the window has no button state.
  if (s) out.check = static_cast<int>(s->check);
}

}  // namespace zwin::detail
