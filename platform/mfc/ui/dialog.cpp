// CDialog: modal dialogs from the templates of the current resource module, attached to their
// window from its first message on; OK and Cancel through the message map.
#include "ui_internal.h"

using afx_detail::thread_state;

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CWnd* w = CWnd::FromHandlePermanent(hwnd);
  afx_detail::ThreadState& ts = thread_state();
  if (!w && ts.dialog_init) {
    // The first message of the dialog being made ties it to its object.
    CDialog* d = ts.dialog_init;
    ts.dialog_init = nullptr;
    if (d->Attach(hwnd)) w = d;
  }
  if (!w) return FALSE;
  afx_detail::MessageScope scope(hwnd, message, wparam, lparam);
  if (message == WM_INITDIALOG) {
    auto* d = dynamic_cast<CDialog*>(w);
    return d ? d->OnInitDialog() : TRUE;
  }
  LRESULT result = 0;
  const BOOL handled = w->OnWndMsg(message, wparam, lparam, &result);
  if (message == WM_NCDESTROY) {
    if (CWnd::FromHandlePermanent(hwnd) == w) w->OnNcDestroyed();
    return FALSE;
  }
  if (!handled) return FALSE;
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT template_id, CWnd* parent) : m_nIDTemplate(template_id), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
  if (owner && IsWindow(owner)) owner = GetAncestor(owner, GA_ROOT);
  afx_detail::ThreadState& ts = thread_state();
  struct PendingDialog {
    afx_detail::ThreadState& ts;
    CDialog* previous;
    ~PendingDialog() { ts.dialog_init = previous; }
  } pending{ts, ts.dialog_init};
  ts.dialog_init = this;
  const INT_PTR result = DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), owner, AfxDlgProc,
                                         reinterpret_cast<LPARAM>(this));
  if (m_hWnd) Detach();
  return result;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The dialog manager's own defaults run when the dialog procedure answers FALSE; an explicit
  // call gets the plain window defaults.
  return ::DefWindowProcW(m_hWnd, message, wparam, lparam);
}
