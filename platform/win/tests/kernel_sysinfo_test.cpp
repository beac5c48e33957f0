// Version, user name and computer name with their Windows buffer rules.
#include <string>

#include "kernel_test_support.h"

namespace {

using zwin_test::KernelTest;

class SystemInfoTest : public KernelTest {};

TEST_F(SystemInfoTest, VersionRecord) {
  static_assert(sizeof(OSVERSIONINFOW) == 276);
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  EXPECT_EQ(info.szCSDVersion[0], u'\0');

  zwin::set_windows_version({VER_PLATFORM_WIN32_NT, 6, 1, 7601, L"Service Pack 1"});
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 7601u);
  EXPECT_EQ(std::u16string(info.szCSDVersion), u"Service Pack 1");

  zwin::set_windows_version({VER_PLATFORM_WIN32_NT, 6, 1, 7601, std::wstring(300, L'x')});
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(std::u16string(info.szCSDVersion).size(), 127u) << "cut to the record";

  info.dwOSVersionInfoSize = 148;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  info.dwOSVersionInfoSize = sizeof(info);
  zwin::set_version_query_fails(true);
  EXPECT_FALSE(GetVersionExW(&info));
  zwin::set_version_query_fails(false);
  EXPECT_TRUE(GetVersionExW(&info));
}

TEST_F(SystemInfoTest, UserNameBufferRules) {
  zwin::set_user_name(L"planner");  // 7 characters
  struct Case {
    DWORD size;
    BOOL ok;
    DWORD size_after;
    std::wstring text;
  } cases[] = {
      {63, TRUE, 8, L"planner"},
      {8, TRUE, 8, L"planner"},
      {7, FALSE, 8, L"#"},
      {0, FALSE, 8, L"#"},
  };
  for (const Case& c : cases) {
    wchar_t buf[64] = L"#";
    DWORD size = c.size;
    SetLastError(0);
    EXPECT_EQ(GetUserNameW(buf, &size), c.ok) << "size " << c.size;
    EXPECT_EQ(size, c.size_after) << "size " << c.size;
    EXPECT_EQ(std::wstring(buf), c.text) << "size " << c.size;
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << "size " << c.size;
    }
  }
  zwin::set_user_name(std::wstring(63, L'u'));
  wchar_t buf[63];
  DWORD size = 63;
  EXPECT_FALSE(GetUserNameW(buf, &size)) << "63 characters do not fit into 63 with the end mark";
  EXPECT_EQ(size, 64u);

  zwin::set_user_name(std::nullopt);
  wchar_t linux_name[300];
  size = 300;
  EXPECT_TRUE(GetUserNameW(linux_name, &size));
  EXPECT_GT(size, 1u) << "the Linux user";
}

TEST_F(SystemInfoTest, ComputerNameBufferRules) {
  zwin::set_computer_name(L"PLOTSTATION0015");  // 15 characters
  struct Case {
    DWORD size;
    BOOL ok;
    DWORD size_after;
  } cases[] = {{16, TRUE, 15}, {40, TRUE, 15}, {15, FALSE, 16}, {0, FALSE, 16}};
  for (const Case& c : cases) {
    wchar_t buf[40] = L"#";
    DWORD size = c.size;
    SetLastError(0);
    EXPECT_EQ(GetComputerNameW(buf, &size), c.ok) << "size " << c.size;
    EXPECT_EQ(size, c.size_after) << "size " << c.size;
    EXPECT_EQ(std::wstring(buf), c.ok ? L"PLOTSTATION0015" : L"#") << "size " << c.size;
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW)) << "size " << c.size;
    }
  }
  zwin::set_computer_name(std::nullopt);
  wchar_t name[16];
  DWORD size = 16;
  ASSERT_TRUE(GetComputerNameW(name, &size)) << "the host name always fits a Windows computer name";
  const std::wstring host(name);
  EXPECT_EQ(host.size(), size);
  EXPECT_LE(host.size(), 15u);
  EXPECT_EQ(host.find(L'.'), std::wstring::npos);
  for (wchar_t c : host) EXPECT_FALSE(c >= L'a' && c <= L'z') << "capitals only";
}

}  // namespace
