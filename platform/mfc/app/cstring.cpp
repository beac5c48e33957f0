// CString: assignment, concatenation, buffers, formatting, string loading and comparison.
#include "afx/cstring.h"

#include <cwchar>
#include <cwctype>
#include <vector>

#include "afx/app.h"

CString::CString(LPCWSTR text) : m_text(text ? text : L"") {}

CString::CString(LPCWSTR text, int length) {
  if (text && length > 0) m_text.assign(text, wcsnlen(text, static_cast<std::size_t>(length)));
}

CString::CString(wchar_t ch, int repeat) : m_text(repeat > 0 ? static_cast<std::size_t>(repeat) : 0, ch) {}

CString& CString::operator=(LPCWSTR text) {
  m_text = text ? text : L"";  // assign copies first, so `text` may point into this string
  return *this;
}

CString& CString::operator=(wchar_t ch) {
  m_text.assign(1, ch);
  return *this;
}

wchar_t CString::GetAt(int index) const {
  return (index >= 0 && index < GetLength()) ? m_text[static_cast<std::size_t>(index)] : L'\0';
}

void CString::SetAt(int index, wchar_t ch) {
  if (index >= 0 && index < GetLength()) m_text[static_cast<std::size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text) {
  m_text += text.m_text;
  return *this;
}

CString& CString::operator+=(LPCWSTR text) {
  if (text) m_text += std::wstring(text);
  return *this;
}

CString& CString::operator+=(wchar_t ch) {
  m_text += ch;
  return *this;
}

CString operator+(const CString& a, const CString& b) {
  CString out(a);
  out += b;
  return out;
}
CString operator+(const CString& a, LPCWSTR b) {
  CString out(a);
  out += b;
  return out;
}
CString operator+(LPCWSTR a, const CString& b) {
  CString out(a);
  out += b;
  return out;
}
CString operator+(const CString& a, wchar_t b) {
  CString out(a);
  out += b;
  return out;
}
CString operator+(wchar_t a, const CString& b) {
  CString out(a);
  out += b;
  return out;
}

LPWSTR CString::GetBuffer(int min_length) {
  if (min_length > GetLength()) m_text.resize(static_cast<std::size_t>(min_length), L'\0');
  return m_text.data();
}

void CString::ReleaseBuffer(int new_length) {
  const std::size_t room = m_text.size();
  const std::size_t length = new_length < 0 ? wcsnlen(m_text.c_str(), room)
                                            : std::min(room, static_cast<std::size_t>(new_length));
  m_text.resize(length);
}

void CString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(LPCWSTR format, va_list args) { m_text = afx::format_wide(format, args); }

BOOL CString::LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }

BOOL CString::LoadString(HINSTANCE instance, UINT id) {
  // A string table entry holds at most 65535 characters; grow until the whole entry fits.
  std::vector<wchar_t> buffer(256);
  for (;;) {
    const int n = LoadStringW(instance, id, buffer.data(), static_cast<int>(buffer.size()));
    if (n <= 0) return FALSE;
    if (static_cast<std::size_t>(n) + 1 < buffer.size() || buffer.size() > 65536) {
      m_text.assign(buffer.data(), static_cast<std::size_t>(n));
      return TRUE;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int CString::Compare(LPCWSTR text) const { return std::wcscmp(m_text.c_str(), text ? text : L""); }

int CString::CompareNoCase(LPCWSTR text) const {
  const wchar_t* a = m_text.c_str();
  const wchar_t* b = text ? text : L"";
  for (;; ++a, ++b) {
    const auto la = static_cast<wint_t>(std::towlower(static_cast<wint_t>(*a)));
    const auto lb = static_cast<wint_t>(std::towlower(static_cast<wint_t>(*b)));
    if (la != lb) return la < lb ? -1 : 1;
    if (*a == L'\0') return 0;
  }
}
