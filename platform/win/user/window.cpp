// Windows behind HWND handles: creation and destruction, relations, window data, texts, styles,
// enabled and visible state, geometry, focus, activation and mouse capture.
// Handles are never reused, so a stale handle is refused rather than mistaken for a new window.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "../gdi/gdi_internal.h"
#include "win/kernel.h"
#include "window_internal.h"

namespace zwin::detail {
namespace {

// Process-wide table of live windows keyed by handle value. The focus, active and capture fields
// can still name a window that is gone, so GetFocus, GetActiveWindow and GetCapture pass them
// through find before returning them.
struct Registry {
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  std::vector<HWND> order;  // creation order of live windows
  // create_window hands out this value and adds 4, so handle values only grow: the first window
  // gets 0x10010, the second 0x10014, and a destroyed window's value is not handed out again.
  uintptr_t next = 0x10010;
  // Pre-incremented into each new window, so the first window's serial is 1.
  uint64_t serial = 0;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  // The window found last: a page steps its progress bars once per row, each step a few look-ups
  // of the same handle. Map nodes do not move, so the entry stays valid until it is erased.
  uintptr_t last_key = 0;
  // Points into the map node of last_key; remove_from_registry clears it before erasing that node,
  // so it does not dangle.
  std::shared_ptr<Window>* last = nullptr;

  // A hit on last_key skips hashing. A miss leaves the cache as it was, so looking up a stale
  // handle does not evict the window found last.
  std::shared_ptr<Window>* lookup(uintptr_t key) {
    if (key == last_key && last != nullptr) return last;
    auto it = windows.find(key);
    if (it == windows.end()) return nullptr;
    last_key = key;
    last = &it->second;
    return last;
  }
};

Registry& reg() {
  static Registry r;
  return r;
}

// True when `ancestor` is hwnd itself or on its parent chain; owner links are not followed, and
// the walk ends at a window whose parent is null or gone.
bool within(HWND hwnd, HWND ancestor) {
  for (Window* w = find(hwnd); w; w = find(w->parent))
    if (w->handle == ancestor) return true;
  return false;
}

// Marks the window and all its descendants for painting with background erase; stale child handles
// stop at the find check.
void invalidate_tree(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) return;
  w->needs_paint = true;
  w->erase = true;
  const std::vector<HWND> children = w->children;
  for (HWND c : children) invalidate_tree(c);
}

// The window that becomes active when `leaving` is hidden or destroyed.
HWND next_active(HWND leaving) {
  // Prefers the leaving window's owner when it is alive, visible and enabled. Otherwise it scans
  // top-level windows from the newest back and takes the first visible, enabled one that is not
  // being destroyed; null when none qualifies.
  Window* w = find(leaving);
  if (w && w->owner) {
    Window* o = find(w->owner);
    if (o && !o->destroying && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return o->handle;
  }
  const std::vector<HWND> tops = top_levels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* t = find(*it);
    if (*it != leaving && t && !t->destroying && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return *it;
  }
  return nullptr;
}

// The local shared_ptr keeps the Window alive after its map entry is erased, so the class count
// can still be decremented last. Focus, active and capture are not touched here.
void remove_from_registry(HWND hwnd) {
  Registry& r = reg();
  auto it = r.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == r.windows.end()) return;
  std::shared_ptr<Window> w = it->second;
  if (Window* p = find(w->parent))
    p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
  r.order.erase(std::remove(r.order.begin(), r.order.end(), hwnd), r.order.end());
  if (r.last == &it->second) r.last = nullptr;
  r.windows.erase(it);
  if (w->cls) --w->cls->windows;
}

}  // namespace

// The pointer is good only while the map entry exists: a sent message can destroy the window,
// which is why callers look the handle up again after each send.
Window* find(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::shared_ptr<Window>* const w = reg().lookup(reinterpret_cast<uintptr_t>(hwnd));
  return w ? w->get() : nullptr;
}

// Unlike find, the returned owner keeps the object alive after remove_from_registry erases its
// entry; DestroyWindow depends on this.
std::shared_ptr<Window> hold(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::shared_ptr<Window>* const w = reg().lookup(reinterpret_cast<uintptr_t>(hwnd));
  return w ? *w : nullptr;
}

// Returns a copy, so a caller can iterate while windows are created or destroyed.
std::vector<HWND> all_windows() { return reg().order; }

