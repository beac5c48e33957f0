// Code page 1252, the system's ANSI code page here, both ways. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// have no letter of their own and stand for the control characters of the same numbers, so every
// byte converts and converts back.
#include <cstring>
#include <cwchar>

#include "win/kernel.h"

namespace {

// The characters of bytes 0x80 to 0x9F; the other bytes are the characters of the same numbers.
constexpr wchar_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

wchar_t char_of_byte(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : wchar_t(b); }

// The byte of a character, or -1 when code page 1252 has none.
int byte_of_char(wchar_t c) {
  if ((c >= 0 && c < 0x80) || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == c) return 0x80 + i;
  }
  return -1;
}

bool is_1252(UINT code_page) { return code_page == CP_ACP || code_page == CP_1252; }

}  // namespace

extern "C" int WINAPI WideCharToMultiByte(UINT code_page, DWORD, LPCWSTR wide, int wide_length, LPSTR bytes,
                                          int bytes_size, LPCSTR default_char, BOOL* used_default) {
  if (!is_1252(code_page) || !wide || wide_length == 0 || wide_length < -1 || bytes_size < 0 ||
      (bytes_size > 0 && !bytes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t n = wide_length == -1 ? std::wcslen(wide) + 1 : static_cast<std::size_t>(wide_length);
  const char fallback = default_char ? default_char[0] : '?';
  bool defaulted = false;
  std::size_t out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    int b = byte_of_char(wide[i]);
    if (b < 0) {
      b = static_cast<unsigned char>(fallback);
      defaulted = true;
    }
    if (bytes_size > 0) {
      if (out >= static_cast<std::size_t>(bytes_size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      bytes[out] = static_cast<char>(b);
    }
    ++out;
  }
  if (used_default) *used_default = defaulted ? TRUE : FALSE;
  return static_cast<int>(out);
}

extern "C" int WINAPI MultiByteToWideChar(UINT code_page, DWORD, LPCSTR bytes, int bytes_length, LPWSTR wide,
                                          int wide_size) {
  if (!is_1252(code_page) || !bytes || bytes_length == 0 || bytes_length < -1 || wide_size < 0 ||
      (wide_size > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::size_t n = bytes_length == -1 ? std::strlen(bytes) + 1 : static_cast<std::size_t>(bytes_length);
  if (wide_size == 0) return static_cast<int>(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= static_cast<std::size_t>(wide_size)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    wide[i] = char_of_byte(static_cast<unsigned char>(bytes[i]));
  }
  return static_cast<int>(n);
}
