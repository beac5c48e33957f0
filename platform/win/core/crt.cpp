// Wide-text helpers of the C runtime, as the "C" locale defines them.
#include <cerrno>
#include <climits>
#include <cstdint>

#include "win/kernel.h"

namespace {

wchar_t fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

extern "C" int _wcsicmp(const wchar_t* a, const wchar_t* b) {
  if (!a || !b) {
    errno = EINVAL;
    return INT_MAX;
  }
  for (;; ++a, ++b) {
    const wchar_t x = fold(*a);
    const wchar_t y = fold(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == L'\0') return 0;
  }
}

extern "C" int _wtoi(const wchar_t* text) {
  if (!text) {
    errno = EINVAL;
    return 0;
  }
  while (*text == L' ' || (*text >= L'\t' && *text <= L'\r')) ++text;
  bool negative = false;
  if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
  const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
  int64_t value = 0;
  bool clamped = false;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    value = value * 10 + (*text - L'0');
    if (value > limit) {
      value = limit;
      clamped = true;
    }
  }
  if (clamped) errno = ERANGE;
  return static_cast<int>(negative ? -value : value);
}