// Windows without WS_CHILD, in creation order, so the newest is last; next_active and GetWindow
// rely on that order.
std::vector<HWND> top_levels() {
  std::vector<HWND> out;
  for (HWND h : reg().order) {
    Window* w = find(h);
    if (w && !(w->style & WS_CHILD)) out.push_back(h);
  }
  return out;
}

// Climbs parent links while the window is WS_CHILD and its parent still exists; a child whose
// parent is gone yields itself. Null for an unknown handle.
HWND top_level_of(HWND hwnd) {
  Window* w = find(hwnd);
  while (w && (w->style & WS_CHILD) && find(w->parent)) w = find(w->parent);
  return w ? w->handle : nullptr;
}

// Only the first matching frame counts (thick 4, dialog 3, border 1), and edges add on top.
// Example: WS_CAPTION | WS_THICKFRAME with WS_EX_CLIENTEDGE gives {6, 24, 6, 6}, that is 4 + 2 on
// the sides and 4 + 18 + 2 on top.
RECT nonclient_insets(const Window& w) {
  int frame = 0, caption = 0;
  if ((w.style & WS_CAPTION) == WS_CAPTION) caption = 18;
  if (w.style & WS_THICKFRAME)
    frame = 4;
  else if ((w.style & WS_DLGFRAME) || (w.ex_style & WS_EX_DLGMODALFRAME))
    frame = 3;
  else if (w.style & WS_BORDER)
    frame = 1;
  int edge = 0;
  if (w.ex_style & WS_EX_CLIENTEDGE) edge += 2;
  if (w.ex_style & WS_EX_STATICEDGE) edge += 1;
  return {frame + edge, frame + caption + edge, frame + edge, frame + edge};
}

// With those insets, a 400x300 window has a client area of 388x270. Sizes are clamped at 0, so a
// window smaller than its frame has an empty client area.
RECT client_rect(const Window& w) {
  const RECT in = nonclient_insets(w);
  const int cw = (w.rect.right - w.rect.left) - in.left - in.right;
  const int ch = (w.rect.bottom - w.rect.top) - in.top - in.bottom;
  return {0, 0, std::max(cw, 0), std::max(ch, 0)};
}

// A child's rect is in its parent's client coordinates, so the parent's client origin is added
// recursively. Example: a top-level window at (100, 50) with insets {6, 24} has its client origin
// at (106, 74); a borderless child at (10, 10) inside it has (116, 84). An unknown handle gives
// (0, 0).
POINT client_origin_on_screen(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) return {0, 0};
  POINT base{0, 0};
  if (w->style & WS_CHILD) base = client_origin_on_screen(w->parent);
  const RECT in = nonclient_insets(*w);
  return {base.x + w->rect.left + in.left, base.y + w->rect.top + in.top};
}

// Any handle is first raised to its top-level window. r.active is set before any message, so
// reentrant calls see the new state. WA_ACTIVE goes out only if the deactivation handler did not
// move activation elsewhere. Deactivating to null also drops the focus.
void activate(HWND hwnd) {
  Registry& r = reg();
  if (hwnd) hwnd = top_level_of(hwnd);
  if (r.active == hwnd) return;
  const HWND old = r.active;
  r.active = hwnd;
  if (find(old)) SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  if (hwnd && find(hwnd) && r.active == hwnd) {
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  } else if (!hwnd && r.focus) {
    SetFocus(nullptr);
  }
}

