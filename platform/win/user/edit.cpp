// The "Edit" class, single line: text with a typing limit (EM_LIMITTEXT), a selection and caret,
// typing (WM_CHAR, Backspace) and EM_REPLACESEL within the limit, and WM_SETTEXT beyond it.
// Every change of the text sends EN_UPDATE and then EN_CHANGE to the parent, WM_SETTEXT included;
// a key refused by the limit sends EN_MAXTEXT. WM_SETTEXT puts the caret at the start.
#include <algorithm>
#include <cwctype>

#include "../gdi/gdi_internal.h"
#include "window_internal.h"

namespace zwin::detail {
namespace {

constexpr int kDefaultLimit = 30000;
constexpr int kMaxLimit = 0x7FFFFFFE;

struct EditState : ControlState {
  int anchor = 0;  // the selection runs from the anchor to the caret
  int caret = 0;
  int limit = kDefaultLimit;  // most characters typing may leave in the control
  int first = 0;              // first character shown (horizontal scrolling)
  bool modified = false;
  bool focused = false;
  int sel_min() const { return std::min(anchor, caret); }
  int sel_max() const { return std::max(anchor, caret); }
};

EditState* state(HWND hwnd) {
  Window* w = find(hwnd);
  return w ? static_cast<EditState*>(w->control.get()) : nullptr;
}

int length(const Window& w) { return static_cast<int>(w.text.size()); }

void changed(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  notify_parent(hwnd, EN_UPDATE);
  if (find(hwnd)) notify_parent(hwnd, EN_CHANGE);
}

// Replaces the selection by `text`, cut to what the limit leaves room for when `limited`.
// Answers false (and sends EN_MAXTEXT) when nothing of a non-empty text fitted.
bool replace_selection(HWND hwnd, std::wstring text, bool limited) {
  Window* w = find(hwnd);
  EditState* s = state(hwnd);
  const int lo = s->sel_min(), hi = s->sel_max();
  bool cut = false;
  if (limited) {
    const int room = s->limit - (length(*w) - (hi - lo));
    if (room < static_cast<int>(text.size())) {
      text.resize(static_cast<size_t>(std::max(room, 0)));
      cut = true;
    }
  }
  if (cut) notify_parent(hwnd, EN_MAXTEXT);
  if (!find(hwnd)) return false;
  w = find(hwnd);
  s = state(hwnd);
  if (text.empty() && lo == hi) return false;
  w->text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), text);
  s->anchor = s->caret = lo + static_cast<int>(text.size());
  s->modified = true;
  changed(hwnd);
  return true;
}

int clamp_pos(const Window& w, WPARAM v) {
  const auto i = static_cast<intptr_t>(v);
  if (i < 0) return length(w);
  return static_cast<int>(std::min<intptr_t>(i, length(w)));
}

void keep_caret_visible(const Window& w, EditState& s, int width) {
  if (s.first > s.caret) s.first = s.caret;
  const gdi::Face& face = gdi::face_of(w.font);
  while (s.first < s.caret && face.width(w.text.data() + s.first, s.caret - s.first) > width - 2)
    ++s.first;
}

