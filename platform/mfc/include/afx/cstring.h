// CString: the class library's wide string.
#pragma once

#include <cstdarg>
#include <string>

#include <windows.h>

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  // A copy of `text`; null gives the empty string.
  CString(LPCWSTR text);  // NOLINT: converts implicitly, as the class library's string does
  // The first `length` characters of `text` (fewer when it ends before).
  CString(LPCWSTR text, int length);
  CString(wchar_t ch, int repeat = 1);
  ~CString() = default;

  // Replace the text (null gives the empty string; a part of this string's own text may be given).
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCWSTR text);
  CString& operator=(wchar_t ch);

  // The number of characters, without the end mark.
  int GetLength() const { return static_cast<int>(m_text.size()); }
  BOOL IsEmpty() const { return m_text.empty() ? TRUE : FALSE; }
  void Empty() { m_text.clear(); }
  // The character at `index`; L'\0' outside the string.
  wchar_t GetAt(int index) const;
  wchar_t operator[](int index) const { return GetAt(index); }
  // Replaces the character at `index`; nothing happens outside the string.
  void SetAt(int index, wchar_t ch);

  // The text, valid until the string next changes.
  operator LPCWSTR() const { return m_text.c_str(); }  // NOLINT: the class library's conversion
  LPCWSTR GetString() const { return m_text.c_str(); }

  // Append a string, a text (null appends nothing) or a character.
  CString& operator+=(const CString& text);
  CString& operator+=(LPCWSTR text);
  CString& operator+=(wchar_t ch);

  // A writable buffer of at least `min_length` characters plus the end mark, holding the current
  // text. Call ReleaseBuffer before using the string again.
  LPWSTR GetBuffer(int min_length);
  LPWSTR GetBuffer() { return GetBuffer(0); }
  // Ends the buffer's use: the length becomes `new_length`, or with -1 the text up to the first
  // end mark. Lengths outside the buffer are cut to it.
  void ReleaseBuffer(int new_length = -1);

  // Formats as the platform's wide printf does: %s and %c take wide texts and characters, %S, %hs
  // and %hc narrow ones (code page 1252), %ls and %lc wide; "l" on integers is 32 bits (LONG);
  // I64 and ll are 64 bits. A null text prints "(null)"; %n writes nothing.
  void Format(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list args);

  // The string table entry `id` of the current resource module (AfxGetResourceHandle), or of
  // `instance`. FALSE, and the string unchanged, when there is no such entry.
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE instance, UINT id);

  // Ordinal comparison: negative, 0 or positive. CompareNoCase compares lower-case forms.
  int Compare(LPCWSTR text) const;
  int CompareNoCase(LPCWSTR text) const;

  // Concatenations and comparisons (Compare's order) of strings, texts and characters.
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCWSTR b);
  friend CString operator+(LPCWSTR a, const CString& b);
  friend CString operator+(const CString& a, wchar_t b);
  friend CString operator+(wchar_t a, const CString& b);

  friend bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
  friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
  friend bool operator!=(const CString& a, LPCWSTR b) { return a.Compare(b) != 0; }
  friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
  friend bool operator<(const CString& a, LPCWSTR b) { return a.Compare(b) < 0; }
  friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
  friend bool operator>(const CString& a, LPCWSTR b) { return a.Compare(b) > 0; }
  friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
  friend bool operator<=(const CString& a, LPCWSTR b) { return a.Compare(b) <= 0; }
  friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
  friend bool operator>=(const CString& a, LPCWSTR b) { return a.Compare(b) >= 0; }
  friend bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(LPCWSTR a, const CString& b) { return b.Compare(a) != 0; }
  friend bool operator<(LPCWSTR a, const CString& b) { return b.Compare(a) > 0; }
  friend bool operator>(LPCWSTR a, const CString& b) { return b.Compare(a) < 0; }
  friend bool operator<=(LPCWSTR a, const CString& b) { return b.Compare(a) >= 0; }
  friend bool operator>=(LPCWSTR a, const CString& b) { return b.Compare(a) <= 0; }

 private:
  std::wstring m_text;
};

namespace afx {
// The formatter behind CString::Format (the platform's wide printf rules, see there).
std::wstring format_wide(const wchar_t* format, va_list args);
}  // namespace afx
