// Files: dispositions, share modes (within the process and between processes), reading, writing,
// positions, flushing, copying, moving, deleting, the temporary folder, _wfopen, and the fault rules
// that make chosen operations fail.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <cstdio>
#include <string>

#include "kernel_test_support.h"

namespace {

using zwin_test::KernelTest;
using zwin_test::read_file;
using zwin_test::write_file;

// Fixture of thin wrappers around CreateFileW, WriteFile and ReadFile; names given to them resolve
// inside the per-test folder through dir_.win, while results are checked through dir_.unix on the
// same folder.
class FileTest : public KernelTest {
 protected:
  // Opens with no security attributes, normal attributes and no template; on failure it returns
  // INVALID_HANDLE_VALUE and leaves the reason in GetLastError for the caller to check.
  HANDLE open(const std::string& name, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(dir_.win(name).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // Returns WriteFile's result unchanged; the count is copied out only when written is given, and
  // is copied even when the write fails, which FaultRules uses to check that a failed write
  // reports 0.
  static bool write(HANDLE h, const std::string& bytes, DWORD* written = nullptr) {
    DWORD n = 0;
    const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    if (written) *written = n;
    return ok;
  }
  // Shrinks the buffer to the count actually read, so a read at the end of the file yields "",
  // while a failed ReadFile yields the marker "<failed>" instead.
  static std::string read(HANDLE h, DWORD n) {
    std::string buf(n, '\0');
    DWORD got = 0;
    if (!ReadFile(h, buf.data(), n, &got, nullptr)) return "<failed>";
    buf.resize(got);
    return buf;
  }
};

// Each disposition is tried once against a missing file and once against one holding "old"; the
// table gives whether the handle opens, the last error expected afterwards and what the file then
// holds.
TEST_F(FileTest, Dispositions) {
  struct Case {
    const char* name;
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    std::string content_after;  // of the file; "<none>" when it does not exist
  } cases[] = {
      {"CREATE_NEW, missing", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {"CREATE_NEW, existing", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {"CREATE_ALWAYS, missing", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"CREATE_ALWAYS, existing", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {"OPEN_EXISTING, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<none>"},
      {"OPEN_EXISTING, existing", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {"OPEN_ALWAYS, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"OPEN_ALWAYS, existing", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {"TRUNCATE_EXISTING, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<none>"},
      {"TRUNCATE_EXISTING, existing", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  // Each case gets its own file, f0 to f9, so a file made or kept by one case cannot change the
  // starting state of the next.
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "f" + std::to_string(i++);
    if (c.exists) write_file(dir_.unix(name), "old");
    // A value no case expects, so a call that leaves the last error untouched cannot pass for an
    // expected ERROR_SUCCESS.
    SetLastError(12345);
    HANDLE h = open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    const bool present = std::filesystem::exists(dir_.unix(name));
    EXPECT_EQ(present ? read_file(dir_.unix(name)) : "<none>", c.content_after) << c.name;
  }
}

// Each case must fail with INVALID_HANDLE_VALUE and one specific error; opening a folder as a file
// gives ERROR_ACCESS_DENIED, and the unmapped drive gives ERROR_PATH_NOT_FOUND rather than a
// missing file.
TEST_F(FileTest, OpenFailures) {
  std::filesystem::create_directory(dir_.unix("folder"));
  struct Case {
    const char* name;
    std::wstring path;
    DWORD access;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {"missing folder", dir_.win("nofolder") + L"\\f", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"missing folder, open", dir_.win("nofolder") + L"\\f", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"a folder", dir_.win("folder"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"unmapped drive", L"Q:\\x", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"bad disposition", dir_.win("x"), GENERIC_READ, 9, ERROR_INVALID_PARAMETER},
      {"truncate without write", dir_.win("x"), GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Cleared so the expected error must come from this call.
    SetLastError(0);
    EXPECT_EQ(CreateFileW(c.path.c_str(), c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE)
        << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

// A second open succeeds only when the first handle's share mode allows the second's access and
// the second's share mode allows the first's access; case four fails because the first handle
// writes while the second shares only reading.
TEST_F(FileTest, ShareModesBetweenHandles) {
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  struct Case {
    const char* name;
    DWORD first_access, first_share, second_access, second_share;
    bool second_opens;
  } cases[] = {
      {"readers sharing reads", R, SR, R, SR, true},
      {"writer while first shares only reads", R, SR, W, SR | SW, false},
      {"reader of a writer that shares reads", W, SR, R, SR | SW, true},
      {"reader that does not share writing with a writer", W, SR | SW, R, SR, false},
      {"anything of a file shared with no one", W, 0, R, SR | SW, false},
      {"writers sharing everything", R | W, SR | SW, R | W, SR | SW, true},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "s" + std::to_string(i++);
    write_file(dir_.unix(name), "data");
    HANDLE first = open(name, c.first_access, c.first_share, OPEN_EXISTING);
    // Without a first handle the case would test nothing about sharing, so the whole test stops
    // here.
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << c.name;
    SetLastError(0);
    HANDLE second = open(name, c.second_access, c.second_share, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second_opens) << c.name;
    // A refused open must report ERROR_SHARING_VIOLATION, not some other failure.
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.name;
    } else {
      CloseHandle(second);
    }
    CloseHandle(first);
  }
  // A refused CREATE_ALWAYS must not have truncated the file.
  write_file(dir_.unix("kept"), "keep me");
  // The reader shares only reading, so a writer asking for CREATE_ALWAYS conflicts with it; the
  // refusal must come before any truncation.
  HANDLE reader = open("kept", R, SR, OPEN_EXISTING);
  EXPECT_EQ(open("kept", W, SR | SW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  EXPECT_EQ(read_file(dir_.unix("kept")), "keep me");
}

// One handle writes ten digits and moves about in them, checking GetFileSize, reads stopping at
// the end, each SetFilePointer origin and the refusal of a negative position.
TEST_F(FileTest, ReadWriteAndPositions) {
  HANDLE h = open("rw", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(write(h, "0123456789", &written));
  EXPECT_EQ(written, 10u);
  // Set nonzero so the check below proves GetFileSize writes the high part, which is 0 for a
  // ten-byte file.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);

  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
  EXPECT_EQ(read(h, 4), "0123");
  // The four-byte read left the position at 4, so moving 2 from the current position returns 6.
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 6u);
  EXPECT_EQ(read(h, 100), "6789") << "a read stops at the end";
  EXPECT_EQ(read(h, 100), "") << "at the end: success with 0 bytes";
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  EXPECT_EQ(read(h, 3), "789");

  SetLastError(0);
  // Ten bytes minus eleven is -1, a position before the start, which is refused.
  EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // Still 10, where the read of "789" ended.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u) << "a refused move leaves the position";

  // Positions beyond 32 bits need the high part.
  LONG pos_high = 1;
  // With the high part 1 the target is 2^32 + 5; the call returns the low part 5 and leaves the
  // high part at 1.
  EXPECT_EQ(SetFilePointer(h, 5, &pos_high, FILE_BEGIN), 5u);
  EXPECT_EQ(pos_high, 1);
  // ERROR_NEGATIVE_SEEK was set by the refused move, so this shows a successful move leaves
  // ERROR_SUCCESS as the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The position no longer fits in 32 bits, so a query without a high part is refused with
  // ERROR_INVALID_PARAMETER instead of returning a cut value.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetFileSize(h, nullptr), 10u) << "moving alone does not grow the file";
  EXPECT_TRUE(CloseHandle(h));
  // Closing with the position far past the end leaves the content exactly as written.
  EXPECT_EQ(read_file(dir_.unix("rw")), "0123456789");
}

// Both handles open the same file because each shares reading and writing, yet each keeps its own
// access: the read-only one cannot write and the write-only one cannot read.
TEST_F(FileTest, HandleChecks) {
  write_file(dir_.unix("ro"), "abc");
  HANDLE ro = open("ro", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  HANDLE wo = open("ro", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(ro, INVALID_HANDLE_VALUE);
  ASSERT_NE(wo, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_FALSE(write(ro, "x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(read(wo, 1), "<failed>");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  OVERLAPPED ov = {};
  char c;
  // An OVERLAPPED structure with a null count is refused outright with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(ReadFile(ro, &c, 1, nullptr, &ov)) << "no overlapped I/O";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(CloseHandle(ro));
  EXPECT_TRUE(CloseHandle(wo));

  // ro is closed from here, so every call on it, a second CloseHandle included, must fail as on an
  // unknown handle.
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(ro)) << "closed twice";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(read(ro, 1), "<failed>");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetFileSize(ro, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(SetFilePointer(INVALID_HANDLE_VALUE, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The source is 200003 bytes, 200000 'x' then "end", so the comparisons also cover the bytes at
// the tail.
TEST_F(FileTest, CopyFile) {
  write_file(dir_.unix("src"), std::string(200000, 'x') + "end");
  EXPECT_TRUE(CopyFileW(dir_.win("src").c_str(), dir_.win("dst").c_str(), TRUE));
  EXPECT_EQ(read_file(dir_.unix("dst")), read_file(dir_.unix("src")));

  write_file(dir_.unix("dst"), "older");
  SetLastError(0);
  // With TRUE as the last argument an existing target is left as it was and the copy reports
  // ERROR_FILE_EXISTS.
  EXPECT_FALSE(CopyFileW(dir_.win("src").c_str(), dir_.win("dst").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(read_file(dir_.unix("dst")), "older");
  EXPECT_TRUE(CopyFileW(dir_.win("src").c_str(), dir_.win("dst").c_str(), FALSE)) << "replaces";
  EXPECT_EQ(read_file(dir_.unix("dst")), read_file(dir_.unix("src")));

  EXPECT_FALSE(CopyFileW(dir_.win("missing").c_str(), dir_.win("dst2").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(std::filesystem::exists(dir_.unix("dst2")));

  // Copying a file onto itself is refused with ERROR_SHARING_VIOLATION, and the size check shows
  // the source was not truncated on the way.
  EXPECT_FALSE(CopyFileW(dir_.win("src").c_str(), dir_.win("src").c_str(), FALSE)) << "onto itself";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(read_file(dir_.unix("src")).size(), 200003u) << "the source is intact";
}

// Two fault rules make CopyFileW fail part way, once by a failing write and once by a short one;
// both times it reports ERROR_DISK_FULL and leaves no target behind.
TEST_F(FileTest, FailedCopyLeavesNoTarget) {
  write_file(dir_.unix("src"), std::string(200000, 'x'));
  // The rule fails the second write to a file whose path ends in \target; the copy's first write
  // has already gone through, yet the partly written target must be gone afterwards.
  zwin::fault::arm({zwin::fault::Op::write, 2, L"\\target", 0, -1});
  SetLastError(0);
  EXPECT_FALSE(CopyFileW(dir_.win("src").c_str(), dir_.win("target").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_FALSE(std::filesystem::exists(dir_.unix("target")));

  // The first write to target stores only 10 bytes while reporting success; CopyFileW must notice
  // the shortfall itself and still fail.
  zwin::fault::arm({zwin::fault::Op::write, 1, L"\\target", 0, 10});
  EXPECT_FALSE(CopyFileW(dir_.win("src").c_str(), dir_.win("target").c_str(), FALSE)) << "a short write fails it";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_FALSE(std::filesystem::exists(dir_.unix("target")));
}

// A write past the process's file size limit (its signal ignored) is ERROR_FILE_TOO_LARGE, and the
// bytes within the limit are written; it is told apart from a full disk. In a child process, whose
// limit cannot stay behind.
TEST_F(FileTest, AWritePastTheFileSizeLimitIsTooLarge) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both 4096 bytes; with SIGXFSZ ignored, writing past the limit
    // returns an error instead of ending the process.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    HANDLE file = CreateFileW(dir_.win("limited").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    // 5000 bytes is 904 past the limit, so the first 4096 are expected to be stored before the
    // write fails.
    const std::string bytes(5000, 'x');
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Read at once, before CloseHandle can change the last error.
    const DWORD error = GetLastError();
    CloseHandle(file);
    ::_exit(!wrote && error == ERROR_FILE_TOO_LARGE && written == 4096 ? 0 : 1);
  }
  // The child exits 0 only when the write failed with ERROR_FILE_TOO_LARGE after exactly 4096
  // bytes; any other result gives 1.
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Checked from the parent, where the child's limit does not apply.
  EXPECT_EQ(read_file(dir_.unix("limited")).size(), 4096u);
}

// DeleteFileW must tell a missing file, a missing folder and a folder apart by their errors, and
// must refuse a file held open unless the holder shares deletion.
TEST_F(FileTest, DeleteFile) {
  write_file(dir_.unix("gone"), "x");
  EXPECT_TRUE(DeleteFileW(dir_.win("gone").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir_.unix("gone")));
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(dir_.win("gone").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW((dir_.win("nofolder") + L"\\x").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  std::filesystem::create_directory(dir_.unix("folder"));
  EXPECT_FALSE(DeleteFileW(dir_.win("folder").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  write_file(dir_.unix("busy"), "x");
  HANDLE h = open("busy", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(DeleteFileW(dir_.win("busy").c_str())) << "open without FILE_SHARE_DELETE";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  h = open("busy", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  // Succeeds while h is still open, because that handle shares deletion.
  EXPECT_TRUE(DeleteFileW(dir_.win("busy").c_str()));
  CloseHandle(h);
}

// GetTempPathW follows TMPDIR, giving its Windows form with a trailing backslash, and returns the
// length without the end mark when it fits.
TEST_F(FileTest, TempPath) {
  // Copied into saved because the pointer from getenv may be overwritten by the setenv below.
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", dir_.unix().c_str(), 1);
  const std::wstring expected = dir_.win() + L"\\";
  wchar_t buf[1024];
  EXPECT_EQ(GetTempPathW(1024, buf), expected.size());
  EXPECT_EQ(std::wstring(buf), expected);
  wchar_t small[4] = L"abc";
  EXPECT_EQ(GetTempPathW(4, small), expected.size() + 1) << "the size needed, with the end mark";
  EXPECT_STREQ(small, L"abc") << "a small buffer is left alone";
  // A buffer of exactly the path's length has no room for the end mark, so it is too small as well
  // and the needed size, one more, comes back.
  EXPECT_EQ(GetTempPathW(static_cast<DWORD>(expected.size()), buf), expected.size() + 1);

  unsetenv("TMPDIR");
  // With TMPDIR unset the path falls back to Z:\tmp\, seven characters.
  EXPECT_EQ(GetTempPathW(1024, buf), 7u);
  EXPECT_STREQ(buf, L"Z:\\tmp\\");
  // Restored only when it was set before; otherwise it stays unset as above.
  if (old) setenv("TMPDIR", saved.c_str(), 1);
}

// The file is written with CR LF; read in "r" mode it must still give back all six bytes.
TEST_F(FileTest, WfopenForText) {
  write_file(dir_.unix("desc.DRC"), "line\r\n");
  FILE* f = _wfopen(dir_.win("desc.DRC").c_str(), L"r");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  // fread asks for 16 but the file has six: "line", CR and LF.
  EXPECT_EQ(std::fread(buf, 1, sizeof(buf), f), 6u) << "no CR LF translation";
  std::fclose(f);

  f = _wfopen(dir_.win("new.txt").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  std::fputs("made", f);
  std::fclose(f);
  EXPECT_EQ(read_file(dir_.unix("new.txt")), "made");

  std::filesystem::create_directory(dir_.unix("folder"));
  // Each bad path or mode must return null and set errno; an unmapped drive gives ENOENT and a
  // folder EACCES.
  struct Case {
    const char* name;
    std::wstring path;
    const wchar_t* mode;
    int error;
  } cases[] = {
      {"missing file", dir_.win("missing.DRC"), L"r", ENOENT},
      {"a folder", dir_.win("folder"), L"r", EACCES},
      {"bad mode", dir_.win("desc.DRC"), L"q", EINVAL},
      {"bad mode letter", dir_.win("desc.DRC"), L"rz", EINVAL},
      {"unmapped drive", L"Q:\\x.DRC", L"r", ENOENT},
  };
  for (const Case& c : cases) {
    // Cleared so a stale errno cannot match.
    errno = 0;
    EXPECT_EQ(_wfopen(c.path.c_str(), c.mode), nullptr) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
}

// Arms fault rules by hand and checks each kind: failing and short writes, failing and short reads
// and opens refused by path ending; fired counts the rules that have gone off until reset clears
// it.
TEST_F(FileTest, FaultRules) {
  using zwin::fault::Op;
  // The second write to any file fails; the first is untouched.
  zwin::fault::arm({Op::write, 2, L"", 0, -1});
  HANDLE h = open("f", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(write(h, "one"));
  DWORD written = 99;
  SetLastError(0);
  // The second write since arming, so it fails with ERROR_DISK_FULL and reports 0 bytes although
  // written started at 99.
  EXPECT_FALSE(write(h, "two", &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 0u);
  // The rule has gone off, so "three" is stored and the file holds "onethree".
  EXPECT_TRUE(write(h, "three")) << "each rule fires once";
  EXPECT_EQ(zwin::fault::fired(), 1);

  // A short write reports success with fewer bytes, and only those reach the file.
  zwin::fault::arm({Op::write, 1, L"", 0, 2});
  // Only "fo" of "four" is stored, leaving "onethreefo", ten bytes.
  EXPECT_TRUE(write(h, "four", &written));
  EXPECT_EQ(written, 2u);
  // A failing read with an error of the test's choice, then a short read.
  zwin::fault::arm({Op::read, 1, L"", ERROR_SHARING_VIOLATION, -1});
  // Armed together with the rule above: the first read after this fails, the second stops after
  // three bytes.
  zwin::fault::arm({Op::read, 2, L"", 0, 3});
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  // Fails at position 0, and the position stays there for the next read.
  EXPECT_EQ(read(h, 100), "<failed>");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // The short read returns the first three bytes, "one".
  EXPECT_EQ(read(h, 100), "one");
  // No rule is left, so the remaining seven bytes, "threefo", come back.
  EXPECT_EQ(read(h, 100), "threefo");
  CloseHandle(h);

  // Open faults, for one file only.
  zwin::fault::arm({Op::open, 1, L"\\chosen", 0, -1});
  // The path ending \chosen does not match other, so this open succeeds and the rule stays armed.
  HANDLE other = open("other", GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_NE(other, INVALID_HANDLE_VALUE) << "another file does not match";
  CloseHandle(other);
  SetLastError(0);
  // The refused open creates nothing, so no file named chosen exists afterwards.
  EXPECT_EQ(open("chosen", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(std::filesystem::exists(dir_.unix("chosen")));
  // An empty path ending matches any file, so the _wfopen below is refused and reports EACCES in
  // errno.
  zwin::fault::arm({Op::open, 1, L"", 0, -1});
  errno = 0;
  EXPECT_EQ(_wfopen(dir_.win("other").c_str(), L"r"), nullptr) << "_wfopen opens through the same rules";
  EXPECT_EQ(errno, EACCES);
  // Six rules have gone off: the failing and short writes, the failing and short reads, the
  // refused open of chosen and the refused _wfopen.
  EXPECT_EQ(zwin::fault::fired(), 6);

  // Armed and reset at once, so the open below must not be refused and fired starts again from 0.
  zwin::fault::arm({Op::open, 1, L"", 0, -1});
  zwin::fault::reset();
  EXPECT_EQ(zwin::fault::fired(), 0);
  h = open("other", GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << "reset disarms";
  CloseHandle(h);
}

// A writer and a reader share the file; flushing needs write access, and flush rules count
// matching flushes only from when they are armed.
TEST_F(FileTest, FlushFileBuffers) {
  HANDLE w = open("flushed", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  HANDLE r = open("flushed", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(write(w, "data"));
  EXPECT_TRUE(FlushFileBuffers(w));
  SetLastError(0);
  EXPECT_FALSE(FlushFileBuffers(r)) << "not open for writing";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // This rule names a file that is never flushed, so it never goes off, which the fired count of 2
  // below confirms.
  zwin::fault::arm({zwin::fault::Op::flush, 1, L"\\other"});
  zwin::fault::arm({zwin::fault::Op::flush, 2, L"\\flushed", ERROR_DISK_FULL});
  // The earlier flush came before the rules were armed, so this is the first matching flush and
  // succeeds.
  EXPECT_TRUE(FlushFileBuffers(w)) << "the first flush of the file is not the second";
  EXPECT_FALSE(FlushFileBuffers(w));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  // Matches any file and goes off on this next flush of w.
  zwin::fault::arm({zwin::fault::Op::flush, 1, L""});
  EXPECT_FALSE(FlushFileBuffers(w));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT)) << "the flush rule's own error";
  EXPECT_EQ(zwin::fault::fired(), 2);
  CloseHandle(r);
  CloseHandle(w);
  // w is closed, so this is an invalid handle, and the file still holds "data".
  EXPECT_FALSE(FlushFileBuffers(w));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(read_file(dir_.unix("flushed")), "data");
}

// Each case starts from a fresh from holding "new" and, when asked, a to holding "old"; either may
// be held open during the move, and a fault rule may be armed.
TEST_F(FileTest, MoveFileEx) {
  constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  std::filesystem::create_directory(dir_.unix("folder"));
  struct Case {
    const char* name;
    bool target_exists;
    DWORD flags;
    // ~0u leaves that file unheld; any other value opens it for reading with that share mode for
    // the length of the move.
    DWORD hold_source_share, hold_target_share;  // ~0u: not held open
    std::optional<zwin::fault::Rule> rule;
    std::string to;  // the new name
    DWORD error;     // ERROR_SUCCESS: moved
  } cases[] = {
      {"new name", false, MOVEFILE_WRITE_THROUGH, ~0u, ~0u, std::nullopt, "to", ERROR_SUCCESS},
      {"replaces", true, kReplace, ~0u, ~0u, std::nullopt, "to", ERROR_SUCCESS},
      {"no replace asked", true, MOVEFILE_WRITE_THROUGH, ~0u, ~0u, std::nullopt, "to", ERROR_ALREADY_EXISTS},
      {"onto a folder", false, kReplace, ~0u, ~0u, std::nullopt, "folder", ERROR_ACCESS_DENIED},
      {"into a missing folder", false, kReplace, ~0u, ~0u, std::nullopt, "nofolder\\to", ERROR_PATH_NOT_FOUND},
      {"source open without sharing delete", true, kReplace, FILE_SHARE_READ, ~0u, std::nullopt, "to",
       ERROR_SHARING_VIOLATION},
      {"source open sharing delete", true, kReplace, FILE_SHARE_READ | FILE_SHARE_DELETE, ~0u, std::nullopt, "to",
       ERROR_SUCCESS},
      {"target open without sharing delete", true, kReplace, ~0u, FILE_SHARE_READ, std::nullopt, "to",
       ERROR_ACCESS_DENIED},
      {"replace rule on the new name", true, kReplace, ~0u, ~0u,
       zwin::fault::Rule{zwin::fault::Op::replace, 1, L"\\to"}, "to", ERROR_ACCESS_DENIED},
      {"replace rule on the old name, own error", true, kReplace, ~0u, ~0u,
       zwin::fault::Rule{zwin::fault::Op::replace, 1, L"\\from", ERROR_DISK_FULL}, "to", ERROR_DISK_FULL},
      {"delayed moves are not offered", true, kReplace | 0x4, ~0u, ~0u, std::nullopt, "to", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset first so a rule left from the previous case, fired or not, cannot affect this one.
    zwin::fault::reset();
    // Removes the to left by the previous case, so target_exists alone decides whether one is
    // there.
    std::filesystem::remove(dir_.unix("to"));
    write_file(dir_.unix("from"), "new");
    if (c.target_exists) write_file(dir_.unix("to"), "old");
    HANDLE source = c.hold_source_share == ~0u ? INVALID_HANDLE_VALUE
                                               : open("from", GENERIC_READ, c.hold_source_share, OPEN_EXISTING);
    HANDLE target = c.hold_target_share == ~0u ? INVALID_HANDLE_VALUE
                                               : open("to", GENERIC_READ, c.hold_target_share, OPEN_EXISTING);
    if (c.rule) zwin::fault::arm(*c.rule);
    SetLastError(0);
    // MoveFileExW must return TRUE exactly when the case expects ERROR_SUCCESS; the last error is
    // checked only for failing cases.
    EXPECT_EQ(MoveFileExW(dir_.win("from").c_str(), dir_.win(c.to).c_str(), c.flags), c.error == ERROR_SUCCESS);
    if (c.error != ERROR_SUCCESS) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    // Closed before the contents are checked below.
    if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
    if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    // The folder and missing-folder cases aim at another name, so the checks on to do not apply.
    if (c.to != "to") continue;
    const bool moved = c.error == ERROR_SUCCESS;
    // A refused move leaves both files in place; each refusing case with to as its new name has a
    // target holding "old".
    EXPECT_EQ(read_file(dir_.unix("to")), moved ? "new" : c.target_exists ? "old" : "");
    EXPECT_EQ(std::filesystem::exists(dir_.unix("from")), !moved);
  }
  SetLastError(0);
  // from is still present after the last case, so missing stands for a source that does not exist.
  EXPECT_FALSE(MoveFileExW(dir_.win("missing").c_str(), dir_.win("to").c_str(), kReplace));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(MoveFileExW(dir_.win("to").c_str(), nullptr, 0)) << "deleting through a move is not offered";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // to still holds "old" because the last case's move was refused; moving it onto its own name
  // succeeds and changes nothing.
  EXPECT_TRUE(MoveFileExW(dir_.win("to").c_str(), dir_.win("to").c_str(), 0)) << "onto itself";
  EXPECT_EQ(read_file(dir_.unix("to")), "old");
}

// Streams from _wfopen read and write through the same fault rules as handles: a failing read ends
// fgets with the error flag set, and failing or short writes make fclose report failure.
TEST_F(FileTest, StreamReadsAndWritesGoThroughTheFaultRules) {
  using zwin::fault::Op;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  write_file(dir_.unix("desc.DRC"), text);

  // A read error part way: the stream reports it; what was read before stays good.
  zwin::fault::arm({Op::read, 2, L"desc.DRC", ERROR_READ_FAULT});
  // The rule fails the second read of desc.DRC, so the lines gathered before it must be a
  // non-empty, strictly shorter prefix of the text.
  FILE* f = _wfopen(dir_.win("desc.DRC").c_str(), L"r");
  ASSERT_NE(f, nullptr);
  std::string got;
  char line[64];
  while (std::fgets(line, sizeof line, f)) got += line;
  EXPECT_TRUE(std::ferror(f));
  EXPECT_FALSE(got.empty());
  EXPECT_LT(got.size(), text.size());
  EXPECT_EQ(text.compare(0, got.size(), got), 0);
  std::fclose(f);
  // Only the one read rule went off.
  EXPECT_EQ(zwin::fault::fired(), 1);

  // Without a rule: the whole text, and positions work.
  f = _wfopen(dir_.win("desc.DRC").c_str(), L"rb");
  ASSERT_NE(f, nullptr);
  got.clear();
  while (std::fgets(line, sizeof line, f)) got += line;
  EXPECT_EQ(got, text);
  EXPECT_EQ(std::fseek(f, 5, SEEK_SET), 0);
  EXPECT_EQ(std::ftell(f), 5);
  EXPECT_EQ(std::fgetc(f), '0');
  std::fclose(f);

  // A write that fails, and a short one: the stream fails, fclose says so.
  for (const zwin::fault::Rule& rule : {zwin::fault::Rule{Op::write, 1, L"out.txt"},
                                        zwin::fault::Rule{Op::write, 1, L"out.txt", 0, 3}}) {
    // Each rule matches the first write to out.txt; "w" truncates each time, so after the short
    // write the file holds just "sev", the first three bytes of "several bytes".
    zwin::fault::arm(rule);
    f = _wfopen(dir_.win("out.txt").c_str(), L"w");
    ASSERT_NE(f, nullptr);
    std::fputs("several bytes", f);
    EXPECT_NE(std::fclose(f), 0);
  }
  // Appending "end" with no rule armed gives "sevend".
  f = _wfopen(dir_.win("out.txt").c_str(), L"a");
  ASSERT_NE(f, nullptr);
  std::fputs("end", f);
  EXPECT_EQ(std::fclose(f), 0);
  EXPECT_EQ(read_file(dir_.unix("out.txt")), "sevend") << "the short write stored three bytes";
}

// The child opens the file once the parent holds it; its exit status tells how that went.
class ShareBetweenProcessesTest : public FileTest {
 protected:
  // These values are the child's exit codes, so run can hand back WEXITSTATUS and compare it with
  // them directly.
  enum Outcome { kOpened = 0, kSharingViolation = 1, kOtherError = 2 };

  // Runs `child_open` in a child process after `parent_hold` ran in this one (after the fork, so the
  // child inherits none of the parent's handles).
  static int run(const std::function<void()>& parent_hold, const std::function<Outcome()>& child_open,
                 const std::function<void()>& parent_release) {
    // The pipe is the go signal: the child blocks on reading one byte until the parent has run
    // parent_hold.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      char go;
      ::close(ready[1]);
      // If the read fails or the parent closes the pipe without writing, the child never tries to
      // open and reports kOtherError.
      const Outcome outcome = ::read(ready[0], &go, 1) == 1 ? child_open() : kOtherError;
      ::_exit(outcome);
    }
    ::close(ready[0]);
    parent_hold();
    const char go = 'g';
    // sent records whether the go byte reached the pipe; without it the result is -1 even if the
    // child exited normally.
    const bool sent = ::write(ready[1], &go, 1) == 1;
    ::close(ready[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Runs only after the child has exited, so the parent's hold lasts through the child's whole
    // attempt.
    parent_release();
    // -1, also returned when the pipe cannot be made or the child did not exit normally, equals no
    // Outcome, so any comparison with an expected outcome fails.
    return sent && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Repeats the share-mode table across two processes, plus cases where the parent holds a stream
// from _wfopen "r" instead of a handle.
TEST_F(ShareBetweenProcessesTest, ShareModesHoldBetweenProcesses) {
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  struct Case {
    const char* name;
    DWORD parent_access, parent_share;  // parent_access 0: _wfopen "r" instead of CreateFileW
    DWORD child_access, child_share, child_disposition;
    Outcome expected;
  } cases[] = {
      {"writer while the parent shares only reads", R, SR, W, SR | SW, OPEN_EXISTING, kSharingViolation},
      {"truncating writer while the parent shares only reads", R, SR, W, SR | SW, CREATE_ALWAYS, kSharingViolation},
      {"reader while the parent shares reads", R, SR, R, SR, OPEN_EXISTING, kOpened},
      {"reader that refuses to share the parent's writing", W, SR | SW, R, SR, OPEN_EXISTING, kSharingViolation},
      {"anything while the parent shares nothing", W, 0, R, SR | SW, OPEN_EXISTING, kSharingViolation},
      {"writer while the parent shares writing", R | W, SR | SW, R | W, SR | SW, OPEN_EXISTING, kOpened},
      {"refusing to share reading with the parent's stream", 0, 0, W, SW, OPEN_EXISTING, kSharingViolation},
      {"writer beside the parent's stream", 0, 0, W, SR | SW, OPEN_EXISTING, kOpened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir_.unix("shared"), "parent's data");
    HANDLE held = INVALID_HANDLE_VALUE;
    FILE* stream = nullptr;
    const int outcome = run(
        [&] {
          // parent_access 0 chooses the stream; the cases expect it to refuse a child that shares
          // only writing and to admit a writer sharing reading and writing.
          if (c.parent_access == 0) stream = _wfopen(dir_.win("shared").c_str(), L"r");
          else held = open("shared", c.parent_access, c.parent_share, OPEN_EXISTING);
        },
        [&] {
          HANDLE h = open("shared", c.child_access, c.child_share, c.child_disposition);
          if (h != INVALID_HANDLE_VALUE) return kOpened;
          // Any failure other than a sharing violation maps to kOtherError, which no case expects.
          return GetLastError() == ERROR_SHARING_VIOLATION ? kSharingViolation : kOtherError;
        },
        [&] {
          if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
          if (stream) std::fclose(stream);
        });
    // A parent that failed to open would leave nothing to conflict with, so this checks the hold
    // really happened.
    EXPECT_TRUE(held != INVALID_HANDLE_VALUE || stream) << "the parent holds the file";
    EXPECT_EQ(outcome, c.expected);
    // For the CREATE_ALWAYS case this shows the refused open truncated nothing.
    if (c.expected == kSharingViolation) {
      EXPECT_EQ(read_file(dir_.unix("shared")), "parent's data");
    }
  }

  // Once the parent has closed it, the child may have the file; a refused _wfopen truncates nothing.
  write_file(dir_.unix("shared"), "parent's data");
  // With nothing held, the child may even open with CREATE_ALWAYS and share nothing.
  EXPECT_EQ(
      run([] {}, [&] { return open("shared", W, 0, CREATE_ALWAYS) != INVALID_HANDLE_VALUE ? kOpened : kOtherError; },
          [] {}),
      kOpened);
  HANDLE held = INVALID_HANDLE_VALUE;
  // Rewritten because the child's CREATE_ALWAYS above emptied the file.
  write_file(dir_.unix("shared"), "parent's data");
  EXPECT_EQ(run([&] { held = open("shared", R, SR, OPEN_EXISTING); },
                [&] {
                  errno = 0;
                  FILE* f = _wfopen(dir_.win("shared").c_str(), L"w");
                  // A _wfopen refusal shows only in errno, so EACCES stands for the sharing
                  // conflict here.
                  return f ? kOpened : errno == EACCES ? kSharingViolation : kOtherError;
                },
                [&] { CloseHandle(held); }),
            kSharingViolation);
  // The parent's reader shares only reading, so the child's "w" open is refused before it can
  // truncate.
  EXPECT_EQ(read_file(dir_.unix("shared")), "parent's data");
}

}  // namespace
