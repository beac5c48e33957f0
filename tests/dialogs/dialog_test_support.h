// A host for the tests of the plug-in's dialogs. The test's own copy of the built plug-in is loaded
// as the CAD host loads it (plothost's library: LoadLibraryW, the exported class factory, the
// capabilities loader with a shipped description file), a plotter definition is configured from a
// plothost configuration, and CustomConfigure runs over a host window while the automation plays
// the user. Each test gets a temporary folder of its own that is also the user's temporary folder;
// the copy lies in its "plugin" folder, so the working settings file (in the temporary folder, or
// beside the plug-in in versions 10 and 11) is the test's alone. Message boxes are recorded quietly.
//
// Pictures of dialogs go to <build>/tests/dialogs/pictures/ (kept as test artefacts).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <hcreg/hcreg.h>
#include <plotcfg/vt_custom.h>
#include <plotcfg/vt_fault.h>
#include <plotcfg/vt_plotter_caps.h>
#include <plotcfg/vt_rescolormem.h>
#include <win/automation.h>
#include <windows.h>
#include <zerna_build_config.h>

#include "host/plothost/plotter.h"
#include "host/plothost/plotter_config.h"
#include "host/plothost/plugin.h"
#include "host/plothost/text.h"
#include "properties/vocabulary_build.h"
#include <zerna_test/plugin_copy.h>
#include <zerna_test/temp_folder.h>

