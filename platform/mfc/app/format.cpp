// Wide formatting with the platform's printf rules, which differ from the C library's wide printf
// here: %s is a wide text in a wide format, "l" on an integer is 32 bits, I64 is a length.
// Each conversion is formatted on its own, so a narrow text is converted through code page 1252
// and never through the C library's locale.
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "afx/cstring.h"

namespace {

enum class Size { normal, hh, h, l, ll, wide };

// Widths and precisions beyond this are cut to it; no real format needs more.
constexpr int kMaxField = 1 << 20;

int read_number(const wchar_t*& p) {
  long long n = 0;
  while (*p >= L'0' && *p <= L'9') {
    n = std::min<long long>(n * 10 + (*p - L'0'), kMaxField);
    ++p;
  }
  return static_cast<int>(n);
}

// One numeric conversion through the C library's narrow printf (the digits are ASCII).
template <typename T>
void append_number(std::wstring& out, const std::string& pattern, T value) {
  const int n = std::snprintf(nullptr, 0, pattern.c_str(), value);
  if (n <= 0) return;
  std::string digits(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(digits.data(), digits.size(), pattern.c_str(), value);
  for (int i = 0; i < n; ++i) out += static_cast<wchar_t>(static_cast<unsigned char>(digits[i]));
}

void append_padded(std::wstring& out, const std::wstring& text, int width, bool left) {
  const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > text.size() ? width - text.size() : 0;
  if (!left) out.append(pad, L' ');
  out += text;
  if (left) out.append(pad, L' ');
}

std::wstring from_1252(const char* text, std::size_t n) {
  std::wstring wide(n, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), wide.data(), static_cast<int>(n));
  return wide;
}

}  // namespace

namespace afx {

std::wstring format_wide(const wchar_t* format, va_list args_in) {
  std::wstring out;
  if (!format) return out;
  va_list args;
  va_copy(args, args_in);
  const wchar_t* p = format;
  while (*p) {
    if (*p != L'%') {
      out += *p++;
      continue;
    }
    const wchar_t* start = p++;
    if (*p == L'%') {
      out += L'%';
      ++p;
      continue;
    }
    std::string flags;
    while (*p && std::wcschr(L"-+ #0", *p)) flags += static_cast<char>(*p++);
    bool left = flags.find('-') != std::string::npos;
    int width = -1;
    if (*p == L'*') {
      width = va_arg(args, int);
      ++p;
      if (width < 0) {
        left = true;
        flags += '-';
        width = width == INT_MIN ? kMaxField : std::min(-width, kMaxField);
      }
      width = std::min(width, kMaxField);
    } else if (*p >= L'0' && *p <= L'9') {
      width = read_number(p);
    }
    int precision = -1;
    if (*p == L'.') {
      ++p;
      if (*p == L'*') {
        precision = va_arg(args, int);
        precision = precision < 0 ? -1 : std::min(precision, kMaxField);
        ++p;
      } else {
        precision = read_number(p);
      }
    }
    Size size = Size::normal;
    if (p[0] == L'h' && p[1] == L'h') {
      size = Size::hh, p += 2;
    } else if (p[0] == L'l' && p[1] == L'l') {
      size = Size::ll, p += 2;
    } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
      size = Size::ll, p += 3;
    } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
      p += 3;
    } else if (*p == L'h') {
      size = Size::h, ++p;
    } else if (*p == L'l') {
      size = Size::l, ++p;
    } else if (*p == L'w') {
      size = Size::wide, ++p;
    } else if (*p == L'I' || *p == L'z' || *p == L't' || *p == L'j') {
      size = Size::ll, ++p;  // pointer-sized: 64 bits here
    } else if (*p == L'L') {
      ++p;  // long double is double on the platform
    }
    const wchar_t conv = *p;
    if (!conv) {
      out.append(start, p);
      break;
    }
    ++p;

    std::string pattern = "%" + flags;
    if (width >= 0) pattern += std::to_string(width);
    if (precision >= 0) pattern += "." + std::to_string(precision);
    switch (conv) {
      case L'd':
      case L'i': {
        long long v = size == Size::ll ? va_arg(args, long long) : va_arg(args, int);
        if (size == Size::h) v = static_cast<short>(v);
        if (size == Size::hh) v = static_cast<signed char>(v);
        append_number(out, pattern + "lld", v);
        break;
      }
      case L'u':
      case L'o':
      case L'x':
      case L'X': {
        unsigned long long v = size == Size::ll ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
        if (size == Size::h) v = static_cast<unsigned short>(v);
        if (size == Size::hh) v = static_cast<unsigned char>(v);
        append_number(out, pattern + "ll" + static_cast<char>(conv), v);
        break;
      }
      case L'e':
      case L'E':
      case L'f':
      case L'F':
      case L'g':
      case L'G':
      case L'a':
      case L'A':
        append_number(out, pattern + static_cast<char>(conv), va_arg(args, double));
        break;
      case L'c':
      case L'C': {
        const bool wide = conv == L'c' ? size != Size::h : (size == Size::l || size == Size::wide);
        const int v = va_arg(args, int);
        if (wide) {
          append_padded(out, std::wstring(1, static_cast<wchar_t>(v)), width, left);
        } else {
          const char ch = static_cast<char>(v);
          append_padded(out, from_1252(&ch, 1), width, left);
        }
        break;
      }
      case L's':
      case L'S': {
        const bool wide = conv == L's' ? size != Size::h : (size == Size::l || size == Size::wide);
        const void* ptr = va_arg(args, const void*);
        std::wstring text;
        if (!ptr) {
          text = L"(null)";
          if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) text.resize(precision);
        } else if (wide) {
          const auto* w = static_cast<const wchar_t*>(ptr);
          text.assign(w, precision >= 0 ? wcsnlen(w, static_cast<std::size_t>(precision)) : std::wcslen(w));
        } else {
          const auto* n = static_cast<const char*>(ptr);
          text = from_1252(n, precision >= 0 ? strnlen(n, static_cast<std::size_t>(precision)) : std::strlen(n));
        }
        append_padded(out, text, width, left);
        break;
      }
      case L'p': {
        const void* ptr = va_arg(args, const void*);
        append_number(out, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(ptr)));
        break;
      }
      case L'n':
        (void)va_arg(args, void*);  // refused: %n writes nothing
        break;
      default:
        out.append(start, p);  // not a conversion: copied as it stands, consuming nothing
        break;
    }
  }
  va_end(args);
  return out;
}

}  // namespace afx
