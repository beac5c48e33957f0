// The "ComboBox" class as a drop-down list (CBS_DROPDOWNLIST; the editable styles keep a text of
// their own): entries with item data, sorted or in insertion order, the selection, the drop-down
// list opened by a click and closed by a choice, and the arrow keys on the closed list.
// Notifications: CBN_DROPDOWN when the list opens; a click on an entry sends CBN_SELCHANGE (also
// for the entry already selected), CBN_SELENDOK and CBN_CLOSEUP; an arrow key that moves the
// selection sends CBN_SELCHANGE only. Owner-drawn combos (CBS_OWNERDRAWFIXED/VARIABLE) measure
// their items with WM_MEASUREITEM when made and draw their selection field through WM_DRAWITEM.
#include <algorithm>
#include <cwctype>

#include "window_internal.h"

namespace zwin::detail {
namespace {

// Per-window ComboState, made at WM_NCCREATE, holds the entries, the selection (-1 for none) and
// whether the list is open; combo_proc routes each message to a handler that changes that state
// and repaints. Sending to the parent (notifications, WM_MEASUREITEM, WM_DELETEITEM, WM_DRAWITEM)
// runs the owner's code, which may destroy the combo, so handlers fetch the state again through
// state() after such a send before touching it. The functions after the anonymous namespace drive
// the control as a user would (click, choose, close, arrow) and read back its entries, selection
// and dropped flag.
constexpr int kButtonWidth = 16;  // the drop-down button (SM_CXVSCROLL)

// One entry: text is filled only when has_strings holds; data is the CB_SETITEMDATA value, or for
// owner-drawn combos without strings the value passed when the entry was added.
struct Item {
  std::wstring text;
  ULONG_PTR data = 0;
};

// The handlers keep selection within -1 .. items.size()-1 by moving it on insert and delete and
// clearing it on reset.
struct ComboState : ControlState {
  std::vector<Item> items;
  int selection = -1;
  bool dropped = false;
  bool focused = false;
  int item_height = 13;   // entries of the list
  int field_height = 15;  // the selection field (item -1)
  int list_height = 0;    // height of the dropped list, from the creation height
};

// Returns null once the window is gone, which is how callers notice a destroy caused by a message
// they sent.
ComboState* state(HWND hwnd) {
  Window* w = find(hwnd);
  return w ? static_cast<ComboState*>(w->control.get()) : nullptr;
}

bool owner_drawn(const Window& w) { return (w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
bool has_strings(const Window& w) { return !owner_drawn(w) || (w.style & CBS_HASSTRINGS); }
// The low two style bits hold the combo type (CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST).
bool is_drop_list(const Window& w) { return (w.style & 3) == CBS_DROPDOWNLIST; }

// Walks b up to its terminator, comparing case-folded characters; with prefix it is enough that b
// starts a, otherwise both must end together, so "Apple" against "ap" matches as a prefix but not
// exactly (i stops at 2, a has 5).
bool equal_nocase(const std::wstring& a, const wchar_t* b, bool prefix) {
  size_t i = 0;
  for (; b[i]; ++i) {
    if (i >= a.size() || std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return prefix || i == a.size();
}

// Case-folded comparison in which a shorter string that is a prefix of the other sorts first, so
// "ab" comes before "abc".
int compare_nocase(const std::wstring& a, const std::wstring& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = std::towlower(a[i]), y = std::towlower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// With the default field height of 15 a drop-down combo becomes 21 pixels high whatever height it
// was made with; CBS_SIMPLE keeps its size.
void fit_height(HWND hwnd) {
  Window* w = find(hwnd);
  ComboState* s = state(hwnd);
  if (!w || !s) return;
  // A drop-down list is as high as its selection field and borders; the rest is the list's.
  if ((w->style & 3) != CBS_SIMPLE) w->rect.bottom = w->rect.top + s->field_height + 6;
}

// Only owner-drawn combos are told, only for entries with non-zero data and only while the parent
// exists; the entry is still in place when WM_DELETEITEM is sent, so callers remove it afterwards.
void delete_item_notice(HWND hwnd, int index) {
  Window* w = find(hwnd);
  ComboState* s = state(hwnd);
  if (!w || !s || !owner_drawn(*w) || index < 0 || index >= static_cast<int>(s->items.size())) return;
  const ULONG_PTR data = s->items[static_cast<size_t>(index)].data;
  if (!data || !find(w->parent)) return;
  DELETEITEMSTRUCT di{ODT_COMBOBOX, static_cast<UINT>(w->id), static_cast<UINT>(index), hwnd, data};
  SendMessageW(w->parent, WM_DELETEITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&di));
}

// The search starts after start and wraps once through all entries, so with 4 entries and start 2
// it checks 3, 0, 1, 2; a start of -1 or out of range searches from 0. Without strings lp is
// compared with item data and exact makes no difference.
int find_string(const Window& w, const ComboState& s, WPARAM start, LPARAM lp, bool exact) {
  const int n = static_cast<int>(s.items.size());
  if (n == 0) return CB_ERR;
  int from = static_cast<int>(static_cast<intptr_t>(start));
  if (from < -1 || from >= n) from = -1;
  for (int k = 1; k <= n; ++k) {
    const int i = (from + k) % n;
    const Item& item = s.items[static_cast<size_t>(i)];
    if (!has_strings(w)) {
      if (item.data == static_cast<ULONG_PTR>(lp)) return i;
      continue;
    }
    const auto* text = reinterpret_cast<const wchar_t*>(lp);
    // An empty text names no entry.
    if (!text || !*text) return CB_ERR;
    if (equal_nocase(item.text, text, !exact)) return i;
  }
  return CB_ERR;
}

// Repaints only when the index changes and sends no notification; callers send CBN_SELCHANGE where
// one is due.
void set_selection(HWND hwnd, int index) {
  ComboState* s = state(hwnd);
  if (s->selection != index) {
    s->selection = index;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

void open_list(HWND hwnd) {
  ComboState* s = state(hwnd);
  if (!s || s->dropped) return;
  // dropped is set before CBN_DROPDOWN so the parent already reads TRUE from CB_GETDROPPEDSTATE.
  s->dropped = true;
  InvalidateRect(hwnd, nullptr, TRUE);
  notify_parent(hwnd, CBN_DROPDOWN);
}

void close_list(HWND hwnd, bool ok) {
  ComboState* s = state(hwnd);
  if (!s || !s->dropped) return;
  // The end notice goes out while the list still counts as open; CBN_CLOSEUP follows only once
  // dropped is cleared.
  notify_parent(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  s = state(hwnd);
  if (!s) return;
  s->dropped = false;
  InvalidateRect(hwnd, nullptr, TRUE);
  notify_parent(hwnd, CBN_CLOSEUP);
}

void paint(HWND hwnd, HDC hdc) {
  Window* w = find(hwnd);
  ComboState* s = state(hwnd);
  if (!w || !s) return;
  const RECT rc = client_rect(*w);
  const bool enabled = !(w->style & WS_DISABLED);
  // The combo's font is selected for its own text and for what an owner draws into it.
  const WindowFontScope font(hdc, *w);
  RECT inner = rc;
  DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // The button takes the rightmost kButtonWidth pixels, shrinking to the whole inner width when
  // the combo is narrower.
  RECT button{std::max(inner.right - kButtonWidth, inner.left), inner.top, inner.right, inner.bottom};
  RECT field{inner.left, inner.top, button.left, inner.bottom};
  FillRect(hdc, &field, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  // The drop-down button: raised (pressed while the list is open) with a small black arrow.
  FillRect(hdc, &button, GetSysColorBrush(COLOR_BTNFACE));
  if (s->dropped)
    FrameRect(hdc, &button, GetSysColorBrush(COLOR_BTNSHADOW));
  else
    draw_edge(hdc, button, EDGE_RAISED);
  // The arrow is 4 rows of widths 7, 5, 3 and 1, centred in the button (at 16 wide it starts 4
  // pixels in) and pushed down and right by 1 while the list is open.
  const int ax = button.left + (button.right - button.left - 7) / 2 + (s->dropped ? 1 : 0);
  const int ay = button.top + (button.bottom - button.top - 4) / 2 + (s->dropped ? 1 : 0);
  HBRUSH arrow = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  for (int i = 0; i < 4; ++i) {
    RECT row{ax + i, ay + i, ax + 7 - i, ay + i + 1};
    FillRect(hdc, &row, arrow);
  }
  const RECT item{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
  // The field shows focus only while the list is closed.
  const bool highlight = s->focused && !s->dropped;
  if (owner_drawn(*w)) {
    if (!find(w->parent)) return;
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_COMBOBOX;
    di.CtlID = static_cast<UINT>(w->id);
    // With no selection itemID becomes (UINT)-1 and itemData 0.
    di.itemID = static_cast<UINT>(s->selection);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = ODS_COMBOBOXEDIT | (highlight ? (ODS_SELECTED | ODS_FOCUS) : 0) | (enabled ? 0 : ODS_DISABLED);
    di.hwndItem = hwnd;
    di.hDC = hdc;
    di.rcItem = item;
    di.itemData = s->selection >= 0 ? s->items[static_cast<size_t>(s->selection)].data : 0;
    SendMessageW(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&di));
    return;
  }
  // Other styles show the window's own text rather than an entry.
  const std::wstring text =
      is_drop_list(*w) ? (s->selection >= 0 ? s->items[static_cast<size_t>(s->selection)].text : L"") : w->text;
  if (highlight && is_drop_list(*w)) FillRect(hdc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                             : (highlight && is_drop_list(*w)) ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                               : GetSysColor(COLOR_WINDOWTEXT));
  RECT t{item.left + 1, item.top, item.right, item.bottom};
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (highlight && is_drop_list(*w)) DrawFocusRect(hdc, &item);
}

// ---- Handlers ------------------------------------------------------------------------------------

int index_of(WPARAM wp) { return static_cast<int>(static_cast<intptr_t>(wp)); }

// A null lp gives an entry with empty text.
Item make_item(const Window& w, LPARAM lp) {
  Item item;
  if (has_strings(w))
    item.text = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
  else
    item.data = static_cast<ULONG_PTR>(lp);  // owner-drawn without strings: the value is the item data
  return item;
}

LRESULT on_create(HWND hwnd, Window& w, ComboState& s) {
  // The creation height is kept before fit_height shrinks the window to its field.
  s.list_height = w.rect.bottom - w.rect.top;
  if (owner_drawn(w) && find(w.parent)) {
    // The owner sizes the selection field (item -1) and the list's entries (item 0).
    for (UINT item : {static_cast<UINT>(-1), 0u}) {
      MEASUREITEMSTRUCT mi{
          ODT_COMBOBOX, static_cast<UINT>(w.id), item, 0, item == static_cast<UINT>(-1) ? 15u : 13u, 0};
      SendMessageW(w.parent, WM_MEASUREITEM, static_cast<WPARAM>(w.id), reinterpret_cast<LPARAM>(&mi));
      ComboState* now = state(hwnd);
      if (!now) return -1;
      // Heights the owner reports are kept within 1..255, so 0 becomes 1 and 300 becomes 255.
      const int h = std::clamp(static_cast<int>(mi.itemHeight), 1, 255);
      if (item == static_cast<UINT>(-1))
        now->field_height = h;
      else
        now->item_height = h;
    }
  }
  fit_height(hwnd);
  return 0;
}

// Returns the index the entry got. Only CB_ADDSTRING on a CBS_SORT combo with strings sorts;
// CB_INSERTSTRING always inserts at its index, with -1 meaning the end.
LRESULT on_insert(HWND hwnd, const Window& w, ComboState& s, int at, LPARAM lp, bool sorted) {
  const int count = static_cast<int>(s.items.size());
  Item item = make_item(w, lp);
  if (at == -1) at = count;
  if (sorted && (w.style & CBS_SORT) && has_strings(w)) {
    at = 0;
    while (at < count && compare_nocase(s.items[static_cast<size_t>(at)].text, item.text) <= 0) ++at;
  }
  if (at < 0 || at > count) return CB_ERR;
  s.items.insert(s.items.begin() + at, std::move(item));
  // The selection follows its entry when it moves down.
  if (s.selection >= at) ++s.selection;
  InvalidateRect(hwnd, nullptr, TRUE);
  return at;
}

// Returns the number of entries left, or CB_ERR for a bad index.
LRESULT on_delete(HWND hwnd, int at) {
  ComboState* s = state(hwnd);
  if (at < 0 || at >= static_cast<int>(s->items.size())) return CB_ERR;
  delete_item_notice(hwnd, at);
  s = state(hwnd);
  // The owner's WM_DELETEITEM handler may have destroyed the combo or removed entries, so the
  // index is checked again.
  if (!s || at >= static_cast<int>(s->items.size())) return CB_ERR;
  s->items.erase(s->items.begin() + at);
  if (s->selection == at)
    s->selection = -1;
  else if (s->selection > at)
    --s->selection;
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(s->items.size());
}

// Every entry's owner is told before any is removed, then the whole list and the selection are
// cleared.
LRESULT on_reset(HWND hwnd) {
  const int count = static_cast<int>(state(hwnd)->items.size());
  for (int i = 0; i < count; ++i) delete_item_notice(hwnd, i);
  ComboState* s = state(hwnd);
  if (!s) return CB_OKAY;
  s->items.clear();
  s->selection = -1;
  InvalidateRect(hwnd, nullptr, TRUE);
  return CB_OKAY;
}

LRESULT on_set_selection(HWND hwnd, const ComboState& s, int at) {
  // An index out of range, -1 included, clears the selection and returns CB_ERR.
  if (at < 0 || at >= static_cast<int>(s.items.size())) {
    set_selection(hwnd, -1);
    return CB_ERR;
  }
  set_selection(hwnd, at);
  return at;
}

// CB_GETLBTEXT: the caller's buffer must hold the entry (CB_GETLBTEXTLEN + 1), as on Windows.
LRESULT on_get_entry_text(const ComboState& s, int at, LPARAM lp) {
  // Copies the text and its terminator and returns the length without the terminator.
  if (at < 0 || at >= static_cast<int>(s.items.size()) || !lp) return CB_ERR;
  const std::wstring& t = s.items[static_cast<size_t>(at)].text;
  auto* out = reinterpret_cast<wchar_t*>(lp);
  std::copy(t.begin(), t.end(), out);
  out[t.size()] = L'\0';
  return static_cast<LRESULT>(t.size());
}

LRESULT on_set_item_data(HWND hwnd, ComboState& s, int at, LPARAM lp) {
  if (at < 0 || at >= static_cast<int>(s.items.size())) return CB_ERR;
  s.items[static_cast<size_t>(at)].data = static_cast<ULONG_PTR>(lp);
  // Only the selected entry's data reaches the field (as itemData in WM_DRAWITEM), so only it
  // needs a repaint.
  if (at == s.selection) InvalidateRect(hwnd, nullptr, TRUE);
  return CB_OKAY;
}

LRESULT on_show_dropdown(HWND hwnd, ComboState& s, bool show) {
  if (show) {
    open_list(hwnd);
  } else if (s.dropped) {
    s.dropped = false;
    InvalidateRect(hwnd, nullptr, TRUE);
    notify_parent(hwnd, CBN_CLOSEUP);
  }
  return TRUE;
}

LRESULT on_set_item_height(HWND hwnd, ComboState& s, int index, int h) {
  if (h < 1 || h > 255) return CB_ERR;
  // Index -1 sets the field and refits the window; any other index sets the one height shared by
  // all entries.
  if (index == -1) {
    s.field_height = h;
    fit_height(hwnd);
  } else {
    s.item_height = h;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return CB_OKAY;
}

// A drop-down list's text is its selected entry's.
LRESULT on_get_text(const ComboState& s, WPARAM wp, LPARAM lp) {
  auto* out = reinterpret_cast<wchar_t*>(lp);
  const auto size = static_cast<size_t>(wp);
  if (!out || size == 0) return 0;
  const std::wstring t = s.selection >= 0 ? s.items[static_cast<size_t>(s.selection)].text : L"";
  // Truncates to the buffer, so with room for 4 characters "Hello" comes back as "Hel" and 3 is
  // returned.
  const size_t n = std::min(t.size(), size - 1);
  std::copy_n(t.c_str(), n, out);
  out[n] = L'\0';
  return static_cast<LRESULT>(n);
}

LRESULT on_mouse_down(HWND hwnd) {
  // Focus comes first, so CBN_SETFOCUS is sent before CBN_DROPDOWN; a click on an open list
  // cancels it.
  SetFocus(hwnd);
  ComboState* s = state(hwnd);
  if (!s) return 0;
  if (s->dropped)
    close_list(hwnd, false);
  else
    open_list(hwnd);
  return 0;
}

// Keys: Up/Down/Home/End move the selection (CBN_SELCHANGE when it moves), F4 opens or closes
// the list, Enter and Escape close it.
LRESULT on_key(HWND hwnd, ComboState& s, WPARAM key) {
  const int count = static_cast<int>(s.items.size());
  int to = s.selection;
  switch (key) {
    // With no selection both Down and Up go to entry 0; at either end the selection stays and no
    // notification is sent.
    case VK_DOWN: to = s.selection < 0 ? 0 : std::min(s.selection + 1, count - 1); break;
    case VK_UP: to = s.selection < 0 ? 0 : std::max(s.selection - 1, 0); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_F4:
      if (s.dropped)
        close_list(hwnd, true);
      else
        open_list(hwnd);
      return 0;
    case VK_RETURN: close_list(hwnd, true); return 0;
    case VK_ESCAPE: close_list(hwnd, false); return 0;
    default: return 0;
  }
  // Home and End on an empty list give 0 and -1, which this check ignores.
  if (count == 0 || to == s.selection) return 0;
  set_selection(hwnd, to);
  notify_parent(hwnd, CBN_SELCHANGE);
  return 0;
}

LRESULT on_focus(HWND hwnd, ComboState& s, bool gained) {
  // Losing focus cancels an open list before the focus state changes.
  if (!gained && s.dropped) close_list(hwnd, false);
  ComboState* now = state(hwnd);
  if (!now) return 0;
  now->focused = gained;
  InvalidateRect(hwnd, nullptr, TRUE);
  notify_parent(hwnd, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
  return 0;
}

LRESULT on_paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  paint(hwnd, hdc);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT CALLBACK combo_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = find(hwnd);
  if (!w) return 0;
  // The state exists from WM_NCCREATE on; messages before it fall through to DefWindowProcW.
  if (msg == WM_NCCREATE) w->control = std::make_unique<ComboState>();
  ComboState* s = state(hwnd);
  if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: return on_create(hwnd, *w, *s);
    case CB_ADDSTRING: return on_insert(hwnd, *w, *s, -1, lp, true);
    case CB_INSERTSTRING: return on_insert(hwnd, *w, *s, index_of(wp), lp, false);
    case CB_DELETESTRING: return on_delete(hwnd, index_of(wp));
    case CB_RESETCONTENT: return on_reset(hwnd);
    case CB_GETCOUNT: return static_cast<LRESULT>(s->items.size());
    case CB_GETCURSEL: return s->selection;
    case CB_SETCURSEL: return on_set_selection(hwnd, *s, index_of(wp));
    case CB_GETLBTEXT: return on_get_entry_text(*s, index_of(wp), lp);
    case CB_GETLBTEXTLEN: {
      const int at = index_of(wp);
      if (at < 0 || at >= static_cast<int>(s->items.size())) return CB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(at)].text.size());
    }
    case CB_SETITEMDATA: return on_set_item_data(hwnd, *s, index_of(wp), lp);
    case CB_GETITEMDATA: {
      const int at = index_of(wp);
      if (at < 0 || at >= static_cast<int>(s->items.size())) return CB_ERR;
      return static_cast<LRESULT>(s->items[static_cast<size_t>(at)].data);
    }
    case CB_FINDSTRING: return find_string(*w, *s, wp, lp, false);
    case CB_FINDSTRINGEXACT: return find_string(*w, *s, wp, lp, true);
    case CB_SELECTSTRING: {
      const int at = find_string(*w, *s, wp, lp, false);
      if (at != CB_ERR) set_selection(hwnd, at);
      return at;
    }
    case CB_SHOWDROPDOWN: return on_show_dropdown(hwnd, *s, wp != 0);
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_SETITEMHEIGHT: return on_set_item_height(hwnd, *s, index_of(wp), static_cast<int>(lp));
    // Any index other than -1 reports the shared entry height.
    case CB_GETITEMHEIGHT: return index_of(wp) == -1 ? s->field_height : s->item_height;
    case WM_GETTEXT: return is_drop_list(*w) ? on_get_text(*s, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
    case WM_GETTEXTLENGTH:
      if (!is_drop_list(*w)) return DefWindowProcW(hwnd, msg, wp, lp);
      return s->selection >= 0 ? static_cast<LRESULT>(s->items[static_cast<size_t>(s->selection)].text.size()) : 0;
    // A drop-down list's text is its selection, so setting the text is refused.
    case WM_SETTEXT: return is_drop_list(*w) ? CB_ERR : DefWindowProcW(hwnd, msg, wp, lp);
    case WM_LBUTTONDOWN: return on_mouse_down(hwnd);
    case WM_KEYDOWN: return on_key(hwnd, *s, wp);
    case WM_SETFOCUS: return on_focus(hwnd, *s, true);
    case WM_KILLFOCUS: return on_focus(hwnd, *s, false);
    case WM_ENABLE:
      // Disabling the combo cancels an open list.
      if (!wp && s->dropped) close_list(hwnd, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_DESTROY:
      // Each owner-drawn entry with data is announced to the owner as the window goes.
      for (int i = 0, n = static_cast<int>(s->items.size()); i < n; ++i) delete_item_notice(hwnd, i);
      return 0;
    case WM_PAINT: return on_paint(hwnd);
    // Paints into the DC in wp, without BeginPaint.
    case WM_PRINTCLIENT: paint(hwnd, reinterpret_cast<HDC>(wp)); return 0;
    // Painting fills the whole client area, so erasing is skipped.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

void register_combobox() { register_system_class(L"ComboBox", combo_proc, nullptr); }

// Clicking toggles the list, so on an open list this cancels it; the button-up is sent only if the
// combo survived the click.
void combo_drop(HWND combo) {
  SendMessageW(combo, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  if (find(combo)) SendMessageW(combo, WM_LBUTTONUP, 0, 0);
}

// Works only on an open list: the entry is selected and CBN_SELCHANGE sent even when it was
// already selected, then the list closes as accepted.
bool combo_choose(HWND combo, int index) {
  ComboState* s = state(combo);
  if (!s || !s->dropped || index < 0 || index >= static_cast<int>(s->items.size())) return false;
  // A click on an entry: the selection is the entry's (even when it was already), then the list closes.
  set_selection(combo, index);
  notify_parent(combo, CBN_SELCHANGE);
  close_list(combo, true);
  return true;
}

void combo_close(HWND combo, bool cancel) { close_list(combo, !cancel); }

// Any positive delta moves one entry down; zero or negative moves one up.
void combo_arrow(HWND combo, int delta) { SendMessageW(combo, WM_KEYDOWN, delta > 0 ? VK_DOWN : VK_UP, 0); }

int combo_count(HWND combo) {
  ComboState* s = state(combo);
  return s ? static_cast<int>(s->items.size()) : 0;
}

// Compares case-sensitively and in full, unlike CB_FINDSTRINGEXACT, and returns -1 when nothing
// matches.
int combo_find_text(HWND combo, const std::wstring& text) {
  ComboState* s = state(combo);
  if (!s) return -1;
  for (size_t i = 0; i < s->items.size(); ++i)
    if (s->items[i].text == text) return static_cast<int>(i);
  return -1;
}

int combo_selection(HWND combo) {
  ComboState* s = state(combo);
  return s ? s->selection : -1;
}

// Texts and data go into two parallel lists, one element each per entry.
void describe_combobox(const Window& w, WindowState& out) {
  const auto* s = static_cast<const ComboState*>(w.control.get());
  if (!s) return;
  for (const Item& i : s->items) {
    out.items.push_back(i.text);
    out.item_data.push_back(i.data);
  }
  out.selection = s->selection;
  out.dropped = s->dropped;
}

}  // namespace zwin::detail
