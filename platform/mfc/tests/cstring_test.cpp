// CString: construction, assignment, concatenation, buffers, formatting, comparison, string table.
#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <functional>
#include <string>

#include <afxwin.h>
#include <win/zres.h>

namespace {

TEST(CStringTest, ConstructionAndAssignment) {
  EXPECT_TRUE(CString().IsEmpty());
  EXPECT_EQ(CString(static_cast<LPCWSTR>(nullptr)).GetLength(), 0) << "null is the empty string";
  EXPECT_STREQ(CString(L"abcdef", 3), L"abc");
  EXPECT_STREQ(CString(L"ab", 10), L"ab") << "a length beyond the text stops at its end";
  EXPECT_STREQ(CString(L'x', 3), L"xxx");
  CString s = L"first";
  CString copy = s;
  s = L"second";
  EXPECT_STREQ(copy, L"first") << "copies are independent";
  s = s.GetString() + 2;
  EXPECT_STREQ(s, L"cond") << "assigning a part of itself";
  s = L'z';
  EXPECT_STREQ(s, L"z");
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
  CString t = L"abc";
  EXPECT_EQ(t.GetAt(1), L'b');
  EXPECT_EQ(t[2], L'c');
  EXPECT_EQ(t.GetAt(3), L'\0') << "outside: the end mark, no read past the string";
  EXPECT_EQ(t.GetAt(-1), L'\0');
  t.SetAt(0, L'A');
  t.SetAt(5, L'!');
  EXPECT_STREQ(t, L"Abc");
}

TEST(CStringTest, Concatenation) {
  CString a = L"Vorla";
  EXPECT_STREQ(a + L" Raster", L"Vorla Raster");
  EXPECT_STREQ(L"The " + a, L"The Vorla");
  EXPECT_STREQ(a + CString(L"!"), L"Vorla!");
  EXPECT_STREQ(a + L'?', L"Vorla?");
  EXPECT_STREQ(L'[' + a, L"[Vorla");
  a += L" - by ";
  a += CString(L"ZERNA");
  a += L'.';
  a += static_cast<LPCWSTR>(nullptr);
  EXPECT_STREQ(a, L"Vorla - by ZERNA.");
  EXPECT_EQ(a.GetLength(), 17);
}

TEST(CStringTest, BufferRoundTrips) {
  CString s = L"abc";
  LPWSTR p = s.GetBuffer(10);
  EXPECT_STREQ(p, L"abc") << "the buffer holds the current text";
  std::wcscpy(p, L"0123456789");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 10);
  EXPECT_STREQ(s, L"0123456789");

  s.GetBuffer(20);
  s.ReleaseBuffer(3);
  EXPECT_STREQ(s, L"012") << "an explicit length";
  s.GetBuffer()[0] = L'X';
  s.ReleaseBuffer(100);
  EXPECT_STREQ(s, L"X12") << "a length beyond the buffer is cut to it";

  CString path;
  const DWORD n = GetModuleFileNameW(nullptr, path.GetBuffer(MAX_PATH), MAX_PATH);
  path.ReleaseBuffer();
  EXPECT_EQ(path.GetLength(), static_cast<int>(n)) << "a system call filling the buffer";
}

TEST(CStringTest, Comparison) {
  CString a = L"Alpha";
  EXPECT_TRUE(a == L"Alpha");
  EXPECT_TRUE(L"Alpha" == a);
  EXPECT_TRUE(a == CString(L"Alpha"));
  EXPECT_TRUE(a != L"alpha");
  EXPECT_TRUE(a < L"Beta");
  EXPECT_TRUE(L"Beta" > a) << "a text on the left compares texts, not addresses";
  EXPECT_TRUE(L"Aaa" <= a);
  EXPECT_LT(a.Compare(L"alpha"), 0) << "ordinal: capitals first";
  EXPECT_EQ(a.CompareNoCase(L"ALPHA"), 0);
  EXPECT_LT(a.CompareNoCase(L"alphabet"), 0);
  EXPECT_GT(a.Compare(nullptr), 0);
}

