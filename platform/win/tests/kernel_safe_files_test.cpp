// What a writer of temporary files relies on: a new file is never made through a link someone
// planted, opening never waits on a FIFO, a replaced file keeps its permission bits and a read-only
// one is not replaced, folders can be searched by pattern, a process can be asked whether it runs,
// and random bytes come from the system (or from a test's queue first).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "kernel_test_support.h"

namespace {

using zwin_test::KernelTest;
using zwin_test::read_file;
using zwin_test::write_file;

class SafeFileTest : public KernelTest {
 protected:
  HANDLE open(const std::string& name, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(dir_.win(name).c_str(), access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
  }
  static bool write(HANDLE h, const std::string& bytes) {
    DWORD n = 0;
    return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
  }
  mode_t mode_of(const std::string& name) const {
    struct stat st {};
    ::stat(dir_.unix(name).c_str(), &st);
    return st.st_mode & 07777;
  }
};

// A new file or an open that follows no link is refused at a planted name, whatever kind of link it
// is; the file the link names keeps every byte.
TEST_F(SafeFileTest, NoNewFileAndNoNoFollowOpenThroughAPlantedLink) {
  write_file(dir_.unix("victim"), "precious");
  struct Plant {
    const char* name;
    void (*make)(const std::string& victim, const std::string& at);
  } plants[] = {
      {"symbolic link",
       [](const std::string& v, const std::string& at) { ASSERT_EQ(::symlink(v.c_str(), at.c_str()), 0); }},
      {"hard link", [](const std::string& v, const std::string& at) { ASSERT_EQ(::link(v.c_str(), at.c_str()), 0); }},
      {"dangling link",
       [](const std::string& v, const std::string& at) { ASSERT_EQ(::symlink((v + "-gone").c_str(), at.c_str()), 0); }},
  };
  struct Open {
    const char* name;
    DWORD disposition;
    DWORD flags;
    DWORD error_for_symbolic;  // what a symbolic link gives (a hard link is the file itself)
  } opens[] = {
      {"CREATE_NEW", CREATE_NEW, FILE_ATTRIBUTE_NORMAL, ERROR_FILE_EXISTS},
      {"OPEN_ALWAYS without following", OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, ERROR_CANT_ACCESS_FILE},
  };
  int n = 0;
  for (const Plant& plant : plants) {
    for (const Open& o : opens) {
      SCOPED_TRACE(std::string(plant.name) + ", " + o.name);
      const std::string at = "planted" + std::to_string(n++);
      plant.make(dir_.unix("victim"), dir_.unix(at));
      HANDLE h = open(at, GENERIC_READ | GENERIC_WRITE, o.disposition, o.flags);
      const bool hard = std::string(plant.name) == "hard link";
      if (hard && o.disposition != CREATE_NEW) {
        // A hard link is a name of the file like any other: opened, and nothing written.
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
      } else {
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), hard ? static_cast<DWORD>(ERROR_FILE_EXISTS) : o.error_for_symbolic);
      }
      EXPECT_EQ(read_file(dir_.unix("victim")), "precious");
      EXPECT_FALSE(std::filesystem::exists(dir_.unix("victim-gone"))) << "nothing made through a dangling link";
    }
  }
}

