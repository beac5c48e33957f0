// VT_String: copies, concatenation and printf-style formatting with the platform's wide
// conventions (%s wide, %S narrow).
#include <plotcfg/vt_string.h>

#include <string>

#include <win/types.h>

#include "test_support.h"

namespace {

TEST(VTStringTest, CopiesAreIndependentAndNullIsEmpty) {
  VT_String a(L"abc");
  VT_String b = a;
  b += L"def";
  EXPECT_EQ(a, L"abc");
  EXPECT_EQ(b, L"abcdef");
  VT_String none(static_cast<const wchar_t*>(nullptr));
  EXPECT_TRUE(none.empty());
  EXPECT_STREQ(none.c_str(), L"");
  a = static_cast<const wchar_t*>(nullptr);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(VT_String(L"x") + L"y" + VT_String(L"z"), L"xyz");
  EXPECT_EQ(VT_String(L"abcdef", 3), L"abc");
  b = b.c_str() + 3;  // assigning from its own text
  EXPECT_EQ(b, L"def");
}

struct FormatCase {
  const char* name;
  std::wstring expected;
  VT_String (*make)();
};

VT_String fmt(const wchar_t* f, ...) {
  VT_String s;
  va_list args;
  va_start(args, f);
  EXPECT_TRUE(s.format_v(f, args)) << narrow(f);
  va_end(args);
  return s;
}

const FormatCase kFormatCases[] = {
    {"wide %s", L" - by ZERNA", [] { return fmt(L" - by %s", L"ZERNA"); }},
    {"narrow %S", L"<abc>", [] { return fmt(L"<%S>", "abc"); }},
    {"narrow %hs and wide %ls", L"n w", [] { return fmt(L"%hs %ls", "n", L"w"); }},
    {"cp1252 narrow text", L"\u20AC\u00E9", [] { return fmt(L"%S", "\x80\xE9"); }},
    {"integers", L"2,10,0", [] { return fmt(L"%d,%d,%d", 2, 10, 0); }},
    {"upper hex", L"4B00409,4B00407", [] { return fmt(L"%X,%X", 0x04B00409u, 0x04B00407u); }},
    {"width and left", L"[  ab][ab  ]", [] { return fmt(L"[%4s][%-4s]", L"ab", L"ab"); }},
    {"precision of text", L"ab", [] { return fmt(L"%.2s", L"abcdef"); }},
    {"star width", L"[   7]", [] { return fmt(L"[%*d]", 4, 7); }},
    {"float", L"3.14", [] { return fmt(L"%.2f", 3.14159); }},
    {"wide and narrow char", L"ab", [] { return fmt(L"%c%C", L'a', 'b'); }},
    {"percent", L"100%", [] { return fmt(L"%d%%", 100); }},
    {"64-bit", L"-5000000000", [] { return fmt(L"%I64d", -5000000000LL); }},
    {"long is the host's 32-bit LONG", L"-5,FFFFFFFF,4294967295,-7",
     [] { return fmt(L"%ld,%lX,%lu,%d", LONG{-5}, ULONG{0xFFFFFFFFu}, DWORD{0xFFFFFFFFu}, -7); }},
    {"short truncates", L"65535", [] { return fmt(L"%hu", 0xFFFFFu); }},
    {"null text", L"(null)", [] { return fmt(L"%s", static_cast<const wchar_t*>(nullptr)); }},
    {"path pattern", L"\\DPIA_directory\\node\\descriptor",
     [] { return fmt(L"\\DPIA_directory\\%s\\descriptor", L"node"); }},
};

TEST(VTStringTest, FormatFollowsTheWideConventions) {
  for (const FormatCase& c : kFormatCases) {
    const VT_String got = c.make();
    EXPECT_EQ(std::wstring(got.c_str()), c.expected)
        << c.name << ": expected \"" << narrow(c.expected.c_str()) << "\", got \"" << narrow(got.c_str()) << "\"";
  }
}

TEST(VTStringTest, UnsafeOrBrokenFormatsGiveAnEmptyTextAndFalse) {
  VT_String s(L"keep");
  int n = 0;
  EXPECT_FALSE(s.format(L"abc%n", &n));
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(s.format(L"trailing %"));
  EXPECT_FALSE(s.format(nullptr));
  EXPECT_FALSE(s.format(L"%99999999999d", 1));
  s = L"keep";
  EXPECT_FALSE(s.append_format(L"%q"));
  EXPECT_EQ(s, L"keep") << "a failed append leaves the text";
  EXPECT_TRUE(s.append_format(L"-%d", 5));
  EXPECT_EQ(s, L"keep-5");
}

TEST(VTStringTest, LongResultsAreNotCut) {
  const std::wstring long_text(5000, L'x');
  VT_String s;
  ASSERT_TRUE(s.format(L"<%s>", long_text.c_str()));
  EXPECT_EQ(s.length(), 5002u);
}

}  // namespace