void paint(HWND hwnd, HDC hdc) {
  Window* w = find(hwnd);
  EditState* s = state(hwnd);
  if (!w || !s) return;
  const RECT rc = client_rect(*w);
  const bool enabled = !(w->style & WS_DISABLED);
  const bool read_only = (w->style & ES_READONLY) != 0;
  const COLORREF back = GetSysColor(enabled && !read_only ? COLOR_WINDOW : COLOR_BTNFACE);
  FillRect(hdc, &rc, GetSysColorBrush(enabled && !read_only ? COLOR_WINDOW : COLOR_BTNFACE));
  std::wstring shown = w->text;
  if (w->style & ES_PASSWORD) shown.assign(shown.size(), L'*');
  keep_caret_visible(*w, *s, rc.right - rc.left);
  const gdi::Face& face = gdi::face_of(w->font);
  const WindowFontScope font(hdc, *w);
  const int top = rc.top + (rc.bottom - rc.top - face.height) / 2;
  int x = rc.left + 1;
  if (s->first == 0) {
    const int width = face.width(shown.data(), static_cast<int>(shown.size()));
    if ((w->style & ES_CENTER) == ES_CENTER)
      x = rc.left + (rc.right - rc.left - width) / 2;
    else if (w->style & ES_RIGHT)
      x = rc.right - 1 - width;
  }
  const bool show_sel = (s->focused || (w->style & ES_NOHIDESEL)) && s->sel_min() != s->sel_max();
  int caret_x = -1;
  for (int i = s->first; i < static_cast<int>(shown.size()); ++i) {
    if (i == s->caret) caret_x = x;
    const wchar_t c = shown[static_cast<size_t>(i)];
    const bool selected = show_sel && i >= s->sel_min() && i < s->sel_max();
    SetBkMode(hdc, selected ? OPAQUE : TRANSPARENT);
    SetBkColor(hdc, selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
    SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                               : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    ExtTextOutW(hdc, x, top, ETO_CLIPPED, &rc, &c, 1, nullptr);
    x += face.advance(c);
  }
  if (s->caret >= static_cast<int>(shown.size())) caret_x = x;
  if (s->focused && !show_sel && caret_x >= 0) {
    RECT caret{caret_x, top, caret_x + 1, top + face.height};
    FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

// ---- Handlers ------------------------------------------------------------------------------------

LRESULT on_set_text(HWND hwnd, Window& w, EditState& s, LPARAM lp) {
  w.text = lp ? reinterpret_cast<LPCWSTR>(lp) : L"";
  s.anchor = s.caret = s.first = 0;
  s.modified = false;
  // A single-line edit reports a new text as a change; a multi-line one does not.
  if (!(w.style & ES_MULTILINE))
    changed(hwnd);
  else
    InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT on_set_sel(HWND hwnd, const Window& w, EditState& s, WPARAM wp, LPARAM lp) {
  if (static_cast<intptr_t>(wp) == -1) {
    s.anchor = s.caret;  // deselect, the caret stays
  } else {
    s.anchor = clamp_pos(w, wp);
    s.caret = clamp_pos(w, static_cast<WPARAM>(lp));
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_get_sel(const EditState& s, WPARAM wp, LPARAM lp) {
  if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(s.sel_min());
  if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(s.sel_max());
  return (s.sel_min() > 0xFFFF || s.sel_max() > 0xFFFF) ? -1 : MAKELONG(s.sel_min(), s.sel_max());
}

// A typed character: Backspace deletes, other control keys do nothing in a single-line edit,
// a character replaces the selection within the limit.
LRESULT on_char(HWND hwnd, const Window& w, EditState& s, wchar_t c) {
  if (w.style & ES_READONLY) return 0;
  if (c == L'\b') {
    if (s.sel_min() == s.sel_max()) {
      if (s.caret == 0) return 0;
      s.anchor = s.caret - 1;
    }
    replace_selection(hwnd, L"", false);
    return 0;
  }
  if (c < 32) return 0;
  if ((w.style & ES_NUMBER) && (c < L'0' || c > L'9')) return 0;
  if (w.style & ES_UPPERCASE) c = static_cast<wchar_t>(std::towupper(c));
  if (w.style & ES_LOWERCASE) c = static_cast<wchar_t>(std::towlower(c));
  replace_selection(hwnd, std::wstring(1, c), true);
  return 0;
}

// Delete and the caret keys.
LRESULT on_key(HWND hwnd, const Window& w, EditState& s, WPARAM key) {
  const bool empty_sel = s.sel_min() == s.sel_max();
  switch (key) {
    case VK_DELETE:
      if (w.style & ES_READONLY) return 0;
      if (empty_sel) {
        if (s.caret >= length(w)) return 0;
        s.anchor = s.caret + 1;
      }
      replace_selection(hwnd, L"", false);
      return 0;
    case VK_LEFT: s.anchor = s.caret = std::max(empty_sel ? s.caret - 1 : s.sel_min(), 0); break;
    case VK_RIGHT: s.anchor = s.caret = std::min(empty_sel ? s.caret + 1 : s.sel_max(), length(w)); break;
    case VK_HOME: s.anchor = s.caret = 0; break;
    case VK_END: s.anchor = s.caret = length(w); break;
    default: return 0;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

// A click takes the focus and puts the caret at the character boundary nearest to it.
LRESULT on_mouse_down(HWND hwnd, LPARAM lp) {
  SetFocus(hwnd);
  Window* w = find(hwnd);
  EditState* s = state(hwnd);
  if (!w || !s) return 0;
  const int x = static_cast<short>(LOWORD(lp));
  int px = 1, pos = s->first;
  while (pos < length(*w)) {
    const int adv = gdi::face_of(w->font).advance(w->text[static_cast<size_t>(pos)]);
    if (px + adv / 2 > x) break;
    px += adv;
    ++pos;
  }
  s->anchor = s->caret = pos;
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_focus(HWND hwnd, EditState& s, bool gained) {
  s.focused = gained;
  InvalidateRect(hwnd, nullptr, TRUE);
  notify_parent(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
  return 0;
}

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = find(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) w->control = std::make_unique<EditState>();
  EditState* s = state(hwnd);
  if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_SETTEXT: return on_set_text(hwnd, *w, *s, lp);
    case EM_LIMITTEXT:
      s->limit = (wp == 0 || wp > static_cast<WPARAM>(kMaxLimit)) ? kMaxLimit : static_cast<int>(wp);
      return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_SETSEL: return on_set_sel(hwnd, *w, *s, wp, lp);
    case EM_GETSEL: return on_get_sel(*s, wp, lp);
    case EM_REPLACESEL: replace_selection(hwnd, lp ? reinterpret_cast<LPCWSTR>(lp) : L"", true); return 0;
    case EM_SCROLLCARET: return TRUE;
    case EM_GETMODIFY: return s->modified ? TRUE : FALSE;
    case EM_SETMODIFY: s->modified = wp != 0; return 0;
    case EM_SETREADONLY:
      w->style = wp ? (w->style | ES_READONLY) : (w->style & ~static_cast<DWORD>(ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_CHAR: return on_char(hwnd, *w, *s, static_cast<wchar_t>(wp));
    case WM_KEYDOWN: return on_key(hwnd, *w, *s, wp);
    case WM_LBUTTONDOWN: return on_mouse_down(hwnd, lp);
    case WM_SETFOCUS: return on_focus(hwnd, *s, true);
    case WM_KILLFOCUS: return on_focus(hwnd, *s, false);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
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

void register_edit() { register_system_class(L"Edit", edit_proc, nullptr); }

void edit_select_all(HWND edit) {
  EditState* s = state(edit);
  Window* w = find(edit);
  if (!s || !w) return;
  s->anchor = 0;
  s->caret = length(*w);
  InvalidateRect(edit, nullptr, TRUE);
}

void edit_caret_to_end(HWND edit) {
  EditState* s = state(edit);
  Window* w = find(edit);
  if (!s || !w) return;
  s->anchor = s->caret = length(*w);
  InvalidateRect(edit, nullptr, TRUE);
}

void edit_paste(HWND edit, const std::wstring& text) {
  Window* w = find(edit);
  if (!w || !state(edit) || (w->style & ES_READONLY)) return;
  // A single-line edit takes the clipboard's first line.
  replace_selection(edit, text.substr(0, text.find_first_of(L"\r\n")), true);
}

void describe_edit(const Window& w, WindowState& out) {
  const auto* s = static_cast<const EditState*>(w.control.get());
  if (!s) return;
  out.text_limit = s->limit;
  out.sel_start = s->sel_min();
  out.sel_end = s->sel_max();
}

}  // namespace zwin::detail
