// VT_String: construction, concatenation and the host's printf-style formatting.
#include "plotcfg/vt_string.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

// Code page 1252 characters 0x80 to 0x9F; the rest of the code page equals Unicode.
constexpr wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t widen_cp1252(unsigned char c) {
  return (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : static_cast<wchar_t>(c);
}

enum class Length { none, hh, h, l, ll, L, j, z, t };

struct Spec {
  bool left = false;
  std::wstring flags;  // flags other than '-', passed on to the number formatting
  int width = -1;
  int precision = -1;
  Length length = Length::none;
  wchar_t conversion = 0;
};

// Pads `text` to the conversion's width (spaces; left-aligned with '-').
void append_padded(std::wstring& out, const std::wstring& text, const Spec& spec) {
  const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
  const std::size_t pad = width > text.size() ? width - text.size() : 0;
  if (!spec.left) out.append(pad, L' ');
  out += text;
  if (spec.left) out.append(pad, L' ');
}

// Formats one numeric conversion with the C library, from a rebuilt single-conversion format.
template <class V>
bool append_number(std::wstring& out, const Spec& spec, const wchar_t* length_text, V value) {
  std::wstring fmt = L"%";
  if (spec.left) fmt += L'-';
  fmt += spec.flags;
  if (spec.width >= 0) fmt += std::to_wstring(spec.width);
  if (spec.precision >= 0) fmt += L'.' + std::to_wstring(spec.precision);
  fmt += length_text;
  fmt += spec.conversion;
  std::size_t size = 64 + static_cast<std::size_t>(spec.width > 0 ? spec.width : 0) +
                     static_cast<std::size_t>(spec.precision > 0 ? spec.precision : 0);
  for (int attempt = 0; attempt < 3; ++attempt, size *= 8) {  // %f of a huge double needs ~310
    std::vector<wchar_t> buffer(size);
    const int n = std::swprintf(buffer.data(), buffer.size(), fmt.c_str(), value);
    if (n >= 0) {
      out.append(buffer.data(), static_cast<std::size_t>(n));
      return true;
    }
  }
  return false;
}

bool format_into(std::wstring& out, const wchar_t* fmt, va_list args) {
  for (const wchar_t* p = fmt; *p; ++p) {
    if (*p != L'%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == L'%') {
      out += L'%';
      continue;
    }
    Spec spec;
    for (;; ++p) {
      if (*p == L'-') spec.left = true;
      else if (*p == L'+' || *p == L' ' || *p == L'#' || *p == L'0') spec.flags += *p;
      else break;
    }
    if (*p == L'*') {
      const int w = va_arg(args, int);
      if (w < 0) spec.left = true;
      spec.width = w < 0 ? (w == INT32_MIN ? INT32_MAX : -w) : w;
      ++p;
    } else {
      for (spec.width = -1; *p >= L'0' && *p <= L'9'; ++p) {
        spec.width = (spec.width < 0 ? 0 : spec.width);
        if (spec.width > 100000000) return false;
        spec.width = spec.width * 10 + (*p - L'0');
      }
    }
    if (*p == L'.') {
      ++p;
      if (*p == L'*') {
        const int prec = va_arg(args, int);
        spec.precision = prec < 0 ? -1 : prec;
        ++p;
      } else {
        for (spec.precision = 0; *p >= L'0' && *p <= L'9'; ++p) {
          if (spec.precision > 100000000) return false;
          spec.precision = spec.precision * 10 + (*p - L'0');
        }
      }
    }
    if (spec.width > 1000000 || spec.precision > 1000000) return false;  // nothing sane asks that
    // Length modifiers, with the platform's I, I32, I64 and w.
    if (p[0] == L'h' && p[1] == L'h') { spec.length = Length::hh; p += 2; }
    else if (p[0] == L'h') { spec.length = Length::h; ++p; }
    else if (p[0] == L'l' && p[1] == L'l') { spec.length = Length::ll; p += 2; }
    else if (p[0] == L'l' || p[0] == L'w') { spec.length = Length::l; ++p; }
    else if (p[0] == L'L') { spec.length = Length::L; ++p; }
    else if (p[0] == L'q') { spec.length = Length::ll; ++p; }
    else if (p[0] == L'j') { spec.length = Length::j; ++p; }
    else if (p[0] == L'z') { spec.length = Length::z; ++p; }
    else if (p[0] == L't') { spec.length = Length::t; ++p; }
    else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') { spec.length = Length::ll; p += 3; }
    else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') { spec.length = Length::none; p += 3; }
    else if (p[0] == L'I') { spec.length = Length::z; ++p; }
    spec.conversion = *p;

    switch (spec.conversion) {
      case L'd':
      case L'i': {
        long long v = 0;
        switch (spec.length) {
          case Length::hh: v = static_cast<signed char>(va_arg(args, int)); break;
          case Length::h: v = static_cast<short>(va_arg(args, int)); break;
          case Length::l: v = va_arg(args, int32_t); break;  // a host long is 32 bits (LONG)
          case Length::ll: v = va_arg(args, long long); break;
          case Length::j: v = va_arg(args, intmax_t); break;
          case Length::z:
          case Length::t: v = va_arg(args, ptrdiff_t); break;
          default: v = va_arg(args, int); break;
        }
        if (!append_number(out, spec, L"ll", v)) return false;
        break;
      }
      case L'o':
      case L'u':
      case L'x':
      case L'X': {
        unsigned long long v = 0;
        switch (spec.length) {
          case Length::hh: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
          case Length::h: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
          case Length::l: v = va_arg(args, uint32_t); break;  // ULONG, DWORD
          case Length::ll: v = va_arg(args, unsigned long long); break;
          case Length::j: v = va_arg(args, uintmax_t); break;
          case Length::z:
          case Length::t: v = va_arg(args, size_t); break;
          default: v = va_arg(args, unsigned); break;
        }
        if (!append_number(out, spec, L"ll", v)) return false;
        break;
      }
      case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A': {
        if (spec.length == Length::L) {
          if (!append_number(out, spec, L"L", va_arg(args, long double))) return false;
        } else {
          if (!append_number(out, spec, L"", va_arg(args, double))) return false;
        }
        break;
      }
      case L'p': {
        Spec p_spec = spec;
        p_spec.flags.clear();
        p_spec.precision = -1;
        if (!append_number(out, p_spec, L"", va_arg(args, void*))) return false;
        break;
      }
      case L'c':
      case L'C': {
        // %c and %lc are wide in a wide format; %C and %hc narrow (code page 1252).
        const bool wide = spec.length == Length::l || (spec.conversion == L'c' && spec.length != Length::h);
        const wchar_t c = wide ? static_cast<wchar_t>(va_arg(args, wint_t))
                               : widen_cp1252(static_cast<unsigned char>(va_arg(args, int)));
        append_padded(out, std::wstring(1, c), spec);
        break;
      }
      case L's':
      case L'S': {
        const bool wide = spec.length == Length::l || (spec.conversion == L's' && spec.length != Length::h);
        std::wstring text;
        const std::size_t limit =
            spec.precision >= 0 ? static_cast<std::size_t>(spec.precision) : static_cast<std::size_t>(-1);
        if (wide) {
          const wchar_t* s = va_arg(args, const wchar_t*);
          if (!s) s = L"(null)";
          for (std::size_t i = 0; i < limit && s[i]; ++i) text += s[i];
        } else {
          const char* s = va_arg(args, const char*);
          if (!s) s = "(null)";
          for (std::size_t i = 0; i < limit && s[i]; ++i) text += widen_cp1252(static_cast<unsigned char>(s[i]));
        }
        append_padded(out, text, spec);
        break;
      }
      default:
        // %n (writes through a pointer) and unknown or missing conversions are refused.
        return false;
    }
  }
  return true;
}

}  // namespace

