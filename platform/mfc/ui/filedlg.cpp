// CFileDialog: the open and save dialogs of the platform, with the class library's filter form.
#include <algorithm>
#include <cstring>

#include "ui_internal.h"

namespace {

// Room for the longest Windows path, so a chosen path is never cut.
constexpr size_t kPathRoom = 32768;

}  // namespace

CFileDialog::CFileDialog(BOOL open_file_dialog, LPCWSTR default_ext, LPCWSTR file_name, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD /*size*/, BOOL /*vista_style*/)
    : m_ofn{}, m_bOpenFileDialog(open_file_dialog), m_file(kPathRoom, L'\0') {
  m_pParentWnd = parent;
  if (file_name) {
    const size_t n = std::min(std::wcslen(file_name), kPathRoom - 1);
    std::copy_n(file_name, n, m_file.begin());
  }
  if (filter) {
    // "label|pattern|label|pattern||": each '|' ends a text.
    for (const wchar_t* p = filter; *p; ++p) m_filter.push_back(*p == L'|' ? L'\0' : *p);
    m_filter.push_back(L'\0');
    m_filter.push_back(L'\0');
  }
  if (default_ext) m_default_ext = default_ext;
  m_ofn.lStructSize = sizeof(OPENFILENAMEW);
  m_ofn.lpstrFile = m_file.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.data();
  m_ofn.lpstrDefExt = m_default_ext.empty() ? nullptr : m_default_ext.c_str();
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
  const BOOL ok = m_bOpenFileDialog ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
  return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : L"");
}

CString CFileDialog::GetFileName() const {
  const CString path = GetPathName();
  const int at = m_ofn.nFileOffset <= path.GetLength() ? m_ofn.nFileOffset : path.GetLength();
  return CString(static_cast<LPCWSTR>(path) + at);
}

CString CFileDialog::GetFileExt() const {
  const CString path = GetPathName();
  if (m_ofn.nFileExtension == 0 || m_ofn.nFileExtension >= path.GetLength()) return CString();
  return CString(static_cast<LPCWSTR>(path) + m_ofn.nFileExtension);
}

CString CFileDialog::GetFileTitle() const {
  const CString name = GetFileName();
  const LPCWSTR s = name;
  const wchar_t* dot = std::wcsrchr(s, L'.');
  return dot ? CString(s, static_cast<int>(dot - s)) : name;
}