// Opening a FIFO or a device never waits; GetFileType tells them from a file.
TEST_F(SafeFileTest, OpeningAFifoOrADeviceNeverWaits) {
  ASSERT_EQ(::mkfifo(dir_.unix("pipe").c_str(), 0600), 0);
  write_file(dir_.unix("file"), "x");

  HANDLE reading = open("pipe", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(reading, INVALID_HANDLE_VALUE) << "a FIFO without a writer opens at once";
  EXPECT_EQ(GetFileType(reading), static_cast<DWORD>(FILE_TYPE_PIPE));
  char byte = 0;
  DWORD got = 7;
  ReadFile(reading, &byte, 1, &got, nullptr);  // no writer: nothing to read, and no wait
  EXPECT_EQ(got, 0u);
  CloseHandle(reading);

  EXPECT_EQ(open("pipe", GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE) << "no reader: no writer either";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
  HANDLE always = open("pipe", GENERIC_READ, OPEN_ALWAYS);
  ASSERT_NE(always, INVALID_HANDLE_VALUE);
  CloseHandle(always);

  HANDLE file = open("file", GENERIC_READ, OPEN_EXISTING);
  EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
  CloseHandle(file);
  HANDLE device = CreateFileW(L"Z:\\dev\\null", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(device), static_cast<DWORD>(FILE_TYPE_CHAR));
  CloseHandle(device);
  EXPECT_EQ(GetFileType(device), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SafeFileTest, ADeleteOnCloseFileGoesWithItsHandle) {
  HANDLE h = open("spool", GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(write(h, "copy"));
  EXPECT_TRUE(std::filesystem::exists(dir_.unix("spool")));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(std::filesystem::exists(dir_.unix("spool")));

  // A file that took the name meanwhile is not this handle's and stays.
  h = open("spool", GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_EQ(::rename(dir_.unix("spool").c_str(), dir_.unix("moved").c_str()), 0);
  write_file(dir_.unix("spool"), "someone else's");
  CloseHandle(h);
  EXPECT_EQ(read_file(dir_.unix("spool")), "someone else's");
}

// ReplaceFileW keeps the permission bits of the file it replaces and refuses a read-only one, as
// MoveFileExW does; a refused replace changes neither file.
TEST_F(SafeFileTest, ReplaceKeepsPermissionBitsAndRefusesReadOnly) {
  struct Case {
    const char* name;
    mode_t target_mode;  // 0: no target
    BOOL replaced;
    DWORD error;
  } cases[] = {
      {"private file", 0600, TRUE, ERROR_SUCCESS},
      {"shared file", 0664, TRUE, ERROR_SUCCESS},
      {"read-only file", 0444, FALSE, ERROR_ACCESS_DENIED},
      {"read-only for all but the group", 0460, TRUE, ERROR_SUCCESS},
      {"no target", 0, FALSE, ERROR_FILE_NOT_FOUND},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = "target" + std::to_string(n), replacement = "new" + std::to_string(n++);
    if (c.target_mode) {
      write_file(dir_.unix(target), "old");
      ::chmod(dir_.unix(target).c_str(), c.target_mode);
    }
    write_file(dir_.unix(replacement), "new");
    ::chmod(dir_.unix(replacement).c_str(), 0644);
    EXPECT_EQ(ReplaceFileW(dir_.win(target).c_str(), dir_.win(replacement).c_str(), nullptr, REPLACEFILE_WRITE_THROUGH,
                           nullptr, nullptr),
              c.replaced);
    if (c.replaced) {
      EXPECT_EQ(read_file(dir_.unix(target)), "new");
      EXPECT_EQ(mode_of(target), c.target_mode);
      EXPECT_FALSE(std::filesystem::exists(dir_.unix(replacement)));
    } else {
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(read_file(dir_.unix(replacement)), "new");
      if (c.target_mode) {
        EXPECT_EQ(read_file(dir_.unix(target)), "old");
        EXPECT_EQ(mode_of(target), c.target_mode);
        EXPECT_FALSE(MoveFileExW(dir_.win(replacement).c_str(), dir_.win(target).c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "MoveFileExW refuses it too";
        EXPECT_EQ(read_file(dir_.unix(target)), "old");
      }
    }
  }
  write_file(dir_.unix("a"), "a");
  write_file(dir_.unix("b"), "b");
  EXPECT_FALSE(
      ReplaceFileW(dir_.win("a").c_str(), dir_.win("b").c_str(), dir_.win("backup").c_str(), 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "backups are not offered";
}

TEST_F(SafeFileTest, FileAttributes) {
  write_file(dir_.unix("plain"), "x");
  write_file(dir_.unix("locked"), "x");
  ::chmod(dir_.unix("locked").c_str(), 0444);
  std::filesystem::create_directory(dir_.unix("folder"));
  ::symlink(dir_.unix("locked").c_str(), dir_.unix("link").c_str());
  EXPECT_EQ(GetFileAttributesW(dir_.win("plain").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(dir_.win("locked").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(dir_.win("folder").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(dir_.win("link").c_str()),
            static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(dir_.win("missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(dir_.win("missing\\x").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

std::set<std::wstring> found(const std::wstring& pattern, DWORD* error = nullptr) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return names;
  }
  do {
    names.insert(data.cFileName);
  } while (FindNextFileW(find, &data));
  if (error) *error = GetLastError();
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find));
  return names;
}

TEST_F(SafeFileTest, FindFilesByPattern) {
  for (const char* name : {"a.px_", "a.px_.1f-00.tmp", "a.px_.2e-01.tmp", "b.tmp", "A.PX_"}) {
    write_file(dir_.unix(name), "");
  }
  std::filesystem::create_directory(dir_.unix("sub.tmp"));
  ::symlink("/nowhere", dir_.unix("a.px_.3d-02.tmp").c_str());
  const struct {
    const char* pattern;
    std::set<std::wstring> names;
  } cases[] = {
      {"*", {L"a.px_", L"a.px_.1f-00.tmp", L"a.px_.2e-01.tmp", L"a.px_.3d-02.tmp", L"b.tmp", L"A.PX_", L"sub.tmp"}},
      {"a.px_.*-*.tmp", {L"a.px_.1f-00.tmp", L"a.px_.2e-01.tmp", L"a.px_.3d-02.tmp"}},
      {"*.tmp", {L"a.px_.1f-00.tmp", L"a.px_.2e-01.tmp", L"a.px_.3d-02.tmp", L"b.tmp", L"sub.tmp"}},
      {"?.tmp", {L"b.tmp"}},
      {"a.px_", {L"a.px_"}},
      {"a.px_.?e-*", {L"a.px_.2e-01.tmp"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(found(dir_.win(c.pattern)), c.names) << c.pattern;
  }
  DWORD error = 0;
  EXPECT_TRUE(found(dir_.win("*.none"), &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(found(dir_.win("missing\\*"), &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(dir_.win("a.px_.3d-*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT)) << "the link, not followed";
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  FindClose(find);
}

TEST_F(SafeFileTest, AProcessIsAskedWhetherItRuns) {
  HANDLE self = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(self, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(CloseHandle(self));
  EXPECT_FALSE(CloseHandle(self));
  EXPECT_FALSE(GetExitCodeProcess(self, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(child)), nullptr)
      << "a process that ended and was waited for is gone";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0), nullptr);
}

TEST_F(SafeFileTest, RandomBytesComeFromTheQueueFirstThenFromTheSystem) {
  zwin::queue_random_bytes({1, 2, 3});
  unsigned char bytes[8] = {};
  ASSERT_EQ(BCryptGenRandom(nullptr, bytes, 2, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_SUCCESS);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 2);
  ASSERT_EQ(BCryptGenRandom(nullptr, bytes, 1, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_SUCCESS);
  EXPECT_EQ(bytes[0], 3);
  // From the system: 16 bytes twice, never the same.
  unsigned char a[16], b[16];
  ASSERT_EQ(BCryptGenRandom(nullptr, a, sizeof a, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_SUCCESS);
  ASSERT_EQ(BCryptGenRandom(nullptr, b, sizeof b, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_SUCCESS);
  EXPECT_NE(std::string(a, a + 16), std::string(b, b + 16));
  EXPECT_EQ(BCryptGenRandom(nullptr, a, 1, 0), STATUS_INVALID_HANDLE) << "only the system-preferred generator";
  EXPECT_EQ(BCryptGenRandom(nullptr, nullptr, 1, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_INVALID_PARAMETER);
  // The queue is a platform setting: a reset forgets it.
  zwin::queue_random_bytes({9});
  zwin::reset_platform_settings();
  bool all_nine = true;
  for (int i = 0; i < 4 && all_nine; ++i) {
    ASSERT_EQ(BCryptGenRandom(nullptr, a, 1, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_SUCCESS);
    all_nine = a[0] == 9;
  }
  EXPECT_FALSE(all_nine);
}

}  // namespace
