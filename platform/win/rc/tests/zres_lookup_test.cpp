// Resource lookup through module handles: LoadStringW, FindResourceW, find_dialog and find_bitmap
// on in-memory modules, a loaded module and the executable; version information from module files.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/kernel.h"
#include "win/resources.h"
#include "win/styles.h"
#include "win/zres.h"
#include <zerna_test/temp_folder.h>

namespace {

namespace fs = std::filesystem;

// Converts a unix path, such as the module paths the build supplies, into the wide Windows path
// that the module and version calls take.
std::wstring win_path(const std::string& unix) { return zwin::windows_path(unix); }

// A module handle that owns an in-memory module.
class MemoryModule {
 public:
  // Takes over the handle; a null handle is accepted, and the destructor then skips it.
  explicit MemoryModule(HINSTANCE h) : h_(h) {}
  // Unregistering in the destructor frees the module even when an ASSERT ends the test early.
  ~MemoryModule() {
    if (h_) zres::unregister_memory_module(h_);
  }
  // Copying is deleted so that two owners never unregister one handle; a second unregistration is
  // refused, as the TemplatesOutliveTheirModule test shows.
  MemoryModule(const MemoryModule&) = delete;
  MemoryModule& operator=(const MemoryModule&) = delete;
  HINSTANCE get() const { return h_; }

