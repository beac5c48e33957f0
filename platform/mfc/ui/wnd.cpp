// CWnd: the handle maps (permanent objects attached to windows, temporary ones for the others),
// subclassing, message dispatch through the message maps, and the window helpers.
#include <bit>
#include <cwchar>
#include <memory>
#include <unordered_map>

#include "ui_internal.h"

namespace afx_detail {

// Plain statics, not thread-local ones: the library runs on the one user-interface thread, and a
// module with thread-local objects to destroy could not be unloaded by FreeLibrary.
ThreadState& thread_state() {
  static ThreadState s;
  return s;
}

LPCWSTR app_caption() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pszAppName : nullptr;
}

}  // namespace afx_detail

namespace {

using afx_detail::thread_state;

bool g_maps_gone = false;  // set when the module's statics are destroyed

struct HandleMaps {
  std::unordered_map<HWND, CWnd*> permanent;
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
  HandleMaps() = default;
  HandleMaps(const HandleMaps&) = delete;
  HandleMaps& operator=(const HandleMaps&) = delete;
  ~HandleMaps() {
    // Temporary objects let their windows go without looking at the maps being destroyed.
    for (auto& entry : temporary) entry.second->m_hWnd = nullptr;
    temporary.clear();
    permanent.clear();
    g_maps_gone = true;
  }
};

// The maps; null once the module's statics are gone (a window object destroyed after them).
HandleMaps* maps() {
  if (g_maps_gone) return nullptr;
  static HandleMaps m;
  return &m;
}

// Temporary objects of windows that are gone are dropped now and then (handles are never reused).
void sweep_temporaries() {
  if (!maps()) return;
  auto& t = maps()->temporary;
  if (t.size() < 64) return;
  for (auto it = t.begin(); it != t.end();) {
    if (!IsWindow(it->first)) {
      it->second->m_hWnd = nullptr;
      it = t.erase(it);
    } else {
      ++it;
    }
  }
}

// Calls a message map entry's handler with the arguments of its kind.
LRESULT call_entry(CCmdTarget* target, const AFX_MSGMAP_ENTRY& e, UINT id, WPARAM wparam, LPARAM lparam) {
  switch (e.nSig) {
    case AfxSig_cmd: (target->*e.pfn)(); return 0;
    case AfxSig_cmd_range: (target->*std::bit_cast<void (CCmdTarget::*)(UINT)>(e.pfn))(id); return 0;
    case AfxSig_helpinfo:
      return (target->*std::bit_cast<BOOL (CCmdTarget::*)(HELPINFO*)>(e.pfn))(reinterpret_cast<HELPINFO*>(lparam));
    case AfxSig_drawitem:
      (target->*std::bit_cast<void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT)>(e.pfn))(
          static_cast<int>(wparam), reinterpret_cast<LPDRAWITEMSTRUCT>(lparam));
      return TRUE;
    case AfxSig_measureitem:
      (target->*std::bit_cast<void (CCmdTarget::*)(int, LPMEASUREITEMSTRUCT)>(e.pfn))(
          static_cast<int>(wparam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lparam));
      return TRUE;
    case AfxSig_lwl:
      return (target->*std::bit_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(e.pfn))(wparam, lparam);
    default: return 0;
  }
}

// The owner-draw messages of a control go to the control's object (reflection); TRUE when it
// handled them.
BOOL reflect_owner_draw(CWnd* self, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  CWnd* child = nullptr;
  switch (message) {
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lparam);
      if (dis && dis->CtlType != ODT_MENU) child = CWnd::FromHandlePermanent(dis->hwndItem);
      break;
    }
    case WM_MEASUREITEM: {
      const auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lparam);
      if (mis && mis->CtlType != ODT_MENU)
        child = CWnd::FromHandlePermanent(::GetDlgItem(self->m_hWnd, static_cast<int>(mis->CtlID)));
      break;
    }
    case WM_DELETEITEM: {
      const auto* dis = reinterpret_cast<LPDELETEITEMSTRUCT>(lparam);
      if (dis) child = CWnd::FromHandlePermanent(dis->hwndItem);
      break;
    }
    default: return FALSE;
  }
  if (!child || !child->OnChildNotify(message, wparam, lparam, result)) return FALSE;
  *result = TRUE;
  return TRUE;
}

}  // namespace

// ---- Handle maps --------------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd) {
    if (m_pfnSuper)
      UnsubclassWindow();
    else
      Detach();
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (!hwnd || !maps()) return nullptr;
  auto& p = maps()->permanent;
  auto it = p.find(hwnd);
  return it == p.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd || !maps()) return nullptr;
  if (CWnd* w = FromHandlePermanent(hwnd)) return w;
  sweep_temporaries();
  auto& t = maps()->temporary;
  auto it = t.find(hwnd);
  if (it != t.end()) return it->second.get();
  // A temporary object has the control class of its window, so that the usual cast of
  // GetDlgItem's answer to the control's class names an object of that class.
  std::unique_ptr<CWnd> w;
  wchar_t cls[32] = L"";
  GetClassNameW(hwnd, cls, 32);
  if (wcscasecmp(cls, L"ComboBox") == 0)
    w = std::make_unique<CComboBox>();
  else if (wcscasecmp(cls, L"Edit") == 0)
    w = std::make_unique<CEdit>();
  else if (wcscasecmp(cls, L"Button") == 0)
    w = std::make_unique<CButton>();
  else if (wcscasecmp(cls, L"msctls_trackbar32") == 0)
    w = std::make_unique<CSliderCtrl>();
  else
    w = std::make_unique<CWnd>();
  w->m_hWnd = hwnd;
  CWnd* raw = w.get();
  t.emplace(hwnd, std::move(w));
  // A temporary object never owns its window: it is let go without detaching anything.
  return raw;
}

