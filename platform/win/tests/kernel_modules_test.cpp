// The module loader: handles, reference counts, DllMain attach and detach, names and file names.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "modules_internal.h"

// Hooks of the test module (test_module/test_module.cpp); the program exports them.
extern "C" {
__attribute__((visibility("default"))) int zwin_test_attach_answer = TRUE;
__attribute__((visibility("default"))) const wchar_t* zwin_test_nested_module = nullptr;
__attribute__((visibility("default"))) void zwin_test_record(const wchar_t* event);
}

namespace {
std::vector<std::wstring> g_events;
}

extern "C" void zwin_test_record(const wchar_t* event) { g_events.emplace_back(event); }

namespace {

using zwin_test::KernelTest;

class ModuleTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    g_events.clear();
    zwin_test_attach_answer = TRUE;
    zwin_test_nested_module = nullptr;
  }
  void TearDown() override {
    zwin_test_nested_module = nullptr;
    KernelTest::TearDown();
  }
  // A copy of the test module under `name` in the test's folder; answers its Windows path.
  std::wstring copy_module(const std::string& name) {
    std::filesystem::copy_file(ZWIN_TEST_MODULE, dir_.unix(name));
    return dir_.win(name);
  }
  static std::wstring file_name(HMODULE h) {
    wchar_t path[MAX_PATH] = {};
    return GetModuleFileNameW(h, path, MAX_PATH) ? path : L"";
  }
};