 private:
  HINSTANCE h_;
};

// Builds an in-memory module from resource script text. On failure it records a non-fatal failure
// that carries the parser's message and returns null, which MemoryModule accepts.
HINSTANCE from_script(const std::string& script) {
  std::string error;
  HINSTANCE h = zres::register_memory_module_from_script(script, &error);
  EXPECT_NE(h, nullptr) << error;
  return h;
}

// ---- LoadStringW --------------------------------------------------------------------------------

struct LoadCase {
  const char* name;
  UINT id;
  // Size in wide characters passed to LoadStringW, counting the slot for the terminator.
  int buffer_max;
  // Expected return value: the number of characters copied, not counting the terminator.
  int result;
  const wchar_t* text;  // what the buffer holds afterwards
};

TEST(LoadStringW, CopiesCutsAndReportsMissing) {
  // String 101 is present but empty, so the cases can compare an empty string with an absent one;
  // both return 0.
  MemoryModule m(from_script("STRINGTABLE BEGIN 100 \"INTERNAL ERROR\" 101 \"\" END\n"));
  // The text has 14 characters and needs 15 slots. With 14 slots the copy stops at 13 characters
  // plus the terminator, and with 5 slots at 4. One slot holds only the terminator.
  const LoadCase cases[] = {
      {"fits", 100, 4096, 14, L"INTERNAL ERROR"},
      {"exact_fit", 100, 15, 14, L"INTERNAL ERROR"},
      {"cut_by_one", 100, 14, 13, L"INTERNAL ERRO"},
      {"cut_short", 100, 5, 4, L"INTE"},
      {"room_for_terminator_only", 100, 1, 0, L""},
      {"empty_string", 101, 16, 0, L""},
      {"absent", 102, 16, 0, L""},
  };
  for (const auto& c : cases) {
    // 4097 slots keep buffer[c.buffer_max] in range for the largest size, 4096.
    wchar_t buffer[4097];
    // The '#' fill is a sentinel, so any write at or past buffer_max shows up in the check below.
    std::wmemset(buffer, L'#', 4097);
    const int n = LoadStringW(m.get(), c.id, buffer, c.buffer_max);
    EXPECT_EQ(n, c.result) << c.name;
    EXPECT_EQ(std::wstring(buffer), c.text) << c.name;
    EXPECT_EQ(buffer[c.buffer_max], L'#') << c.name << ": nothing written past the buffer";
  }
  // The error is cleared first so that the check below sees the value set by this call and not one
  // left by an earlier step.
  SetLastError(0);
  wchar_t buffer[8];
  EXPECT_EQ(LoadStringW(m.get(), 102, buffer, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// With size 0 the buffer argument is treated as a place to store a pointer. LoadStringW writes the
// address of the resource text there and returns its length.
TEST(LoadStringW, ZeroSizeGivesReadOnlyPointer) {
  MemoryModule m(from_script("STRINGTABLE BEGIN 2 \" - by %s\" END\n"));
  const wchar_t* text = nullptr;
  EXPECT_EQ(LoadStringW(m.get(), 2, reinterpret_cast<LPWSTR>(&text), 0), 8);
  ASSERT_NE(text, nullptr);
  // The string is built from exactly 8 characters because the test measures the returned text by
  // its length, not by a terminator.
  EXPECT_EQ(std::wstring(text, 8), L" - by %s");
  const wchar_t* again = nullptr;
  LoadStringW(m.get(), 2, reinterpret_cast<LPWSTR>(&again), 0);
  EXPECT_EQ(again, text) << "the pointer points into the module's resources, not into a copy";
}

TEST(LoadStringW, BadArgumentsAndUnknownModules) {
  MemoryModule m(from_script("STRINGTABLE BEGIN 1 \"x\" END\n"));
  EXPECT_EQ(LoadStringW(m.get(), 1, nullptr, 10), 0);
  wchar_t buffer[4] = L"abc";
  EXPECT_EQ(LoadStringW(m.get(), 1, buffer, -1), 0);
  EXPECT_EQ(std::wstring(buffer), L"abc") << "a negative size leaves the buffer alone";
  // The address of a local int is a handle that names no registered module.
  int not_a_module = 0;
  EXPECT_EQ(LoadStringW(reinterpret_cast<HINSTANCE>(&not_a_module), 1, buffer, 4), 0);
  // The lookup fails but still writes a terminator into the first slot, so "abc" becomes empty.
  EXPECT_EQ(std::wstring(buffer), L"");
}

// A null module stands for the running executable, whose own resources hold string 42.
TEST(LoadStringW, ExecutableOwnResources) {
  wchar_t buffer[64];
  EXPECT_EQ(LoadStringW(nullptr, 42, buffer, 64), 25);
  EXPECT_EQ(std::wstring(buffer), L"carried by the executable");
}

// ---- In-memory modules ----------------------------------------------------------------------------

TEST(MemoryModules, RecordsAnswerLikeAModule) {
  // The set is filled directly, without a script, to show that registered records answer the same
  // lookups as a compiled module.
  zres::ResourceSet set;
  set.strings = {{3, L"White"}, {11, L"Other Colors"}};
  zres::DialogTemplate d;
  d.id = 112;
  d.caption = L"Print Spool Status";
  d.cx = 287;
  d.cy = 91;
  // The item matches control 1042 ("Current Page", at 10,36 with size 43×8) of the status
  // templates in the built modules.
  d.items.push_back({L"Static", L"Current Page", -1, 1042, WS_CHILD | WS_VISIBLE, 0, 10, 36, 43, 8});
  set.dialogs.push_back(d);
  // Bitmap 138 has two dimensions whose product, 2×1, matches its two pixels.
  set.bitmaps.push_back({138, 2, 1, {0x112233, 0x445566}});
  MemoryModule m(zres::register_memory_module(set));
  ASSERT_NE(m.get(), nullptr);

  wchar_t buffer[32];
  EXPECT_EQ(LoadStringW(m.get(), 11, buffer, 32), 12);
  EXPECT_EQ(std::wstring(buffer), L"Other Colors");
  const zres::DialogTemplate* t = zres::find_dialog(m.get(), 112);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->caption, L"Print Spool Status");
  ASSERT_EQ(t->items.size(), 1u);
  EXPECT_EQ(t->items[0].text, L"Current Page");
  EXPECT_EQ(t->items[0].id, 1042);
  // find_dialog returns a pointer to the stored template rather than building a new one, so
  // repeated lookups compare equal.
  EXPECT_EQ(zres::find_dialog(m.get(), 112), t) << "the same template object every time";
  EXPECT_EQ(zres::find_dialog(m.get(), 113), nullptr);
  const zres::Bitmap* b = zres::find_bitmap(m.get(), 138);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->pixels, (std::vector<uint32_t>{0x112233, 0x445566}));
  EXPECT_EQ(zres::find_bitmap(m.get(), 139), nullptr);
}

TEST(MemoryModules, RefusedSetsAndScripts) {
  zres::ResourceSet twice;
  // Two strings with the same id make the whole set be refused.
  twice.strings = {{1, L"a"}, {1, L"b"}};
  EXPECT_EQ(zres::register_memory_module(twice), nullptr);
  zres::ResourceSet bad_bitmap;
  // The dimensions 3×3 call for 9 pixels, but only 2 are given, so registration is refused.
  bad_bitmap.bitmaps.push_back({5, 3, 3, {1, 2}});
  EXPECT_EQ(zres::register_memory_module(bad_bitmap), nullptr);

  std::string error;
  // The duplicate is the script's fourth line: STRINGTABLE, BEGIN, the first 1, then the second 1.
  EXPECT_EQ(zres::register_memory_module_from_script("STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", &error), nullptr);
  // Errors take the form "<script>:line: message".
  EXPECT_EQ(error, "<script>:4: string 1 is defined twice");
  // The error argument is optional; a truncated script still fails with no place given for the
  // text.
  EXPECT_EQ(zres::register_memory_module_from_script("1 DIALOGEX 0,0,1,1 BEGIN LTEXT"), nullptr)
      << "no error text wanted";
}

TEST(MemoryModules, TemplatesOutliveTheirModule) {
  // The handle is kept bare because the test unregisters it itself.
  HINSTANCE h = from_script("7 DIALOGEX 0, 0, 20, 10\nCAPTION \"kept\"\nBEGIN\nEND\n");
  const zres::DialogTemplate* t = zres::find_dialog(h, 7);
  ASSERT_NE(t, nullptr);
  // Only the first unregistration of a handle succeeds.
  EXPECT_TRUE(zres::unregister_memory_module(h));
  EXPECT_FALSE(zres::unregister_memory_module(h)) << "a second unregistration is refused";
  // A template pointer obtained earlier stays readable after its module is unregistered.
  EXPECT_EQ(t->caption, L"kept");
  EXPECT_EQ(zres::find_dialog(h, 7), nullptr) << "the handle names no module any more";
}

TEST(FindResourceW, FindsByTypeAndIdWithWindowsErrors) {
  MemoryModule m(from_script("STRINGTABLE BEGIN 5 \"abc\" END\n9 DIALOGEX 0,0,1,1\nBEGIN\nEND\n"));
  // Resources are found by both ordinal id and type; the same pair always yields the same HRSRC.
  HRSRC r = FindResourceW(m.get(), MAKEINTRESOURCEW(9), RT_DIALOG);
  ASSERT_NE(r, nullptr);
  EXPECT_GT(SizeofResource(m.get(), r), 0u);
  EXPECT_NE(LockResource(LoadResource(m.get(), r)), nullptr);
  EXPECT_EQ(FindResourceW(m.get(), MAKEINTRESOURCEW(9), RT_DIALOG), r);

  struct Miss {
    const char* name;
    LPCWSTR id;
    LPCWSTR type;
    DWORD error;
  };
  // A wrong id gives name-not-found, and a right id under a wrong type gives type-not-found. A
  // string name, where only numeric ids exist, gives name-not-found.
  const Miss misses[] = {
      {"id", MAKEINTRESOURCEW(10), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"type", MAKEINTRESOURCEW(9), RT_BITMAP, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"named", L"IDD_NAMED", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const auto& miss : misses) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(m.get(), miss.id, miss.type), nullptr) << miss.name;
    EXPECT_EQ(GetLastError(), miss.error) << miss.name;
  }
  // A null HRSRC yields size 0 and a null resource instead of failing harder.
  EXPECT_EQ(SizeofResource(m.get(), nullptr), 0u);
  EXPECT_EQ(LoadResource(m.get(), nullptr), nullptr);
}

// ---- A loaded module ------------------------------------------------------------------------------

class SampleModule : public ::testing::Test {
 protected:
  // A fatal failure in SetUp skips the test body; the loader's own message explains why the load
  // failed.
  void SetUp() override {
    module_ = LoadLibraryW(win_path(ZRES_SAMPLE_MODULE).c_str());
    ASSERT_NE(module_, nullptr) << zwin::last_load_error();
  }
  // The module is freed only if it was loaded, so a failed SetUp leaves nothing to free.
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(SampleModule, ResourcesFoundThroughTheLoadedModule) {
  wchar_t buffer[64];
  EXPECT_EQ(LoadStringW(module_, 7, buffer, 64), 19);
  EXPECT_EQ(std::wstring(buffer), L"Hello from a module");
  EXPECT_EQ(LoadStringW(module_, 8, buffer, 64), 20);
  EXPECT_EQ(std::wstring(buffer), L"defined by the build");

  const zres::DialogTemplate* d = zres::find_dialog(module_, 300);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption, L"Sample");
  EXPECT_EQ(d->style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | DS_SETFONT);
  ASSERT_EQ(d->items.size(), 2u);
  // The picture control names its image by ordinal. That value, 400, is then used to look up the
  // bitmap in the same module.
  EXPECT_EQ(d->items[1].text_ordinal, 400);
  const zres::Bitmap* b = zres::find_bitmap(module_, d->items[1].text_ordinal);
  ASSERT_NE(b, nullptr);
  // A width of 3 with six pixels gives two rows.
  EXPECT_EQ(b->width, 3);
  EXPECT_EQ(b->pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080}));
}