TEST(CStringTest, FormatFollowsThePlatformsWidePrintf) {
  int untouched = 5;
  struct Case {
    const char* name;
    std::function<CString()> make;
    const wchar_t* expected;
  } cases[] = {
      {"wide %s and %d",
       [] {
         CString s;
         s.Format(L"%s-%d", L"abc", 42);
         return s;
       },
       L"abc-42"},
      {"narrow %S in code page 1252",
       [] {
         CString s;
         s.Format(L"%S", "caf\xE9 \x80");
         return s;
       },
       L"caf\u00E9 \u20AC"},
      {"%hs and %ls",
       [] {
         CString s;
         s.Format(L"%hs|%ls", "n", L"w");
         return s;
       },
       L"n|w"},
      {"%c, %hc, %C",
       [] {
         CString s;
         s.Format(L"%c%hc%C", L'\u00E9', 'y', 'z');
         return s;
       },
       L"\u00E9yz"},
      {"%ld is 32 bits",
       [] {
         CString s;
         s.Format(L"%ld %lu", LONG(-5), DWORD(4000000000u));
         return s;
       },
       L"-5 4000000000"},
      {"%I64d and %lld",
       [] {
         CString s;
         s.Format(L"%I64d %lld", 1LL << 40, -(1LL << 33));
         return s;
       },
       L"1099511627776 -8589934592"},
      {"%hd cuts to 16 bits",
       [] {
         CString s;
         s.Format(L"%hd", 70000);
         return s;
       },
       L"4464"},
      {"widths and flags",
       [] {
         CString s;
         s.Format(L"%5d|%-5d|%05d|%+d", 42, 42, 42, 42);
         return s;
       },
       L"   42|42   |00042|+42"},
      {"hexadecimal",
       [] {
         CString s;
         s.Format(L"%x %X %#x %08X", 255, 255, 255, 0xBEEF);
         return s;
       },
       L"ff FF 0xff 0000BEEF"},
      {"floating point",
       [] {
         CString s;
         s.Format(L"%.2f %g %e", 3.14159, 0.5, 1234.5);
         return s;
       },
       L"3.14 0.5 1.234500e+03"},
      {"text width and precision",
       [] {
         CString s;
         s.Format(L"%6s|%-6s|%.3s", L"ab", L"ab", L"abcdef");
         return s;
       },
       L"    ab|ab    |abc"},
      {"star width",
       [] {
         CString s;
         s.Format(L"%*d|%-*d|%.*s", 4, 7, 3, 8, 2, L"xyz");
         return s;
       },
       L"   7|8  |xy"},
      {"negative star width",
       [] {
         CString s;
         s.Format(L"%*d|", -4, 7);
         return s;
       },
       L"7   |"},
      {"null text",
       [] {
         CString s;
         s.Format(L"%s %S", static_cast<LPCWSTR>(nullptr), static_cast<const char*>(nullptr));
         return s;
       },
       L"(null) (null)"},
      {"percent sign",
       [] {
         CString s;
         s.Format(L"100%%");
         return s;
       },
       L"100%"},
      {"pointer",
       [] {
         CString s;
         s.Format(L"%p", reinterpret_cast<void*>(0x1234));
         return s;
       },
       L"0000000000001234"},
      {"%n writes nothing",
       [&untouched] {
         CString s;
         s.Format(L"a%nb%d", &untouched, 7);
         return s;
       },
       L"ab7"},
      {"unknown conversion stays",
       [] {
         CString s;
         s.Format(L"%q%d", 1);
         return s;
       },
       L"%q1"},
      {"trailing percent",
       [] {
         CString s;
         s.Format(L"end%");
         return s;
       },
       L"end%"},
      {"size_t with I",
       [] {
         CString s;
         s.Format(L"%Iu", static_cast<size_t>(1) << 40);
         return s;
       },
       L"1099511627776"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.make(), c.expected) << c.name;
  }
  EXPECT_EQ(untouched, 5);
  CString own = L"self";
  own.Format(L"%s+%s", static_cast<LPCWSTR>(own), L"more");
  EXPECT_STREQ(own, L"self+more") << "formatting with its own text";
}

TEST(CStringTest, LoadStringFromTheResourceModule) {
  zres::ResourceSet set;
  set.strings = {{2, L" - by %s"}, {300, std::wstring(1000, L'x')}};
  HINSTANCE module = zres::register_memory_module(set);
  ASSERT_NE(module, nullptr);
  AFX_MODULE_STATE state = {module, module, nullptr, TRUE};
  AFX_MANAGE_STATE(&state);

  CString s = L"unchanged";
  EXPECT_FALSE(s.LoadString(999));
  EXPECT_STREQ(s, L"unchanged") << "a missing entry leaves the string";
  EXPECT_TRUE(s.LoadString(2));
  EXPECT_STREQ(s, L" - by %s");
  EXPECT_TRUE(s.LoadString(module, 300));
  EXPECT_EQ(s.GetLength(), 1000) << "longer entries come whole";
  zres::unregister_memory_module(module);
}

}  // namespace