// The window is registered before its first message, so handlers can already use the handle.
// WS_VISIBLE is applied only after WM_CREATE, through ShowWindow, so WM_SHOWWINDOW and activation
// come after creation.
HWND create_window(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y, int width,
                   int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                   std::unique_ptr<DialogData> dialog) {
  ensure_system_classes();
  std::shared_ptr<WindowClass> cls = find_class(class_name, instance);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const bool child = (style & WS_CHILD) != 0;
  // A WS_CHILD window needs a live parent; for a top-level window the parent is optional, but if
  // one is given it must exist.
  if ((child && !find(parent)) || (!child && parent && !find(parent))) {
    SetLastError(child && !parent ? ERROR_TLW_WITH_WSCHILD : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }

  Registry& r = reg();
  auto w = std::make_shared<Window>();
  w->handle = reinterpret_cast<HWND>(r.next);
  r.next += 4;
  w->serial = ++r.serial;
  w->cls = cls;
  w->proc = cls->proc;
  w->instance = instance;
  // WS_VISIBLE is withheld here; it is applied after WM_CREATE through ShowWindow.
  w->style = style & ~WS_VISIBLE;
  w->ex_style = ex_style;
  if (child) {
    w->parent = parent;
    // For a child, the menu argument is the control ID, truncated to int.
    w->id = static_cast<int>(reinterpret_cast<intptr_t>(menu));
  } else {
    // The owner is always a top-level window: passing a child as parent makes that child's
    // top-level window the owner.
    w->owner = parent ? top_level_of(parent) : nullptr;
  }
  // CW_USEDEFAULT in x places the window at (0, 0) whatever y is; in width it gives 400x300
  // whatever height is. Negative sizes become 0.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = 400, height = 300;
  w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // The class's extra bytes start zeroed; a negative count is treated as 0.
  w->extra.assign(static_cast<size_t>(std::max(cls->wnd_extra, 0)), 0);
  w->dialog = std::move(dialog);
  const HWND hwnd = w->handle;
  r.windows.emplace(reinterpret_cast<uintptr_t>(hwnd), w);
  r.order.push_back(hwnd);
  if (child) find(parent)->children.push_back(hwnd);
  ++cls->windows;

  // Unlike w->style, cs carries the caller's style with WS_VISIBLE still set.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), window_name,
                   class_name, ex_style};
  // A zero reply to WM_NCCREATE aborts creation: WM_NCDESTROY is sent without WM_DESTROY, and the
  // entry is removed directly instead of through DestroyWindow.
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    remove_from_registry(hwnd);
    return nullptr;
  }
  // -1 from WM_CREATE tears the window down fully, children and owned windows included.
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Creation handlers can destroy the window, and so can ShowWindow's activation handlers, hence a
  // check before showing and another after.
  if (!find(hwnd)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return find(hwnd) ? hwnd : nullptr;
}

}  // namespace zwin::detail

using namespace zwin::detail;

extern "C" {

HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return create_window(ex_style, class_name, window_name, style, x, y, width, height, parent, menu, instance, param,
                       nullptr);
}

// The order of teardown is: owned windows, capture, activation, focus, WM_DESTROY, children (depth
// first), WM_NCDESTROY, removal from the registry, then observers. Observers run after removal, so
// IsWindow is already FALSE for them.
BOOL WINAPI DestroyWindow(HWND hwnd) {
  std::shared_ptr<Window> w = hold(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The destroying flag makes a reentrant call from a handler return TRUE without repeating the
  // teardown.
  if (w->destroying) return TRUE;
  w->destroying = true;
  Registry& r = reg();

  // Owned windows go first.
  for (HWND t : top_levels()) {
    Window* tw = find(t);
    if (tw && tw->owner == hwnd) DestroyWindow(t);
  }
  if (r.capture && within(r.capture, hwnd)) ReleaseCapture();
  // An active window hands activation (and with it the focus) on; a focused child gives the
  // focus to its parent.
  if (r.active == hwnd) activate(next_active(hwnd));
  if (r.focus && within(r.focus, hwnd)) {
    Window* p = (w->style & WS_CHILD) ? find(w->parent) : nullptr;
    SetFocus(p && !p->destroying ? p->handle : nullptr);
    if (r.focus && within(r.focus, hwnd)) SetFocus(nullptr);
  }

  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  // Each child's DestroyWindow erases it from w->children, so the loop runs over a copy.
  const std::vector<HWND> children = w->children;
  for (HWND c : children) DestroyWindow(c);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  remove_from_registry(hwnd);
  for (zwin::Observer* o : observers()) o->window_destroyed(hwnd);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return find(hwnd) != nullptr; }

// Follows WS_CHILD parent links only; owners do not count, and hwnd is not its own child.
BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
  Window* w = find(hwnd);
  if (!w || !find(parent)) return FALSE;
  for (w = (w->style & WS_CHILD) ? find(w->parent) : nullptr; w; w = (w->style & WS_CHILD) ? find(w->parent) : nullptr)
    if (w->handle == parent) return TRUE;
  return FALSE;
}

