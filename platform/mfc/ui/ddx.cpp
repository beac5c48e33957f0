// Data exchange and validation between a dialog's controls and its members, UpdateData, and
// AfxMessageBox.
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

#include "ui_internal.h"

using afx_detail::thread_state;

namespace {

std::wstring window_text(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return s;
}

// Puts a text into a control only when it differs, so that unchanged controls are not redrawn
// and report no change.
void set_text_if_changed(HWND hwnd, LPCWSTR text) {
  if (window_text(hwnd) == text) return;
  SetWindowTextW(hwnd, text);
}

// A whole number with optional spaces around it and an optional sign.
bool parse_int(const std::wstring& s, int* out) {
  size_t i = 0, end = s.size();
  while (i < end && std::iswspace(s[i])) ++i;
  while (end > i && std::iswspace(s[end - 1])) --end;
  bool negative = false;
  if (i < end && (s[i] == L'-' || s[i] == L'+')) negative = s[i++] == L'-';
  if (i >= end) return false;
  long long v = 0;
  for (; i < end; ++i) {
    if (s[i] < L'0' || s[i] > L'9') return false;
    v = v * 10 + (s[i] - L'0');
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

BOOL CWnd::UpdateData(BOOL save_and_validate) {
  if (!m_hWnd || !IsWindow(m_hWnd)) return FALSE;
  afx_detail::ThreadState& ts = thread_state();
  struct Lockout {
    afx_detail::ThreadState& ts;
    HWND previous;
    ~Lockout() { ts.lockout = previous; }
  } lockout{ts, ts.lockout};
  ts.lockout = m_hWnd;
  CDataExchange dx(this, save_and_validate);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

CDataExchange::CDataExchange(CWnd* dialog, BOOL save_and_validate)
    : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
  const HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  if (!h) {
    std::fprintf(stderr, "[class library] data exchange: the dialog has no control %d\n", id);
    throw CUserException();
  }
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  const HWND h = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl && IsWindow(m_hWndLastControl)) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw CUserException();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;  // bound on an earlier exchange
  const HWND h = dx->PrepareCtrl(id);
  if (!control.SubclassWindow(h)) {
    std::fprintf(stderr, "[class library] data exchange: control %d cannot be bound\n", id);
    throw CUserException();
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  const HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageW(h, BM_GETCHECK, 0, 0));
  else
    ::SendMessageW(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  const HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = window_text(h).c_str();
  else
    set_text_if_changed(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  const HWND h = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    set_text_if_changed(h, std::to_wstring(value).c_str());
    return;
  }
  int v = 0;
  if (!parse_int(window_text(h), &v)) {
    AfxMessageBox(L"Enter an integer.", MB_ICONEXCLAMATION | MB_OK);
    dx->Fail();
  }
  value = v;
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  const HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = window_text(h).c_str();
    return;
  }
  // A drop-down list refuses a text of its own, so a text that names no entry changes nothing.
  if (::SendMessageW(h, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(value))) == CB_ERR)
    ::SetWindowTextW(h, value);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  const HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageW(h, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int max_chars) {
  if (dx->m_bSaveAndValidate) {
    if (value.GetLength() > max_chars) {
      wchar_t text[96];
      std::swprintf(text, 96, L"Enter no more than %d characters.", max_chars);
      AfxMessageBox(text, MB_ICONEXCLAMATION | MB_OK);
      dx->Fail();
    }
    return;
  }
  if (dx->m_hWndLastControl && dx->m_bEditLastControl)
    ::SendMessageW(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(max_chars < 0 ? 0 : max_chars), 0);
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT /*help_id*/) {
  return ::MessageBoxW(::GetActiveWindow(), text, afx_detail::app_caption(), type);
}

int AfxMessageBox(UINT prompt_id, UINT type, UINT help_id) {
  CString text;
  text.LoadString(prompt_id);
  return AfxMessageBox(text, type, help_id);
}