namespace dialog_test {

namespace fs = std::filesystem;
namespace act = zwin::act;

// The plug-in's custom keys in their fixed order, as its vocabulary has them.
inline const std::array<const wchar_t*, kCustomKeyCount>& custom_keys() { return vocabulary_build::kCustomKeys; }

// Control ids of the Custom Properties dialog (res/resource.h).
enum Custom_Control : int {
  kApplyColorConversion = 1001,
  kPaperType = 1002,
  kCompare1 = 1004,
  kDraw2Black = 1005,
  kCompare2 = 1006,
  kCompare3 = 1007,
  kSwap1 = 1008,
  kSwap2 = 1009,
  kSwap3 = 1010,
  kQuality = 1011,
  kGamma = 1012,
  kConvert1 = 1021,
  kConvert2 = 1022,
  kConvert3 = 1023,
  kBidirectional = 1028,
  kQualityLabel = 1031,
  kImport = 1033,
  kExport = 1034,
  kHelp = 1003,
};
inline constexpr int kCustomPropertiesTemplate = 101;
inline constexpr int kPaperConfigButton = 1032;
inline constexpr int kPaperConfigTemplate = 133;

// Resolution/colour/memory entries of the description files.
inline constexpr const char* kColour360 = "360 x 360 dpi, Colour (256)";
inline constexpr const char* kColour720 = "720 x 720 dpi, Colour (256)";
inline constexpr const char* kMono360 = "360 x 360 dpi, Monochrome (256)";
inline constexpr const char* kMono720 = "720 x 720 dpi, Monochrome (256)";

inline std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

// What a plothost process did: its exit status (-1 when it did not exit) and what it wrote.
struct Command_Run {
  int status = -1;
  std::string out, err;
};

// Runs the plothost program `program` with the plug-in `plugin` and `args` in `folder`, which is also
// its user's temporary folder; what it writes goes to `<tag>.out` and `<tag>.err` there.
inline Command_Run run_plothost(const std::string& program, const fs::path& plugin, const fs::path& folder,
                                const std::vector<std::string>& args, const std::string& tag = "run") {
  std::string command = "cd '" + folder.string() + "' && TMPDIR='" + folder.string() + "' '" + program +
                        "' --plugin '" + plugin.string() + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " > " + tag + ".out 2> " + tag + ".err";
  Command_Run run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_text(folder / (tag + ".out"));
  run.err = read_text(folder / (tag + ".err"));
  return run;
}

using zerna_test::copy_test_plugin;
using zerna_test::settings_file_name;

// A configuration of the 44-inch model on its default A4 roll with the given entry; the custom
// items are the description file's defaults unless `custom` overrides them.
inline plothost::Plotter_Config make_config(const std::string& entry,
                                            const std::vector<std::pair<std::string, std::string>>& custom = {}) {
  plothost::Plotter_Config config;
  config.model = "QZ46X86X-44";
  config.media_source = "P0";
  config.media_size = "A4_Roll_Paper_Portrait";
  config.res_color_mem = entry;
  config.output = "/tmp/unused.prn";
  for (const auto& [key, value] : custom) plothost::set_custom_item(config, key, value);
  return config;
}

// Custom settings that turn colour substitution on with its rows 1 to n applied; row k prints
// `swaps[k]` instead where that is given (null: the configuration's own swap colour).
inline std::vector<std::pair<std::string, std::string>> substitution_rows(const std::vector<const char*>& swaps) {
  std::vector<std::pair<std::string, std::string>> custom = {{"RASTER_ChangeColor", "true"}};
  for (std::size_t row = 1; row <= swaps.size(); ++row) {
    custom.emplace_back("RASTER_ConvertColor" + std::to_string(row), "true");
  }
  for (std::size_t row = 1; row <= swaps.size(); ++row) {
    if (swaps[row - 1]) custom.emplace_back("RASTER_RGB_Swap" + std::to_string(row) + "_IndexColor", swaps[row - 1]);
  }
  return custom;
}

// The definition's custom configuration items and custom capabilities.
inline VT_Smart_Pointer<VT_Custom_Configurations> custom_items(const VT_Plotter_Definition& definition) {
  const auto config = definition.get_plotter_configuration();
  return config ? config->get_custom_configuration() : nullptr;
}
inline VT_Smart_Pointer<VT_Custom_Capabilities> custom_capabilities(const VT_Plotter_Definition& definition) {
  const auto caps = definition.get_plotter_capabilities();
  return caps ? caps->get_custom_capabilities() : nullptr;
}

// The value of a key's item (Booleans as 0 or 1); nothing when the item or its value is missing.
inline std::optional<int32_t> item_value(const VT_Plotter_Definition& definition, const wchar_t* key) {
  const auto items = custom_items(definition);
  const auto item = items ? items->find_by_name(key) : nullptr;
  const auto data = item ? item->get_custom_data() : nullptr;
  if (!data) return std::nullopt;
  return data->get_long_value();
}

// Every key's item value, in the fixed key order.
inline std::vector<std::optional<int32_t>> all_item_values(const VT_Plotter_Definition& definition) {
  std::vector<std::optional<int32_t>> values;
  for (const wchar_t* key : custom_keys()) values.push_back(item_value(definition, key));
  return values;
}

// Removes the items of the keys from a definition; without keys, every custom item.
inline void remove_items(VT_Plotter_Definition& definition, const std::vector<const wchar_t*>& keys) {
  const auto items = custom_items(definition);
  for (const wchar_t* key : keys) items->remove_item(key);
}
inline void remove_items(VT_Plotter_Definition& definition) {
  remove_items(definition, std::vector<const wchar_t*>(custom_keys().begin(), custom_keys().end()));
}

// Leaves the definition's custom capabilities without those of the keys; without keys, empty.
inline void remove_capabilities(VT_Plotter_Definition& definition, const std::vector<std::wstring>& keys = {}) {
  VT_Custom_Capabilities kept;
  for (const auto& capability : custom_capabilities(definition)->get_capabilities()) {
    const std::wstring name = capability->get_name().c_str();
    if (!keys.empty() && std::find(keys.begin(), keys.end(), name) == keys.end()) {
      ASSERT_TRUE(kept.add_capability(*capability));
    }
  }
  definition.get_plotter_capabilities()->set_custom_capabilities(&kept);
}

// The selected resolution/colour/memory entry of the definition's configuration (a holder of the
// configuration's own entry: changing it changes what the dialog reads).
inline VT_Smart_Pointer<VT_ResColorMem> selected_entry(const VT_Plotter_Definition& definition) {
  const auto config = definition.get_plotter_configuration();
  const auto rcm = config ? config->get_res_color_mem_configuration() : nullptr;
  return rcm ? rcm->get_selected_entry() : nullptr;
}

class Dialog_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty()) << "no temporary folder";
    const char* previous = std::getenv("TMPDIR");
    saved_tmpdir_ = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv("TMPDIR", folder_.path().c_str(), 1);
    zwin::reset_platform_settings();
    restart_automation();
    zwin::fault::reset();
    vt_fault::reset();
    zwin::set_display(zwin::Display::true_color);
    hcreg::set_language(ZERNA_TEST_LANGUAGE);
    plugin_file_ = copy_test_plugin(folder_.path());
    plugin_ = std::make_unique<plothost::Plugin>(plugin_file_);
    pool_objects_ = SPMP().object_count();
  }

  void TearDown() override {
    plotters_.clear();
    EXPECT_EQ(SPMP().object_count(), pool_objects_) << "objects still held in the host's pool";
    plugin_.reset();
    zwin::fault::reset();
    vt_fault::reset();
    zwin::reset_automation();
    zwin::set_display(zwin::Display::true_color);
    zwin::reset_platform_settings();
    if (saved_tmpdir_) {
      setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  // The user as at the start of a test (each case of a table starts here): nothing scripted or
  // recorded, message boxes recorded quietly.
  static void restart_automation() {
    zwin::reset_automation();
    zwin::set_message_box_echo(false);
  }

  // A configured definition, owned by the test (as the host owns it directly) until the test ends.
  VT_Plotter_Definition& definition(const plothost::Plotter_Config& config) {
    plotters_.push_back(std::make_unique<plothost::Plotter>(*plugin_, config));
    return plotters_.back()->definition();
  }

  // How the dialog is opened over the host window; by default the plug-in's own CustomConfigure.
  std::function<bool(VT_Plotter_Definition&, HWND)> open_dialog = [](VT_Plotter_Definition& definition, HWND host) {
    return plothost::Plugin::guard([&] { return definition.CustomConfigure(host); });
  };

  // Opens the Custom Properties dialog over a fresh host window with `actions` as the user's;
  // answers whether it closed with OK. The host window is checked to outlive the call.
  bool custom_configure(VT_Plotter_Definition& definition, std::vector<zwin::UserAction> actions) {
    zwin::script_dialog(kCustomPropertiesTemplate, std::move(actions));
    const HWND host = host_window();
    const bool ok = open_dialog(definition, host);
    EXPECT_TRUE(IsWindow(host)) << "the host's window is never destroyed";
    EXPECT_TRUE(IsWindowEnabled(host)) << "the host's window is enabled again";
    DestroyWindow(host);
    return ok;
  }

  // Custom Properties, then "Paper Config..." with `actions` (OK by default), then `after` in
  // Custom Properties (OK by default). Answers whether Custom Properties ended with OK.
  bool paper_config(VT_Plotter_Definition& definition, std::vector<zwin::UserAction> actions,
                    std::vector<zwin::UserAction> after = {act::click(IDOK)}) {
    zwin::script_dialog(kPaperConfigTemplate, std::move(actions));
    std::vector<zwin::UserAction> outer = {act::click(kPaperConfigButton)};
    outer.insert(outer.end(), after.begin(), after.end());
    return custom_configure(definition, std::move(outer));
  }

  // A top-level window standing for the host's main window.
  static HWND host_window() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"DialogTestHost";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"DialogTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                           nullptr, nullptr, nullptr);
  }

  // An action that looks at the open dialog (state read inside the modal loop).
  static zwin::UserAction look(std::function<void(HWND)> code) { return act::run(std::move(code)); }

  // An action that saves a picture of the dialog as <build>/tests/dialogs/pictures/NAME.png.
  static zwin::UserAction picture(const std::string& name) {
    return act::run([name](HWND dialog) {
      const fs::path folder = fs::path(ZERNA_TEST_PICTURE_DIR);
      fs::create_directories(folder);
      EXPECT_TRUE(zwin::save_window_png(dialog, (folder / (name + ".png")).string())) << name;
    });
  }

  fs::path working_file() const { return zerna_test::working_settings_file(plugin_file_, folder_.path()); }
  std::string working_text() const { return read_text(working_file()); }

  // The message boxes shown since the test began: their texts, in order.
  static std::vector<std::wstring> message_texts() {
    std::vector<std::wstring> texts;
    for (const auto& record : zwin::message_box_log()) texts.push_back(record.text);
    return texts;
  }

  zerna_test::Temp_Folder folder_;
  fs::path plugin_file_;  // the test's copy
  std::unique_ptr<plothost::Plugin> plugin_;

 private:
  std::vector<std::unique_ptr<plothost::Plotter>> plotters_;
  std::size_t pool_objects_ = 0;
  std::optional<std::string> saved_tmpdir_;
};

}  // namespace dialog_test
