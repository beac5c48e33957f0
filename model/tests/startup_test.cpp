// The built plug-in loaded as the host loads it: where its resource library is found, what happens
// when it is not, and that unloading the plug-in frees it. Each case copies the plug-in (and the
// resource library where the case puts it) into a fresh folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <hcreg/hcreg.h>
#include <windows.h>
#include <zerna_build_config.h>
#include <zerna_test/temp_folder.h>

namespace {

namespace fs = std::filesystem;

const std::wstring kResourceLibraryName = fs::path(ZERNA_TEST_PLUGIN).stem().wstring() + L"Res.dll";

using TempDir = zerna_test::Temp_Folder;

enum class Where { nowhere, language_folder, beside, both };

struct StartupCase {
  const char* name;
  const wchar_t* language;  // the host's language folder name
  Where library;            // where the case puts the resource library
  Where expected;           // where the plug-in must find it (nowhere: the load fails)
  bool drive_root;          // the plug-in sits in the root folder of drive C:
};

class StartupTest : public ::testing::TestWithParam<StartupCase> {
 protected:
  void SetUp() override {
    zwin::reset_platform_settings();
    zwin::clear_message_box_log();
    zwin::set_message_box_echo(false);
  }
  void TearDown() override {
    hcreg::set_language(L"en");
    zwin::set_message_box_echo(true);
    zwin::reset_platform_settings();
  }
};

TEST_P(StartupTest, FindsTheResourceLibrary) {
#ifndef ZERNA_TEST_RESOURCE_LIBRARY
  GTEST_SKIP() << "this build has no resource library yet";
#else
  const StartupCase& c = GetParam();
#if ZERNA_HOST_VERSION == 10
  GTEST_SKIP() << "the builds for host interface version 10 have a single candidate (see SingleCandidate)";
#endif
  TempDir dir;
  const fs::path folder = dir.path();
  const fs::path plugin = folder / fs::path(ZERNA_TEST_PLUGIN).filename();
  fs::copy_file(ZERNA_TEST_PLUGIN, plugin);
  const fs::path language_copy = folder / ZERNA_TEST_LANGUAGE / kResourceLibraryName;
  const fs::path beside_copy = folder / kResourceLibraryName;
  if (c.library == Where::language_folder || c.library == Where::both) {
    fs::create_directories(language_copy.parent_path());
    fs::copy_file(ZERNA_TEST_RESOURCE_LIBRARY, language_copy);
  }
  if (c.library == Where::beside || c.library == Where::both) fs::copy_file(ZERNA_TEST_RESOURCE_LIBRARY, beside_copy);
  hcreg::set_language(c.language);

  std::wstring plugin_path = zwin::windows_path(plugin.string());
  if (c.drive_root) {
    ASSERT_TRUE(zwin::map_drive(L'C', folder.string()));
    plugin_path = L"C:\\" + plugin.filename().wstring();
  }
  SetLastError(0);
  HMODULE module = LoadLibraryW(plugin_path.c_str());
  const std::wstring in_language = zwin::windows_path(language_copy.string());
  const std::wstring next_to = zwin::windows_path(beside_copy.string());

  if (c.expected == Where::nowhere) {
    EXPECT_EQ(module, nullptr) << "the load fails";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    const auto& boxes = zwin::message_box_log();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"DLL not found: " + kResourceLibraryName);
    if (std::wstring(ZERNA_TEST_LANGUAGE) == L"en") {
      EXPECT_EQ(boxes[0].text,
                L"DLL not found: ZERNA_QZ46X86X_en18_64_" + std::to_wstring(ZERNA_HOST_VERSION) + L"Res.dll");
    }
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(GetModuleHandleW(plugin_path.c_str()), nullptr) << "the plug-in is unloaded";
    return;
  }
  ASSERT_NE(module, nullptr) << zwin::last_load_error();
  EXPECT_TRUE(zwin::message_box_log().empty());
  HMODULE from_language = GetModuleHandleW(in_language.c_str());
  HMODULE from_beside = GetModuleHandleW(next_to.c_str());
  HMODULE library = c.expected == Where::language_folder ? from_language : from_beside;
  ASSERT_NE(library, nullptr) << "the resource library is loaded from the expected place";
  EXPECT_EQ(c.expected == Where::language_folder ? from_beside : from_language, nullptr)
      << "and from no other place";
  wchar_t text[64] = {};
  EXPECT_GT(LoadStringW(library, 100, text, 64), 0) << "it carries the message texts";
  EXPECT_STREQ(text, L"INTERNAL ERROR - Memory allocation");

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(in_language.c_str()), nullptr) << "unloading frees the resource library";
  EXPECT_EQ(GetModuleHandleW(next_to.c_str()), nullptr);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Places, StartupTest,
    ::testing::Values(
        StartupCase{"only_in_language_folder", ZERNA_TEST_LANGUAGE, Where::language_folder, Where::language_folder,
                    false},
        StartupCase{"only_beside_plugin", ZERNA_TEST_LANGUAGE, Where::beside, Where::beside, false},
        StartupCase{"both_language_folder_wins", ZERNA_TEST_LANGUAGE, Where::both, Where::language_folder, false},
        StartupCase{"neither", ZERNA_TEST_LANGUAGE, Where::nowhere, Where::nowhere, false},
        StartupCase{"empty_language_name", L"", Where::beside, Where::beside, false},
        StartupCase{"other_language_only_has_neither", L"zz", Where::language_folder, Where::nowhere, false},
        StartupCase{"plugin_in_drive_root", ZERNA_TEST_LANGUAGE, Where::language_folder, Where::language_folder, true}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

// The builds for host interface version 10 try one file only: the plug-in's path up to its last "."
// followed by "Res.dll", without asking for the language folder.
TEST(StartupV10Test, SingleCandidate) {
#if ZERNA_HOST_VERSION != 10 || !defined(ZERNA_TEST_RESOURCE_LIBRARY)
  GTEST_SKIP() << "only in the builds for host interface version 10";
#else
  zwin::reset_platform_settings();
  zwin::clear_message_box_log();
  zwin::set_message_box_echo(false);
  for (bool beside : {true, false}) {
    TempDir dir;
    const fs::path plugin = fs::path(dir.path()) / fs::path(ZERNA_TEST_PLUGIN).filename();
    fs::copy_file(ZERNA_TEST_PLUGIN, plugin);
    const fs::path library = beside ? fs::path(dir.path()) / kResourceLibraryName
                                    : fs::path(dir.path()) / ZERNA_TEST_LANGUAGE / kResourceLibraryName;
    fs::create_directories(library.parent_path());
    fs::copy_file(ZERNA_TEST_RESOURCE_LIBRARY, library);
    HMODULE module = LoadLibraryW(zwin::windows_path(plugin.string()).c_str());
    if (beside) {
      ASSERT_NE(module, nullptr) << zwin::last_load_error();
      EXPECT_NE(GetModuleHandleW(zwin::windows_path(library.string()).c_str()), nullptr);
      FreeLibrary(module);
      EXPECT_EQ(GetModuleHandleW(zwin::windows_path(library.string()).c_str()), nullptr);
    } else {
      EXPECT_EQ(module, nullptr) << "the language folder is not searched";
      ASSERT_EQ(zwin::message_box_log().size(), 1u);
      EXPECT_EQ(zwin::message_box_log()[0].text, L"DLL not found: ZERNA_QZ46X86X_en18_64_10Res.dll");
    }
  }
  zwin::set_message_box_echo(true);
#endif
}

}  // namespace
