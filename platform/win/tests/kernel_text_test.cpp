// Code page 1252 both ways, and the thread's last error.
#include <cerrno>
#include <climits>
#include <string>
#include <thread>

#include "kernel_test_support.h"

namespace {

using zwin_test::KernelTest;

class CodePageTest : public KernelTest {};

TEST_F(CodePageTest, EveryByteHasACharacterAndComesBack) {
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  std::wstring wide(256, L'\0');
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, all.data(), 256, wide.data(), 256), 256);
  std::string back(256, '\0');
  BOOL used = TRUE;
  ASSERT_EQ(WideCharToMultiByte(1252, 0, wide.data(), 256, back.data(), 256, nullptr, &used), 256);
  EXPECT_EQ(back, all);
  EXPECT_FALSE(used);
  struct Case {
    unsigned char byte;
    wchar_t character;
  } cases[] = {{0x41, L'A'},     {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x92, 0x2019},
               {0x9F, 0x0178},   {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(wide[c.byte]), static_cast<unsigned>(c.character)) << "byte " << int(c.byte);
  }
}

TEST_F(CodePageTest, UnmappableCharactersBecomeTheDefault) {
  struct Case {
    const char* name;
    std::wstring in;
    const char* default_char;
    std::string out;
    BOOL used;
  } cases[] = {
      {"plain text", L"Plot 1", nullptr, "Plot 1", FALSE},
      {"euro and accents", L"\u20AC caf\u00E9", nullptr, "\x80 caf\xE9", FALSE},
      {"outside the code page", L"a\u0100b", nullptr, "a?b", TRUE},
      {"beyond 16 bits", L"x\U0001F600y", nullptr, "x?y", TRUE},
      {"a default of the caller's", L"\u4E2D", "*", "*", TRUE},
  };
  for (const Case& c : cases) {
    char out[32] = {};
    BOOL used = 7;
    const int n = WideCharToMultiByte(CP_ACP, 0, c.in.c_str(), -1, out, sizeof(out), c.default_char, &used);
    EXPECT_EQ(n, static_cast<int>(c.out.size() + 1)) << c.name << ": -1 counts the terminator";
    EXPECT_EQ(std::string(out), c.out) << c.name;
    EXPECT_EQ(used, c.used) << c.name;
  }
}

TEST_F(CodePageTest, SizesAndBuffers) {
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abc", -1, nullptr, 0, nullptr, nullptr), 4) << "size query";
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abc", 2, nullptr, 0, nullptr, nullptr), 2);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);

  char small[4] = {'#', '#', '#', '#'};
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abcdef", -1, small, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[3], '#') << "nothing past the buffer";
  wchar_t wsmall[4] = {L'#', L'#', L'#', L'#'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, wsmall, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(wsmall[3], L'#');

  struct Case {
    const char* name;
    UINT code_page;
    int length;
  } bad[] = {{"another code page", 65001, -1}, {"zero length", CP_ACP, 0}, {"negative length", CP_ACP, -2}};
  for (const Case& c : bad) {
    char out[8];
    wchar_t wout[8];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(c.code_page, 0, L"a", c.length, out, 8, nullptr, nullptr), 0) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, "a", c.length, wout, 8), 0) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
  }
}

TEST(LastErrorTest, BelongsToEachThread) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  DWORD seen_there = 1;
  std::thread other([&] {
    seen_there = GetLastError();
    SetLastError(ERROR_ACCESS_DENIED);
  });
  other.join();
  EXPECT_EQ(seen_there, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(WideTextTest, CompareIgnoringCase) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  } cases[] = {
      {L"Z:\\Tmp\\", L"z:\\tmp\\", 0},
      {L"zernaQZ46X86X.px_", L"ZERNAqz46x86x.PX_", 0},
      {L"", L"", 0},
      {L"abc", L"abd", -1},
      {L"abc", L"ab", 1},
      {L"ab", L"ABC", -1},
      {L"[", L"A", -1},              // compared after folding: "[" (0x5B) is below "a"
      {L"\u00C4", L"\u00E4", -1},  // only A-Z fold, as in the "C" locale
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    const std::string name = std::to_string(&c - cases);
    EXPECT_EQ(sign(_wcsicmp(c.a, c.b)), c.sign) << "case " << name;
    EXPECT_EQ(sign(_wcsicmp(c.b, c.a)), -c.sign) << "case " << name << ", the other way round";
  }
  errno = 0;
  EXPECT_EQ(_wcsicmp(nullptr, L"a"), INT_MAX);
  EXPECT_EQ(errno, EINVAL);
}

TEST(WideTextTest, NumbersAsAtoiClampedTo32Bits) {
  struct Case {
    const wchar_t* text;
    int value;
    int error;
  } cases[] = {
      {L"42", 42, 0},          {L"  -17abc", -17, 0},   {L"+8", 8, 0},         {L"\t\n 3", 3, 0},
      {L"", 0, 0},             {L"abc", 0, 0},          {L"- 4", 0, 0},        {L"2147483647", INT_MAX, 0},
      {L"-2147483648", INT_MIN, 0},                     {L"2147483648", INT_MAX, ERANGE},
      {L"-999999999999999999999", INT_MIN, ERANGE},     {L"\u0663", 0, 0},  // only ASCII digits
  };
  for (const Case& c : cases) {
    errno = 0;
    const std::string name = "case " + std::to_string(&c - cases);
    EXPECT_EQ(_wtoi(c.text), c.value) << name;
    EXPECT_EQ(errno, c.error) << name;
  }
  errno = 0;
  EXPECT_EQ(_wtoi(nullptr), 0);
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
