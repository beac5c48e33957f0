// Windows paths over the Linux file system, and the C runtime's path splitting and composing.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "kernel_test_support.h"

namespace {

using zwin_test::KernelTest;

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class PathTest : public KernelTest {};

TEST_F(PathTest, WindowsPathsToUnix) {
  ASSERT_TRUE(zwin::map_drive(L'c', "/tmp/zwin-root/./x/.."));
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  const std::string here = cwd;
  struct Case {
    std::wstring in;
    std::optional<std::string> out;
  } cases[] = {
      {L"Z:\\tmp\\a.txt", "/tmp/a.txt"},
      {L"z:/tmp//a/./b/../c", "/tmp/a/c"},
      {L"Z:\\..\\..", "/"},
      {L"Z:\\", "/"},
      {L"\\tmp\\x", "/tmp/x"},
      {L"C:\\Program Files\\Host\\drv\\", "/tmp/zwin-root/Program Files/Host/drv"},
      {L"c:\\", "/tmp/zwin-root"},
      {L"C:\\..\\escape", "/tmp/zwin-root/escape"},
      {L"C:file", "/tmp/zwin-root/file"},
      {L"\\\\?\\Z:\\tmp\\long", "/tmp/long"},
      {L"sub\\f.txt", (here == "/" ? "" : here) + "/sub/f.txt"},
      {L".", here},
      {L"D:\\x", std::nullopt},
      {L"\\\\server\\share\\x", std::nullopt},
      {L"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zwin::unix_path(c.in), c.out) << narrow(c.in);
  }
}

TEST_F(PathTest, UnixPathsToWindows) {
  ASSERT_TRUE(zwin::map_drive(L'C', "/tmp/zwin-root"));
  ASSERT_TRUE(zwin::map_drive(L'D', "/tmp/zwin-root/deeper"));
  ASSERT_TRUE(zwin::map_drive(L'E', "/"));
  struct Case {
    std::string in;
    std::wstring out;
  } cases[] = {
      {"/", L"Z:\\"},
      {"/tmp/a", L"Z:\\tmp\\a"},
      {"/tmp/zwin-root", L"C:\\"},
      {"/tmp/zwin-root/a/b", L"C:\\a\\b"},
      {"/tmp/zwin-root/deeper/f", L"D:\\f"},
      {"/tmp/zwin-rootx", L"Z:\\tmp\\zwin-rootx"},
      {"/tmp//zwin-root/./a/../b/", L"C:\\b"},
      {"/tmp/\xC3\xA9t\xC3\xA9", L"Z:\\tmp\\\u00E9t\u00E9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zwin::windows_path(c.in), c.out) << c.in;
  }
  EXPECT_EQ(zwin::unix_path(zwin::windows_path("/tmp/\xC3\xA9t\xC3\xA9")), "/tmp/\xC3\xA9t\xC3\xA9") << "round trip";
}

TEST_F(PathTest, DriveMapping) {
  EXPECT_FALSE(zwin::map_drive(L'Z', "/tmp")) << "Z: is always the root";
  EXPECT_FALSE(zwin::map_drive(L'1', "/tmp"));
  EXPECT_FALSE(zwin::map_drive(L'C', "relative/folder"));
  EXPECT_TRUE(zwin::map_drive(L'C', "/tmp"));
  EXPECT_EQ(zwin::unix_path(L"C:\\x"), "/tmp/x");
  zwin::unmap_drive(L'c');
  EXPECT_EQ(zwin::unix_path(L"C:\\x"), std::nullopt);
}

// _wsplitpath_s: the parts of a path, with the buffer sizes the plug-in uses.
TEST_F(PathTest, SplitPath) {
  struct Case {
    const wchar_t* path;
    const wchar_t* drive;
    const wchar_t* dir;
    const wchar_t* fname;
    const wchar_t* ext;
  } cases[] = {
      {L"C:\\Program Files\\Host\\plothost.exe", L"C:", L"\\Program Files\\Host\\", L"plothost", L".exe"},
      {L"Z:\\work\\plugins\\ZERNA_QZ46X86X_en18_64_14.vdi", L"Z:", L"\\work\\plugins\\",
       L"ZERNA_QZ46X86X_en18_64_14", L".vdi"},
      {L"plain", L"", L"", L"plain", L""},
      {L"dir/file.tar.gz", L"", L"dir/", L"file.tar", L".gz"},
      {L"C:", L"C:", L"", L"", L""},
      {L"C:\\", L"C:", L"\\", L"", L""},
      {L"\\a.b\\c", L"", L"\\a.b\\", L"c", L""},
      {L".hidden", L"", L"", L"", L".hidden"},
      {L"", L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    ASSERT_EQ(_wsplitpath_s(c.path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT), 0)
        << narrow(c.path);
    EXPECT_STREQ(drive, c.drive) << narrow(c.path);
    EXPECT_STREQ(dir, c.dir) << narrow(c.path);
    EXPECT_STREQ(fname, c.fname) << narrow(c.path);
    EXPECT_STREQ(ext, c.ext) << narrow(c.path);
  }
  wchar_t dir[_MAX_DIR];
  EXPECT_EQ(_wsplitpath_s(L"C:\\a\\b.c", nullptr, 0, dir, _MAX_DIR, nullptr, 0, nullptr, 0), 0) << "parts skipped";
  EXPECT_STREQ(dir, L"\\a\\");
}

TEST_F(PathTest, SplitPathErrorsEmptyEveryBuffer) {
  struct Case {
    const char* name;
    const wchar_t* path;
    size_t drive_size, dir_size, fname_size, ext_size;
    bool null_dir;
    errno_t expected;
  } cases[] = {
      {"null path", nullptr, 3, 8, 8, 8, false, EINVAL},
      {"buffer with size 0", L"C:\\a\\b.c", 3, 0, 8, 8, false, EINVAL},
      {"NULL buffer with a size", L"C:\\a\\b.c", 3, 8, 8, 8, true, EINVAL},
      {"drive does not fit", L"C:\\a\\b.c", 2, 8, 8, 8, false, ERANGE},
      {"folder does not fit", L"C:\\abc\\b.c", 3, 5, 8, 8, false, ERANGE},
      {"name does not fit", L"C:\\a\\bbbbbbbb.c", 3, 8, 8, 8, false, ERANGE},
      {"extension does not fit", L"C:\\a\\b.cccc", 3, 8, 8, 5, false, ERANGE},
  };
  for (const Case& c : cases) {
    wchar_t drive[8], dir[8], fname[8], ext[8];
    for (wchar_t* b : {drive, dir, fname, ext}) std::wcscpy(b, L"junk");
    EXPECT_EQ(_wsplitpath_s(c.path, drive, c.drive_size, c.null_dir ? nullptr : dir, c.dir_size, fname,
                            c.fname_size, ext, c.ext_size),
              c.expected)
        << c.name;
    EXPECT_STREQ(drive, L"") << c.name;
    EXPECT_STREQ(fname, L"") << c.name;
    EXPECT_STREQ(ext, L"") << c.name;
    if (!c.null_dir && c.dir_size > 0) {
      EXPECT_STREQ(dir, L"") << c.name;
    }
  }
}

TEST_F(PathTest, MakePath) {
  struct Case {
    const wchar_t *drive, *dir, *fname, *ext, *expected;
  } cases[] = {
      {L"C", L"\\dir", L"name", L"ext", L"C:\\dir\\name.ext"},
      {L"C:", L"\\dir\\", L"name", L".ext", L"C:\\dir\\name.ext"},
      {L"Z:", L"\\work\\plugins\\en", L"xRes", L"dll", L"Z:\\work\\plugins\\en\\xRes.dll"},
      {L"Z:", L"\\work\\plugins\\", L"xRes", L"dll", L"Z:\\work\\plugins\\xRes.dll"},
      {L"Z:", L"/a/", L"f", nullptr, L"Z:/a/f"},
      {nullptr, nullptr, L"name", L"", L"name"},
      {L"", L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    wchar_t out[64];
    EXPECT_EQ(_wmakepath_s(out, 64, c.drive, c.dir, c.fname, c.ext), 0) << narrow(c.expected);
    EXPECT_STREQ(out, c.expected);
  }
}

TEST_F(PathTest, MakePathChecksItsBuffer) {
  wchar_t out[16];
  EXPECT_EQ(_wmakepath_s(out, 12, L"C:", L"\\d", L"name", L"e"), 0) << "11 characters and the end mark";
  EXPECT_STREQ(out, L"C:\\d\\name.e");
  std::wcscpy(out, L"junk");
  EXPECT_EQ(_wmakepath_s(out, 11, L"C:", L"\\d", L"name", L"e"), ERANGE);
  EXPECT_STREQ(out, L"") << "cut results are not left behind";
  EXPECT_EQ(_wmakepath_s(nullptr, 11, L"C:", nullptr, L"n", nullptr), EINVAL);
  std::wcscpy(out, L"junk");
  EXPECT_EQ(_wmakepath_s(out, 0, L"C:", nullptr, L"n", nullptr), EINVAL);
  EXPECT_STREQ(out, L"junk") << "size 0: nothing written";
}

}  // namespace