// An owned top-level window without WS_POPUP reports no parent.
HWND WINAPI GetParent(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
  Window* w = find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : nullptr;
    case GA_ROOT: return top_level_of(hwnd);
    case GA_ROOTOWNER: {
      HWND h = top_level_of(hwnd);
      // From the root, follows owner links for as long as the owner still exists.
      for (Window* t = find(h); t && t->owner && find(t->owner); t = find(t->owner)) h = t->owner;
      return h;
    }
    default: return nullptr;
  }
}

// Siblings are kept in creation order, not stacking order, so GW_HWNDFIRST is the earliest created
// sibling.
HWND WINAPI GetWindow(HWND hwnd, UINT relation) {
  Window* w = find(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
  const std::vector<HWND> siblings = (w->style & WS_CHILD) ? find(w->parent)->children : top_levels();
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings.begin() || it == siblings.end()) ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

// There is no desktop window. MapWindowPoints treats null as the screen.
HWND WINAPI GetDesktopWindow() { return nullptr; }

int WINAPI GetDlgCtrlID(HWND hwnd) {
  Window* w = find(hwnd);
  return (w && (w->style & WS_CHILD)) ? w->id : 0;
}

// Indices that are not named read the class's extra bytes at that byte offset. Example: with 8
// extra bytes and an 8-byte LONG_PTR, index 0 reads them all, while index 4 or any negative index
// returns 0.
LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
  Window* w = find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA: return w->user_data;
    default: break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
  LONG_PTR v;
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = find(hwnd);
  if (!w) return 0;
  // The old value is read through the getter first, so every case returns what was there before.
  // An out-of-range extra index returns 0 and writes nothing. Style changes are only stored:
  // nothing is sent or redrawn.
  LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
      if (!(w->style & WS_CHILD)) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID: w->id = static_cast<int>(value); return old;
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); return old;
    case GWLP_USERDATA: w->user_data = value; return old;
    default: break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }

// Style values go through DWORD so they are zero-extended: on a 64-bit LONG_PTR, a LONG of -1 is
// stored as 0xFFFFFFFF rather than as all ones.
LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, index == GWL_STYLE || index == GWL_EXSTYLE
                                                              ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                              : value));
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!find(hwnd)) return FALSE;
  // The window procedure stores the text through WM_SETTEXT; a null text is sent as an empty
  // string.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The buffer is emptied before the handle check, so the caller gets an empty string on every
  // failure after this point.
  buffer[0] = L'\0';
  if (!find(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthW(HWND hwnd) {
  if (!find(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = find(hwnd);
  if (!w) return FALSE;
  const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && was_disabled) {
    w->style &= ~WS_DISABLED;
    SendMessageW(hwnd, WM_ENABLE, TRUE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
  } else if (!enable && !was_disabled) {
    // The bit is set before the focus is moved, so SetFocus refuses this window if a handler tries
    // to give it back. WM_ENABLE goes out only if the focus handlers left the window alive.
    w->style |= WS_DISABLED;
    // A disabled window cannot keep the keyboard focus.
    if (reg().focus && within(reg().focus, hwnd)) SetFocus(nullptr);
    if (find(hwnd)) SendMessageW(hwnd, WM_ENABLE, FALSE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return was_disabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Window* w = find(hwnd);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

// Any command other than SW_HIDE shows the window. Hiding a window that is already hidden sends
// nothing. A top-level window is activated even when it was already visible, unless the command is
// SW_SHOWNA or SW_SHOWNOACTIVATE.
BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  Window* w = find(hwnd);
  if (!w) return FALSE;
  const BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool top = !(w->style & WS_CHILD);
  if (command == SW_HIDE) {
    if (!was_visible) return FALSE;
    w->style &= ~WS_VISIBLE;
    SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (top && reg().active == hwnd) activate(next_active(hwnd));
    if (reg().focus && within(reg().focus, hwnd) && find(hwnd)) SetFocus(nullptr);
    return TRUE;
  }
  if (!was_visible) {
    w->style |= WS_VISIBLE;
    SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
    invalidate_tree(hwnd);
  }
  if (top && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && find(hwnd)) activate(hwnd);
  return was_visible;
}

// A window counts as visible only when it and every WS_CHILD ancestor have WS_VISIBLE; owners do
// not count.
BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Window* w = find(hwnd);
  if (!w) return FALSE;
  for (; w; w = (w->style & WS_CHILD) ? find(w->parent) : nullptr)
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

// The insertion point is ignored, and no WM_MOVE or WM_SIZE is sent. A move keeps the size: {10,
// 10, 110, 60} moved to (20, 30) becomes {20, 30, 120, 80}. The new size is measured from the new
// corner. With both show and hide flags set, the window is shown and then hidden.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND /*insert_after*/, int x, int y, int width, int height, UINT flags) {
  Window* w = find(hwnd);
  if (!w) return FALSE;
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    r.right += x - r.left;
    r.bottom += y - r.top;
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(width, 0);
    r.bottom = r.top + std::max(height, 0);
  }
  w->rect = r;
  if (!(flags & SWP_NOREDRAW)) invalidate_tree(hwnd);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

// MoveWindow never activates the window; with repaint FALSE it also skips invalidation.
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Adds the parent's client origin to turn the child's parent-client rect into screen coordinates.
BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = find(hwnd);
  if (!w || !rect) return FALSE;
  POINT base{0, 0};
  if (w->style & WS_CHILD) base = client_origin_on_screen(w->parent);
  *rect = {base.x + w->rect.left, base.y + w->rect.top, base.x + w->rect.right, base.y + w->rect.bottom};
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = find(hwnd);
  if (!w || !rect) return FALSE;
  *rect = client_rect(*w);
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!find(hwnd) || !point) return FALSE;
  const POINT o = client_origin_on_screen(hwnd);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!find(hwnd) || !point) return FALSE;
  const POINT o = client_origin_on_screen(hwnd);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// A null window means the screen. Example: from a client origin of (116, 84) to one of (106, 74),
// each point moves by (10, 10), and the return value packs dx and dy.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  const POINT a = from ? client_origin_on_screen(from) : POINT{0, 0};
  const POINT b = to ? client_origin_on_screen(to) : POINT{0, 0};
  const int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

// Unknown or disabled windows are refused with null. Setting the focus first activates the visible
// top-level window, whose handlers may destroy hwnd. r.focus is changed before WM_KILLFOCUS, and
// WM_SETFOCUS goes out only if that handler left the focus on hwnd. SetFocus(nullptr) sends only
// WM_KILLFOCUS.
HWND WINAPI SetFocus(HWND hwnd) {
  Registry& r = reg();
  Window* w = find(hwnd);
  if (hwnd && (!w || (w->style & WS_DISABLED))) return nullptr;
  if (hwnd) {
    // Focus inside a visible top-level window makes it the active one.
    const HWND top = top_level_of(hwnd);
    if (top != r.active && IsWindowVisible(top)) activate(top);
    if (!find(hwnd)) return nullptr;
  }
  const HWND old = r.focus;
  if (old == hwnd) return old;
  r.focus = hwnd;
  if (find(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && r.focus == hwnd && find(hwnd)) {
    // A dialog remembers its control that had the focus last, to give it back on reactivation.
    Window* hw = find(hwnd);
    if ((hw->style & WS_CHILD)) {
      // Only the direct parent's dialog data records the control.
      if (DialogData* d = dialog_data(hw->parent)) d->saved_focus = hwnd;
    }
    SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND WINAPI GetFocus() { return find(reg().focus) ? reg().focus : nullptr; }

HWND WINAPI GetActiveWindow() { return find(reg().active) ? reg().active : nullptr; }

// Null deactivates, which through activate also drops the focus. Returns the previous active
// window.
HWND WINAPI SetActiveWindow(HWND hwnd) {
  if (hwnd && !find(hwnd)) return nullptr;
  const HWND old = GetActiveWindow();
  activate(hwnd);
  return old;
}

// There is no separate foreground: the active window answers for it.
HWND WINAPI GetForegroundWindow() { return GetActiveWindow(); }

// Unknown handles, null included, are refused without releasing the current capture. The old
// holder's WM_CAPTURECHANGED carries the new holder.
HWND WINAPI SetCapture(HWND hwnd) {
  Registry& r = reg();
  if (!find(hwnd)) return nullptr;
  const HWND old = r.capture;
  if (old == hwnd) return old;
  r.capture = hwnd;
  if (find(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

// Always succeeds, even with no capture. The old holder is told with a null new holder.
BOOL WINAPI ReleaseCapture() {
  Registry& r = reg();
  const HWND old = r.capture;
  r.capture = nullptr;
  if (find(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND WINAPI GetCapture() { return find(reg().capture) ? reg().capture : nullptr; }

}  // extern "C"