// Lookups are per module handle: the executable (null) and the loaded module each see only their
// own tables.
TEST_F(SampleModule, ModulesDoNotSeeEachOthersResources) {
  wchar_t buffer[64];
  EXPECT_EQ(LoadStringW(nullptr, 7, buffer, 64), 0) << "the executable does not carry the module's strings";
  EXPECT_EQ(LoadStringW(module_, 42, buffer, 64), 0) << "nor the module the executable's";
}

// ---- Version information from files ----------------------------------------------------------------

// The translation list as the plug-in formats it: "%X" for the first entry, ",%X" for the others.
std::wstring format_translations(const void* value, UINT bytes) {
  std::wstring out;
  const auto* entries = static_cast<const DWORD*>(value);
  // Each entry is a 4-byte DWORD; any trailing bytes beyond a multiple of 4 are dropped.
  for (UINT i = 0; i < bytes / 4; ++i) {
    wchar_t part[16];
    // %X gives uppercase hex without leading zeros. Sixteen slots hold 8 digits, a comma and the
    // terminator. Two entries therefore format as "4B00409,4B00407".
    std::swprintf(part, 16, i == 0 ? L"%X" : L",%X", entries[i]);
    out += part;
  }
  return out;
}

std::vector<uint8_t> read_version_block(const std::wstring& file) {
  // The handle is preset to 99 so the check can tell that the call wrote 0 into it.
  DWORD handle = 99;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<uint8_t> block(size);
  // On a zero size or a failed read the result is empty, which callers reject with
  // ASSERT_FALSE(block.empty()).
  if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return {};
  return block;
}