TEST_F(ModuleTest, AttachAndDetachRunOncePerLoadedFile) {
  const std::wstring path = copy_module("mod.dll");
  HMODULE first = LoadLibraryW(path.c_str());
  ASSERT_NE(first, nullptr) << zwin::last_load_error();
  HMODULE second = LoadLibraryW(path.c_str());
  EXPECT_EQ(second, first) << "the same file gives the same handle";
  EXPECT_EQ(g_events, std::vector<std::wstring>{L"attach " + path}) << "DllMain saw its own file name";

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(g_events.size(), 1u) << "one reference is left: no detach yet";
  EXPECT_EQ(GetModuleHandleW(path.c_str()), first);

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(g_events, (std::vector<std::wstring>{L"attach " + path, L"detach " + path}));
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);

  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(first)) << "a freed handle is no longer valid";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ModuleTest, RefusedAttachIsDetachedUnloadedAndFails) {
  const std::wstring path = copy_module("refuse.dll");
  zwin_test_attach_answer = FALSE;
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(g_events, (std::vector<std::wstring>{L"attach " + path, L"detach " + path}));
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
  EXPECT_EQ(dlopen(dir_.unix("refuse.dll").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the file is unloaded";

  zwin_test_attach_answer = TRUE;
  HMODULE h = LoadLibraryW(path.c_str());
  EXPECT_NE(h, nullptr) << "a later load attaches afresh";
  FreeLibrary(h);
}

TEST_F(ModuleTest, ModuleLoadedFromDllMainIsFreedWithIt) {
  const std::wstring outer = copy_module("outer.dll");
  const std::wstring inner = copy_module("inner.dll");
  zwin_test_nested_module = inner.c_str();
  HMODULE h = LoadLibraryW(outer.c_str());
  ASSERT_NE(h, nullptr);
  HMODULE nested = GetModuleHandleW(inner.c_str());
  EXPECT_NE(nested, nullptr);
  EXPECT_NE(nested, h) << "two files are two modules";
  FreeLibrary(h);
  EXPECT_EQ(GetModuleHandleW(inner.c_str()), nullptr);
  EXPECT_EQ(g_events, (std::vector<std::wstring>{L"attach " + outer, L"attach " + inner, L"detach " + outer,
                                                 L"detach " + inner}));
}

TEST_F(ModuleTest, ProcAddressFindsOnlyTheModulesOwnExports) {
  HMODULE h = LoadLibraryW(copy_module("procs.dll").c_str());
  ASSERT_NE(h, nullptr);
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(h, "zwin_test_module_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  struct Case {
    const char* name;
    const char* why;
  } cases[] = {{"GetLastError", "defined by a dependency (zwin)"},
               {"zwin_test_record", "defined by the executable"},
               {"no_such_symbol", "not defined anywhere"}};
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(h, c.name), nullptr) << c.name << ": " << c.why;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << c.name;
  }
  EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(1)), nullptr) << "no ordinals";
  EXPECT_NE(GetProcAddress(GetModuleHandleW(nullptr), "zwin_test_record"), nullptr) << "the executable's exports";
  FreeLibrary(h);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(h, "zwin_test_module_answer"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, NamesWithoutFolderOrExtension) {
  const std::wstring path = copy_module("Named.dll");
  copy_module("plain");  // a file without extension is loaded only when asked with a trailing "."
  HMODULE h = LoadLibraryW(path.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LoadLibraryW(L"named.DLL"), h) << "a loaded module is found by its file name, any case";
  EXPECT_EQ(GetModuleHandleW(L"NAMED"), h) << "\".dll\" is implied";
  EXPECT_EQ(LoadLibraryW((dir_.win() + L"\\Named").c_str()), h) << "\".dll\" is implied with a folder too";
  EXPECT_EQ(GetModuleHandleW(L"other.dll"), nullptr);

  HMODULE plain = LoadLibraryW((dir_.win() + L"\\plain.").c_str());
  EXPECT_NE(plain, nullptr) << zwin::last_load_error();
  EXPECT_EQ(file_name(plain), dir_.win("plain"));
  FreeLibrary(plain);
  for (int i = 0; i < 3; ++i) FreeLibrary(h);
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

TEST_F(ModuleTest, LoadFailures) {
  zwin_test::write_file(dir_.unix("text.dll"), "not a shared object");
  struct Case {
    std::wstring name;
    DWORD error;
  } cases[] = {
      {dir_.win("missing.dll"), ERROR_MOD_NOT_FOUND},
      {dir_.win("text.dll"), ERROR_BAD_EXE_FORMAT},
      {L"Q:\\unmapped\\x.dll", ERROR_PATH_NOT_FOUND},
      {L"no_module_of_this_name.dll", ERROR_MOD_NOT_FOUND},
      {L"", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(c.name.c_str()), nullptr) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(GetLastError(), c.error) << std::string(c.name.begin(), c.name.end());
  }
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(ModuleTest, FileNameTruncatesAsWindowsDoes) {
  const std::wstring path = copy_module("trunc.dll");
  HMODULE h = LoadLibraryW(path.c_str());
  ASSERT_NE(h, nullptr);
  const auto len = static_cast<DWORD>(path.size());
  struct Case {
    DWORD size;
    DWORD answer;
    std::wstring text;
    DWORD error;  // expected last error; 0xFFFF: left as it was
  } cases[] = {
      {len + 5, len, path, 0xFFFF},
      {len + 1, len, path, 0xFFFF},
      {len, len, path.substr(0, len - 1), ERROR_INSUFFICIENT_BUFFER},
      {4, 4, path.substr(0, 3), ERROR_INSUFFICIENT_BUFFER},
      {1, 1, L"", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    std::vector<wchar_t> buf(c.size + 4, L'#');
    SetLastError(0xFFFF);
    EXPECT_EQ(GetModuleFileNameW(h, buf.data(), c.size), c.answer) << "size " << c.size;
    EXPECT_EQ(std::wstring(buf.data()), c.text) << "size " << c.size;
    EXPECT_EQ(GetLastError(), c.error) << "size " << c.size;
    EXPECT_EQ(buf[c.size], L'#') << "nothing written past the buffer, size " << c.size;
  }
  wchar_t none[1] = {L'#'};
  EXPECT_EQ(GetModuleFileNameW(h, none, 0), 0u);
  EXPECT_EQ(none[0], L'#');
  FreeLibrary(h);
  SetLastError(0);
  wchar_t buf[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(h, buf, MAX_PATH), 0u) << "a freed module has no file name";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, ExecutableHandleAndFileName) {
  HMODULE exe = GetModuleHandleW(nullptr);
  ASSERT_NE(exe, nullptr);
  const std::wstring expected = zwin::windows_path(std::filesystem::read_symlink("/proc/self/exe").string());
  wchar_t buf[2048];
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 2048), expected.size());
  EXPECT_EQ(std::wstring(buf), expected);
  EXPECT_EQ(file_name(exe), expected);
  EXPECT_EQ(expected.rfind(L"Z:\\", 0), 0u) << "a Windows path";
  EXPECT_TRUE(FreeLibrary(exe)) << "freeing the executable does nothing";
  EXPECT_EQ(GetModuleHandleW(nullptr), exe);
}

TEST_F(ModuleTest, ModuleInMappedDriveHasThatDrivesPath) {
  ASSERT_TRUE(zwin::map_drive(L'C', dir_.unix()));
  std::filesystem::copy_file(ZWIN_TEST_MODULE, dir_.unix("root.dll"));
  HMODULE h = LoadLibraryW(L"C:\\root.dll");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(file_name(h), L"C:\\root.dll");
  EXPECT_EQ(g_events, std::vector<std::wstring>{L"attach C:\\root.dll"});
  FreeLibrary(h);
}

TEST_F(ModuleTest, DlopenHandleBehindModuleHandle) {
  HMODULE h = LoadLibraryW(copy_module("dl.dll").c_str());
  ASSERT_NE(h, nullptr);
  void* expected = dlopen(dir_.unix("dl.dll").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(zwin::detail::module_dl_handle(h), expected);
  dlclose(expected);
  EXPECT_NE(zwin::detail::module_dl_handle(GetModuleHandleW(nullptr)), nullptr);
  FreeLibrary(h);
  EXPECT_EQ(zwin::detail::module_dl_handle(h), nullptr);
  EXPECT_EQ(zwin::detail::module_dl_handle(nullptr), nullptr);
}

TEST_F(ModuleTest, HandleFromAnAddressInsideTheModule) {
  const std::wstring path = copy_module("addr.dll");
  HMODULE h = LoadLibraryW(path.c_str());
  ASSERT_NE(h, nullptr);
  const auto inside = reinterpret_cast<LPCWSTR>(GetProcAddress(h, "zwin_test_module_answer"));
  ASSERT_NE(inside, nullptr);
  static const int in_executable = 0;
  const struct {
    const char* name;
    DWORD flags;
    LPCWSTR name_or_address;
    HMODULE module;
  } cases[] = {
      {"address in the module", GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, inside, h},
      {"address in the executable", GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&in_executable),
       GetModuleHandleW(nullptr)},
      {"by name", 0, L"ADDR", h},
      {"the executable", 0, nullptr, GetModuleHandleW(nullptr)},
  };
  for (const auto& c : cases) {
    HMODULE got = nullptr;
    EXPECT_TRUE(GetModuleHandleExW(c.flags | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, c.name_or_address, &got))
        << c.name;
    EXPECT_EQ(got, c.module) << c.name;
  }
  HMODULE counted = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, inside, &counted));
  FreeLibrary(h);
  EXPECT_EQ(GetModuleHandleW(path.c_str()), h) << "the handle without UNCHANGED_REFCOUNT counted a reference";
  FreeLibrary(h);
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);

  HMODULE none = h;
  SetLastError(0);
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, nullptr, &none));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(GetModuleHandleExW(0x1, nullptr, &none)) << "pinning is not offered";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetModuleHandleExW(0, nullptr, nullptr));
}