BOOL CWnd::Attach(HWND hwnd) {
  if (m_hWnd || !hwnd || !maps() || !IsWindow(hwnd) || FromHandlePermanent(hwnd)) return FALSE;
  m_hWnd = hwnd;
  maps()->permanent[hwnd] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h && maps()) {
    auto& p = maps()->permanent;
    auto it = p.find(h);
    if (it != p.end() && it->second == this) p.erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!Attach(hwnd)) return FALSE;
  const auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  if (old != AfxWndProc) {
    m_pfnSuper = old;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
  if (m_hWnd && m_pfnSuper && IsWindow(m_hWnd))
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

void CWnd::OnNcDestroyed() {
  m_pfnSuper = nullptr;
  Detach();
  PostNcDestroy();
}

// ---- Dispatch -----------------------------------------------------------------------------------

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CWnd* w = CWnd::FromHandlePermanent(hwnd);
  if (!w) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  afx_detail::MessageScope scope(hwnd, message, wparam, lparam);
  const LRESULT r = w->WindowProc(message, wparam, lparam);
  if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == w) w->OnNcDestroyed();
  return r;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wparam, lparam, &result)) result = DefWindowProc(message, wparam, lparam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  *result = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wparam, lparam)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) return OnNotify(wparam, lparam, result);
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage != message || message == WM_COMMAND || message == WM_NOTIFY) continue;
      *result = call_entry(this, *e, 0, wparam, lparam);
      return TRUE;
    }
  }
  return reflect_owner_draw(this, message, wparam, lparam, result);
}

BOOL CWnd::OnCommand(WPARAM wparam, LPARAM lparam) {
  const UINT id = LOWORD(wparam);
  const UINT code = HIWORD(wparam);
  // Notifications caused by this window's own data exchange are not dispatched.
  if (lparam && thread_state().lockout == m_hWnd) return TRUE;
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage == WM_COMMAND && e->nCode == code && id >= e->nID && id <= e->nLastID) {
        call_entry(this, *e, id, wparam, lparam);
        return TRUE;
      }
    }
  }
  return FALSE;
}

BOOL CWnd::OnNotify(WPARAM /*wparam*/, LPARAM lparam, LRESULT* result) {
  auto* nm = reinterpret_cast<NMHDR*>(lparam);
  if (!nm) return FALSE;
  // As with commands: what a control reports while this window's data exchange runs (a paint
  // that a validation message lets happen) is not dispatched.
  if (thread_state().lockout == m_hWnd) return TRUE;
  const UINT id = static_cast<UINT>(nm->idFrom);
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage != WM_NOTIFY || e->nCode != nm->code || id < e->nID || id > e->nLastID) continue;
      *result = 0;
      if (e->nSig == AfxSig_notify)
        (this->*std::bit_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(nm, result);
      else
        (this->*std::bit_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(id, nm, result);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CWnd::OnChildNotify(UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/, LRESULT* /*result*/) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wparam, lparam);
  return ::DefWindowProcW(m_hWnd, message, wparam, lparam);
}

LRESULT CWnd::Default() {
  const auto& stack = thread_state().messages;
  if (stack.empty()) return 0;
  const afx_detail::CurrentMessage m = stack.back();
  return DefWindowProc(m.message, m.wparam, m.lparam);
}

BOOL CWnd::OnHelpInfo(HELPINFO* info) {
  return static_cast<BOOL>(DefWindowProc(WM_HELP, 0, reinterpret_cast<LPARAM>(info)));
}

void CWnd::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  LRESULT r = 0;
  if (!reflect_owner_draw(this, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(dis), &r)) Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  LRESULT r = 0;
  if (!reflect_owner_draw(this, WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(mis), &r)) Default();
}

// ---- Window helpers -----------------------------------------------------------------------------

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::GetDlgItem(int id, HWND* out) const {
  if (out) *out = ::GetDlgItem(m_hWnd, id);
}
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) const {
  return ::SendMessageW(m_hWnd, message, wparam, lparam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) const {
  return ::PostMessageW(m_hWnd, message, wparam, lparam);
}
LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wparam, LPARAM lparam) const {
  return ::SendDlgItemMessageW(m_hWnd, id, message, wparam, lparam);
}

void CWnd::SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
int CWnd::GetWindowText(LPWSTR buffer, int size) const { return ::GetWindowTextW(m_hWnd, buffer, size); }
void CWnd::GetWindowText(CString& text) const {
  const int n = ::GetWindowTextLengthW(m_hWnd);
  ::GetWindowTextW(m_hWnd, text.GetBuffer(n), n + 1);
  text.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
void CWnd::SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
int CWnd::GetDlgItemText(int id, LPWSTR buffer, int size) const {
  return static_cast<int>(::GetDlgItemTextW(m_hWnd, id, buffer, size));
}
int CWnd::GetDlgItemText(int id, CString& text) const {
  const HWND item = ::GetDlgItem(m_hWnd, id);
  text.Empty();
  if (!item) return 0;
  const int n = ::GetWindowTextLengthW(item);
  ::GetWindowTextW(item, text.GetBuffer(n), n + 1);
  text.ReleaseBuffer();
  return text.GetLength();
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL is_signed) { ::SetDlgItemInt(m_hWnd, id, value, is_signed); }
UINT CWnd::GetDlgItemInt(int id, BOOL* ok, BOOL is_signed) const { return ::GetDlgItemInt(m_hWnd, id, ok, is_signed); }
void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
  return ::MessageBoxW(m_hWnd, text, caption ? caption : afx_detail::app_caption(), type);
}

CDC* CWnd::GetDC() {
  HDC hdc = ::GetDC(m_hWnd);
  return hdc ? CDC::FromHandle(hdc) : nullptr;
}

int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }
