// VT_String: the host's wide string, used for most texts passed to or from the host.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "export.h"

class PLOTCFG_API VT_String {
 public:
  VT_String() = default;
  // A copy of text; null gives the empty text.
  VT_String(const wchar_t* text);  // NOLINT: texts convert implicitly, as with the host's string
  // A copy of the first `length` characters of text (null or 0 gives the empty text).
  VT_String(const wchar_t* text, std::size_t length);
  VT_String(const VT_String&) = default;
  VT_String(VT_String&&) noexcept = default;
  VT_String& operator=(const VT_String&) = default;
  VT_String& operator=(VT_String&&) noexcept = default;
  VT_String& operator=(const wchar_t* text);
  ~VT_String();

  // Appends; a null text appends nothing.
  VT_String& operator+=(const VT_String& text);
  VT_String& operator+=(const wchar_t* text);
  VT_String& operator+=(wchar_t c);

  // Replaces the text by the printf-style formatting of the arguments, with the platform's wide
  // conventions: %s and %c take wide texts and characters, %S, %hs and %C narrow ones; %ls and %lc
  // are wide; %ld, %lu and %lx take the host's 32-bit LONG, ULONG or DWORD. False when the format
  // is null or cannot be formatted: the text is then empty.
  bool format(const wchar_t* fmt, ...);
  bool format_v(const wchar_t* fmt, va_list args);
  // As format, but appends to the text; on failure the text stays as it was.
  bool append_format(const wchar_t* fmt, ...);

  const wchar_t* c_str() const noexcept { return m_text.c_str(); }
  operator const wchar_t*() const noexcept { return m_text.c_str(); }  // NOLINT: as the host's string
  std::size_t length() const noexcept { return m_text.size(); }
  bool empty() const noexcept { return m_text.empty(); }
  void clear() noexcept { m_text.clear(); }
  // Character at i; the terminator (0) for any index at or past the end.
  wchar_t at(std::size_t i) const noexcept { return i < m_text.size() ? m_text[i] : L'\0'; }

  // Character-by-character comparison, case-sensitive; a null text compares as the empty text.
  int compare(const wchar_t* text) const noexcept;
  bool operator==(const VT_String& other) const noexcept { return m_text == other.m_text; }
  bool operator==(const wchar_t* text) const noexcept { return compare(text) == 0; }

 private:
  std::wstring m_text;
};

PLOTCFG_API VT_String operator+(const VT_String& a, const VT_String& b);
PLOTCFG_API VT_String operator+(const VT_String& a, const wchar_t* b);

// Formats like VT_String::format into a standard wide string (same conventions). False when the
// format cannot be formatted; `out` is then empty.
PLOTCFG_API bool vt_format_v(std::wstring& out, const wchar_t* fmt, va_list args);