bool vt_format_v(std::wstring& out, const wchar_t* fmt, va_list args) {
  out.clear();
  if (!fmt) return false;
  va_list copy;
  va_copy(copy, args);
  const bool ok = format_into(out, fmt, copy);
  va_end(copy);
  if (!ok) out.clear();
  return ok;
}

VT_String::VT_String(const wchar_t* text) {
  if (text) m_text = text;
}

VT_String::VT_String(const wchar_t* text, std::size_t length) {
  if (text && length) m_text.assign(text, length);
}

VT_String::~VT_String() = default;

VT_String& VT_String::operator=(const wchar_t* text) {
  if (text) {
    m_text = text;  // safe also when text points into this string
  } else {
    m_text.clear();
  }
  return *this;
}

VT_String& VT_String::operator+=(const VT_String& text) {
  m_text += text.m_text;
  return *this;
}

VT_String& VT_String::operator+=(const wchar_t* text) {
  if (text) m_text += text;
  return *this;
}

VT_String& VT_String::operator+=(wchar_t c) {
  m_text += c;
  return *this;
}

bool VT_String::format(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const bool ok = format_v(fmt, args);
  va_end(args);
  return ok;
}

bool VT_String::format_v(const wchar_t* fmt, va_list args) {
  std::wstring result;
  const bool ok = vt_format_v(result, fmt, args);
  m_text.swap(result);
  return ok;
}

bool VT_String::append_format(const wchar_t* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::wstring result;
  const bool ok = vt_format_v(result, fmt, args);
  va_end(args);
  if (ok) m_text += result;
  return ok;
}

int VT_String::compare(const wchar_t* text) const noexcept {
  return std::wcscmp(m_text.c_str(), text ? text : L"");
}

VT_String operator+(const VT_String& a, const VT_String& b) {
  VT_String r(a);
  r += b;
  return r;
}

VT_String operator+(const VT_String& a, const wchar_t* b) {
  VT_String r(a);
  r += b;
  return r;
}