TEST_F(ModuleTest, BareNamesCanBeRedirectedOrMadeToFail) {
  const std::wstring real = copy_module("redir.dll");
  const std::wstring other = copy_module("other-file.dll");
  HMODULE h = LoadLibraryW(real.c_str());
  ASSERT_NE(h, nullptr);

  ASSERT_TRUE(zwin::redirect_module(L"REDIR", L""));
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(L"redir.dll"), nullptr) << "fails although a module of that name is loaded";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryW(real.c_str()), h) << "a path is not redirected";
  FreeLibrary(h);

  ASSERT_TRUE(zwin::redirect_module(L"redir.dll", other));
  HMODULE redirected = LoadLibraryW(L"Redir.DLL");
  ASSERT_NE(redirected, nullptr);
  EXPECT_EQ(file_name(redirected), other);
  FreeLibrary(redirected);

  EXPECT_FALSE(zwin::redirect_module(dir_.win("redir.dll"), other)) << "only bare names";
  EXPECT_FALSE(zwin::redirect_module(L"redir.dll", L"other-file.dll")) << "the target needs its folder";
  zwin::reset_platform_settings();
  EXPECT_EQ(LoadLibraryW(L"redir.dll"), h) << "after the reset the loaded module answers again";
  FreeLibrary(h);
  FreeLibrary(h);
  EXPECT_EQ(GetModuleHandleW(real.c_str()), nullptr);
}

}  // namespace