TEST(VersionInfo, SampleModuleBlock) {
  const std::wstring file = win_path(ZRES_SAMPLE_MODULE);
  const std::vector<uint8_t> block = read_version_block(file);
  ASSERT_FALSE(block.empty());
  LPVOID value = nullptr;
  UINT len = 0;

  // The root query "\\" yields the fixed-size VS_FIXEDFILEINFO record.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &len));
  EXPECT_EQ(format_translations(value, len), L"4B00409,4B00407") << "two entries, comma, no blank";

  // Each string table is keyed by the hex of a translation entry, so both listed translations have
  // their own table.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040704B0\\CompanyName", &value, &len));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"Musterfirma");
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename", &value, &len));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), fs::path(ZRES_SAMPLE_MODULE).filename().wstring());
  EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\Comments", &value, &len));
  // A null value pointer makes the query fail even for the root block.
  EXPECT_FALSE(VerQueryValueW(block.data(), L"\\", nullptr, &len));
}

TEST(VersionInfo, BufferSmallerThanTheBlockIsRefused) {
  const std::wstring file = win_path(ZRES_SAMPLE_MODULE);
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  // Requiring more than 8 bytes keeps size - 4 a positive buffer that is still too small.
  ASSERT_GT(size, 8u);
  // The 0xEE fill shows whether the refused call copied anything.
  std::vector<uint8_t> block(size, 0xEE);
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, size - 4, block.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(block[0], 0xEE) << "nothing copied";
  EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, size, nullptr));
}

