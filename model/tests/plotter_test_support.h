// What the plotter model tests share: a fresh folder per test, a resource library for the
// application object, the plug-in's module state pointed at a stand-in module file with its printer
// description file beside it, and helpers to catch the host's exceptions.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <afxwin.h>
#include <hcreg/hcreg.h>
#include <plotcfg/vt_exception.h>
#include <plotcfg/vt_fault.h>
#include <plotcfg/vt_smart_pointer.h>
#include <windows.h>
#include <zerna_build_config.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "model/app.h"
#include "model/rasterpldef_testing.h"
#include <zerna_test/temp_folder.h>

namespace plotter_test {

namespace fs = std::filesystem;

// The plug-in's file name in this build, and its description file's name.
inline std::wstring plugin_file_name() {
  return L"ZERNA_QZ46X86X_en18_64_" + std::to_wstring(ZERNA_HOST_VERSION) + L".vdi";
}
inline std::wstring description_file_name() {
  return L"ZERNA_QZ46X86X_en18_64_" + std::to_wstring(ZERNA_HOST_VERSION) + L".DRC";
}
inline std::string narrow(const std::wstring& text) { return fs::path(text).string(); }

// What an exception carried, copied so the test may look at it after the object is gone.
struct Caught {
  int kind = 0;  // 2 VT_Error (or VT_Exception), 4 VT_Severe_Error
  int message_id = 0;
  std::wstring location;
  std::wstring detail;  // "(null)" when none
  std::wstring revision;
  std::vector<std::wstring> trace;
  bool thrown_as_pointer = false;
};

inline Caught capture(const VT_Exception& e, bool pointer) {
  Caught c;
  c.kind = e.kind();
  c.message_id = e.message_id();
  c.location = e.location() ? e.location() : L"(null)";
  c.detail = e.detail() ? e.detail() : L"(null)";
  c.revision = e.revision() ? e.revision() : L"(null)";
  for (int i = 0; i < e.trace_count(); ++i) c.trace.push_back(e.trace(i));
  c.thrown_as_pointer = pointer;
  return c;
}

// Runs `action`; the host exception it throws (by value, or as a pointer, which is then deleted),
// or nothing when it returns.
inline std::optional<Caught> catch_host_exception(const std::function<void()>& action) {
  try {
    action();
  } catch (const VT_Exception& e) {
    return capture(e, false);
  } catch (VT_Exception* e) {
    Caught c = capture(*e, true);
    delete e;
    return c;
  }
  return std::nullopt;
}

inline std::string describe(const std::optional<Caught>& c) {
  if (!c) return "no exception";
  std::string text = "kind " + std::to_string(c->kind) + ", id " + std::to_string(c->message_id) + ", location \"" +
                     narrow(c->location) + "\", detail \"" + narrow(c->detail) + "\"";
  for (const std::wstring& t : c->trace) text += ", trace \"" + narrow(t) + "\"";
  return text;
}

using TempDir = zerna_test::Temp_Folder;

inline void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The environment of a plotter definition: the resource library in the application object, the
// host's language "en", a known operating system version, and (after place_plugin) a stand-in module
// file loaded as the plug-in's own module with its description file where the build looks for it.
class PlotterEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty()) << "no temporary folder";
    zwin::reset_platform_settings();
    zwin::set_windows_version({VER_PLATFORM_WIN32_NT, 6, 1, 7601, L""});
    hcreg::set_language(L"en");
    vt_fault::reset();
    saved_resources_ = theApp.m_hResourceLibrary;
    resources_ = LoadLibraryW(zwin::windows_path(ZERNA_TEST_RESOURCE_LIBRARY).c_str());
    ASSERT_NE(resources_, nullptr) << "resource library " << ZERNA_TEST_RESOURCE_LIBRARY;
    theApp.m_hResourceLibrary = resources_;
    saved_instance_ = AfxGetStaticModuleState()->m_hCurrentInstanceHandle;
    pool_objects_ = SPMP().object_count();
  }

  void TearDown() override {
    zerna::pldef_testing::set_module_file_name_reader(nullptr);
    AfxGetStaticModuleState()->m_hCurrentInstanceHandle = saved_instance_;
    if (module_) FreeLibrary(module_);
    theApp.m_hResourceLibrary = saved_resources_;
    if (resources_) FreeLibrary(resources_);
    vt_fault::reset();
    hcreg::set_language(L"en");
    zwin::reset_platform_settings();
    EXPECT_EQ(SPMP().object_count(), pool_objects_) << "objects still held in the host's pool";
  }

  // The folder where this build looks for the plug-in's description file.
  fs::path description_folder() const {
#if ZERNA_HOST_VERSION == 10
    return temp_.path();
#else
    return temp_.path() / "en";
#endif
  }

  // Copies `module_file` into the fresh folder under the plug-in's name, puts `drc` (a file, or
  // nothing when empty) beside it where the build looks, loads the copy and makes it the plug-in's
  // module in the module state. Once per test.
  void place_plugin(const fs::path& module_file = ZERNA_TEST_VERSION_MODULE1,
                    const fs::path& drc = fs::path(ZERNA_TEST_DATA_DIR) / "QZ46X86X-44.DRC") {
    ASSERT_EQ(module_, nullptr) << "the plug-in is placed once per test";
    plugin_path_ = temp_.path() / plugin_file_name();
    fs::copy_file(module_file, plugin_path_);
    if (!drc.empty()) {
      fs::create_directories(description_folder());
      fs::copy_file(drc, description_folder() / description_file_name(), fs::copy_options::overwrite_existing);
    }
    module_ = LoadLibraryW(plugin_windows_path().c_str());
    ASSERT_NE(module_, nullptr) << zwin::last_load_error();
    AfxGetStaticModuleState()->m_hCurrentInstanceHandle = module_;
  }
  // Replaces the description file beside the placed plug-in by one of the given text.
  void set_description(const std::string& drc_text) {
    write_file(description_folder() / description_file_name(), drc_text);
  }

  std::wstring plugin_windows_path() const { return zwin::windows_path(plugin_path_.string()); }
  const TempDir& temp() const { return temp_; }

 private:
  TempDir temp_;
  fs::path plugin_path_;
  HMODULE module_ = nullptr;
  HINSTANCE resources_ = nullptr;
  HINSTANCE saved_resources_ = nullptr;
  HINSTANCE saved_instance_ = nullptr;
  std::size_t pool_objects_ = 0;
};

}  // namespace plotter_test
