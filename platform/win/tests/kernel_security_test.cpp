// Who owns a file and who the user is, a new file given to its owner alone, and which processes
// hold a file open: what a plug-in needs to tell its own files from what another user put in a
// shared folder, and to say who holds a lock.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kernel_test_support.h"

namespace {

using zwin_test::KernelTest;
using zwin_test::write_file;

// The calling process's user.
struct User {
  TOKEN_USER token;
  BYTE room[SECURITY_MAX_SID_SIZE];
};

class SecurityTest : public KernelTest {
 protected:
  static PSID user_sid(User& user) {
    DWORD needed = 0;
    EXPECT_TRUE(GetTokenInformation(GetCurrentProcessToken(), TokenUser, &user, sizeof user, &needed));
    return user.token.User.Sid;
  }
  // Whether the owner of the file `name` leads to is the calling user, asked by name and by handle.
  static std::pair<bool, bool> owned_by_user(const std::wstring& name) {
    User user{};
    const PSID me = user_sid(user);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                    nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    const bool by_name = EqualSid(owner, me);
    LocalFree(descriptor);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                              &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    const bool by_handle = EqualSid(owner, me);
    LocalFree(descriptor);
    CloseHandle(file);
    return {by_name, by_handle};
  }
  mode_t mode_of(const std::string& name) const {
    struct stat st {};
    ::stat(dir_.unix(name).c_str(), &st);
    return st.st_mode & 07777;
  }
};

// A file the user made is the user's; a file of another user's is not (an administrator gives one
// away for the test, anyone else finds one in /etc), by name and by handle alike.
TEST_F(SecurityTest, AFileIsTheUsersOwnOrAnotherUsers) {
  write_file(dir_.unix("mine"), "mine");
  EXPECT_EQ(owned_by_user(dir_.win("mine")), std::make_pair(true, true));
  std::wstring other = zwin::windows_path("/etc/passwd");
  if (::geteuid() == 0) {
    write_file(dir_.unix("theirs"), "theirs");
    ASSERT_EQ(::chown(dir_.unix("theirs").c_str(), 65534, 65534), 0);
    other = dir_.win("theirs");
  }
  EXPECT_EQ(owned_by_user(other), std::make_pair(false, false));

  // Errors: no such file, another part than the owner, an unknown handle.
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  EXPECT_EQ(GetNamedSecurityInfoW(dir_.win("none").c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                  nullptr, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  PACL dacl = nullptr;
  EXPECT_EQ(GetNamedSecurityInfoW(dir_.win("mine").c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                  &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetSecurityInfo(reinterpret_cast<HANDLE>(0x7), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                            nullptr, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));
  DWORD needed = 0;
  User small{};
  EXPECT_FALSE(GetTokenInformation(GetCurrentProcessToken(), TokenUser, &small, 4, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_GT(needed, 4u);
}

// An identifier names its account: the user's login name in the "Unix User" domain; too small a
// buffer says what it needs, an account that does not exist is not mapped.
TEST_F(SecurityTest, AnIdentifierNamesItsAccount) {
  User user{};
  const PSID me = user_sid(user);
  const passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  wchar_t name[64], domain[64];
  DWORD name_size = 1, domain_size = 64;
  SID_NAME_USE use{};
  EXPECT_FALSE(LookupAccountSidW(nullptr, me, name, &name_size, domain, &domain_size, &use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(name_size, std::string(entry->pw_name).size() + 1);
  name_size = 64;
  ASSERT_TRUE(LookupAccountSidW(nullptr, me, name, &name_size, domain, &domain_size, &use));
  EXPECT_EQ(zwin::utf8(name), entry->pw_name);
  EXPECT_EQ(std::wstring(domain), L"Unix User");
  EXPECT_EQ(use, SidTypeUser);

  // An identifier of the same layout for a uid no account has.
  std::vector<BYTE> unknown(static_cast<const BYTE*>(me), static_cast<const BYTE*>(me) + 16);
  const DWORD nobody_known = 3999999;
  std::memcpy(unknown.data() + 12, &nobody_known, sizeof nobody_known);
  EXPECT_FALSE(EqualSid(unknown.data(), me));
  name_size = domain_size = 64;
  EXPECT_FALSE(LookupAccountSidW(nullptr, unknown.data(), name, &name_size, domain, &domain_size, &use));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NONE_MAPPED));
}

// A file made with a descriptor gets exactly the rights its list gives (whatever the umask), an
// existing file keeps its own, and a text that is not offered is refused.
TEST_F(SecurityTest, ANewFileGetsTheRightsOfItsDescriptor) {
  struct Case {
    const wchar_t* text;
    mode_t mode;
  } const cases[] = {
      {L"D:P(A;;FRFW;;;OW)", 0600},
      {L"D:P(A;;FA;;;OW)", 0700},
      {L"D:(A;;GR;;;CO)(A;;FR;;;WD)", 0444},
      {L"D:P(A;;FA;;;OW)(A;;FRFX;;;AU)", 0755},
      {L"D:P", 0},
  };
  const mode_t umask_before = ::umask(077);  // would take every other bit away from an ordinary file
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(zwin::utf8(c.text));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ULONG size = 0;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.text, SDDL_REVISION_1, &descriptor, &size));
    EXPECT_GT(size, 0u);
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const std::string name = "new" + std::to_string(n++);
    HANDLE file = CreateFileW(dir_.win(name).c_str(), GENERIC_READ, 0, &security, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(mode_of(name), c.mode);
    // Opened again with another descriptor: an existing file keeps its rights.
    ::chmod(dir_.unix(name).c_str(), 0640);
    file = CreateFileW(dir_.win(name).c_str(), GENERIC_READ, 0, &security, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(mode_of(name), 0640u);
    LocalFree(descriptor);
  }
  ::umask(umask_before);

  for (const wchar_t* refused : {L"O:OWD:(A;;FA;;;OW)", L"D:(D;;FA;;;WD)", L"D:(A;;FA;;;BA)", L"D:(A;OI;FA;;;OW)",
                                 L"D:(A;;KA;;;OW)", L"D:(A;;FA;;;OW", L"S:(A;;FA;;;OW)"}) {
    SCOPED_TRACE(zwin::utf8(refused));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(refused, SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P", 2, &descriptor, nullptr));
  int not_a_descriptor[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SECURITY_ATTRIBUTES wrong{sizeof(SECURITY_ATTRIBUTES), not_a_descriptor, FALSE};
  EXPECT_EQ(CreateFileW(dir_.win("wrong").c_str(), GENERIC_READ, 0, &wrong, OPEN_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
}

// The Restart Manager names the processes that hold a file open, by whatever name they opened it:
// this one while it holds a handle, a child that holds it, nobody once all have let go.
TEST_F(SecurityTest, TheProcessesThatHoldAFileAreNamed) {
  write_file(dir_.unix("held"), "held");
  ASSERT_EQ(::symlink(dir_.unix("held").c_str(), dir_.unix("alias").c_str()), 0);
  const auto holders = [&](const std::wstring& name) {
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1];
    EXPECT_EQ(RmStartSession(&session, 0, key), static_cast<DWORD>(ERROR_SUCCESS));
    LPCWSTR files[] = {name.c_str()};
    EXPECT_EQ(RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr), static_cast<DWORD>(ERROR_SUCCESS));
    UINT needed = 0, count = 0;
    DWORD reasons = 1;
    std::vector<RM_PROCESS_INFO> list;
    DWORD answer = RmGetList(session, &needed, &count, nullptr, &reasons);
    if (needed > 0) {
      EXPECT_EQ(answer, static_cast<DWORD>(ERROR_MORE_DATA));
      list.resize(needed);
      count = needed;
      answer = RmGetList(session, &needed, &count, list.data(), &reasons);
    }
    EXPECT_EQ(answer, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(reasons, 0u);
    EXPECT_EQ(RmEndSession(session), static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<std::pair<DWORD, std::string>> found;
    for (UINT i = 0; i < count; ++i) found.emplace_back(list[i].Process.dwProcessId, zwin::utf8(list[i].strAppName));
    return found;
  };
  EXPECT_TRUE(holders(dir_.win("alias")).empty()) << "nobody holds it yet";

  HANDLE file =
      CreateFileW(dir_.win("held").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::string self;
  std::ifstream("/proc/self/comm") >> self;
  EXPECT_EQ(holders(dir_.win("alias")), (std::vector<std::pair<DWORD, std::string>>{{GetCurrentProcessId(), self}}));
  CloseHandle(file);

  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    HANDLE held = CreateFileW(dir_.win("held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    char byte = held != INVALID_HANDLE_VALUE ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(done[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  const auto found = holders(dir_.win("held"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, static_cast<DWORD>(child));
  EXPECT_EQ(found[0].second, self) << "a fork runs the same program";
  (void)!::write(done[1], &byte, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(holders(dir_.win("held")).empty()) << "nobody once all have let go";
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

  DWORD session = 0;
  UINT needed = 0, count = 0;
  DWORD reasons = 0;
  EXPECT_EQ(RmGetList(12345, &needed, &count, nullptr, &reasons), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RmStartSession(&session, 1, nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