// The file of the platform library, a module that carries no resources.
std::string platform_library() {
  Dl_info info{};
  // dladdr finds the shared object that contains LoadStringW; its file is the platform library.
  dladdr(reinterpret_cast<void*>(&LoadStringW), &info);
  // If dladdr finds no file name, the result is an empty path.
  return info.dli_fname ? info.dli_fname : "";
}

class TempDir {
 public:
  // Writes the bytes to a file named name in the folder and returns its unix path. The temporary
  // stream is closed at the end of the statement, so the file is complete on return.
  std::string file(const std::string& name, const std::string& bytes) const {
    const std::string p = dir_ + "/" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  zerna_test::Temp_Folder folder_{"zres_test"};
  // Members are initialised in declaration order, so folder_ exists before dir_ reads its path.
  std::string dir_ = folder_.path().string();
};

TEST(VersionInfo, FilesWithoutAVersionBlock) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string unix_path;
    DWORD error;
  };
  const Case cases[] = {
      {"module_without_version_block", ZRES_BUILT_RESDLL, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"module_without_resources", platform_library(), ERROR_RESOURCE_DATA_NOT_FOUND},
      {"missing_file", dir.file("x", "") + ".missing", ERROR_FILE_NOT_FOUND},
      {"text_file", dir.file("notes.txt", "not a module at all"), ERROR_RESOURCE_DATA_NOT_FOUND},
      {"empty_file", dir.file("empty.vdi", ""), ERROR_RESOURCE_DATA_NOT_FOUND},
      {"elf_header_only", dir.file("cut.vdi", "\x7F" "ELF\x02\x01\x01"), ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const auto& c : cases) {
    const std::wstring file = win_path(c.unix_path);
    SetLastError(0);
    // The handle is preset to 7; the size call returns 0 for every case.
    DWORD handle = 7;
    EXPECT_EQ(GetFileVersionInfoSizeW(file.c_str(), &handle), 0u) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    std::vector<uint8_t> block(64);
    // The block call reports the same error code as the size call for the same file.
    EXPECT_FALSE(GetFileVersionInfoW(file.c_str(), 0, 64, block.data())) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

// The executable carries resources, such as string 42, but no version block. It therefore gets
// type-not-found, unlike the resource-free platform library, which gets data-not-found.
TEST(VersionInfo, ExecutableWithResourcesButNoVersionBlock) {
  wchar_t exe[1024];
  ASSERT_GT(GetModuleFileNameW(nullptr, exe, 1024), 0u);
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(exe, nullptr), 0u) << "the test program has resources but no version block";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(VersionInfo, FileReadFailuresAreReported) {
  const std::wstring file = win_path(ZRES_SAMPLE_MODULE);
  // Reset first so that no fault armed by an earlier test fires here.
  zwin::fault::reset();
  zwin::fault::arm({zwin::fault::Op::read, 1, L"", 0, -1});
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(file.c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_READ_FAULT));
  // The reset disarms the fault so that later reads, and later tests, run normally.
  zwin::fault::reset();
  EXPECT_GT(GetFileVersionInfoSizeW(file.c_str(), nullptr), 0u) << "the next read works again";
}

}  // namespace
