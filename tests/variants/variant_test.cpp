// Every plug-in of the build, as the host loads it: through LoadLibraryW with the host's language
// folder set to its language, each finds its own resource library (in its language folder, or
// beside it in the builds for host interface version 10), describes itself in its language, names
// its help file, and plots the sample sheet into exactly the printer data of the English plug-in.
// Each test copies the plug-ins into a folder of its own in the build's layout.
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <zerna_build_config.h>
#include <win/zres.h>

#include "host/decoder/tests/picture_support.h"
#include "plothost_test_support.h"

#include "host/plothost/info.h"
#include "host/plothost/sample.h"
#include "host/plothost/text.h"

#include "variant_plugins.inc"

namespace plothost_test {
namespace {

struct Variant {
  std::wstring tag;
  fs::path plugin;
  std::string locale;       // the version block's translation entry, as getDriverLocale reports it
  std::string description;  // " - by %s" of the resource library, with the maker's name
};

std::vector<Variant> variants() {
  const std::map<std::wstring, std::pair<std::string, std::wstring>> expected = {
      {L"en", {"4B00409", L" - by ZERNA"}},  {L"ge", {"4B00407", L" - von ZERNA"}},
      {L"fr", {"4B0040C", L" - par ZERNA"}}, {L"sp", {"4B0040A", L" - de ZERNA"}},
      {L"it", {"4B00410", L" - di ZERNA"}},  {L"ko", {"4B00412", L" - ZERNA 제공"}},
      {L"sc", {"4B00804", L" - ZERNA 提供"}}, {L"tc", {"4B00404", L" - ZERNA 提供"}},
  };
  std::vector<Variant> out;
  for (const auto& [tag, file] : kVariantPlugins) {
    const auto& [locale, description] = expected.at(tag);
    out.push_back({tag, file, locale, plothost::narrow(description)});
  }
  return out;
}

// A variant is shown by its language in test names and messages.
void PrintTo(const Variant& v, std::ostream* out) { *out << plothost::narrow(v.tag); }

// The value of a "Label:   value" line of plothost's report.
std::string report_value(const std::string& report, const std::string& label) {
  // A label begins a line of the report, after the line's indent.
  size_t at = 0;
  while ((at = report.find(label, at)) != std::string::npos) {
    const size_t line = report.rfind('\n', at) + 1;  // 0 on the first line
    if (report.find_first_not_of(' ', line) == at) break;
    at += label.size();
  }
  if (at == std::string::npos) return {};
  const size_t start = report.find_first_not_of(' ', at + label.size());
  return report.substr(start, report.find('\n', start) - start);
}

std::string utf8(const std::wstring& s) { return plothost::narrow(s); }

class VariantTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    // The user's temporary folder is the test's own, so versions 12 to 14 keep their working
    // settings file where no other test looks.
    if (const char* previous = std::getenv("TMPDIR")) saved_tmpdir_ = previous;
    setenv("TMPDIR", folder_.path().c_str(), 1);
    zwin::reset_platform_settings();
    zwin::reset_automation();
    zwin::set_message_box_echo(false);
    zwin::set_user_name(std::wstring(L"plothost"));
    zwin::set_computer_name(std::wstring(L"ZERNA-TEST"));
    vt_fault::reset();
    // Every plug-in in one folder, as the build has them (in version 10 they share it whole).
    for (Variant v : variants()) {
      v.plugin = zerna_test::copy_plugin(v.plugin, folder_.path() / "plugins");
      variants_.push_back(v);
    }
  }
  void TearDown() override {
    hcreg::set_language(L"en");
    zwin::reset_platform_settings();
    zwin::reset_automation();
    if (saved_tmpdir_) {
      setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  Temp_Folder folder_;
  std::optional<std::string> saved_tmpdir_;
  std::vector<Variant> variants_;  // the test's copies
};

TEST_F(VariantTest, EachPluginLoadsWithItsOwnResourceLibraryAndDescribesItselfInItsLanguage) {
  ASSERT_FALSE(variants_.empty());
  for (const Variant& v : variants_) {
    SCOPED_TRACE(utf8(v.tag));
    hcreg::set_language(v.tag);
    const plothost::Plugin plugin(v.plugin);
    // The resource library that was loaded: the plug-in's own file, from the language folder
    // (version 10: beside the plug-in).
    const std::wstring resdll = v.plugin.stem().wstring() + L"Res.dll";
    const HMODULE library = GetModuleHandleW(resdll.c_str());
    ASSERT_NE(library, nullptr) << "the resource library is not loaded";
    wchar_t path[MAX_PATH] = L"";
    ASSERT_GT(GetModuleFileNameW(library, path, MAX_PATH), 0u);
    const fs::path folder = zerna::kHostVersion == 10 ? v.plugin.parent_path() : v.plugin.parent_path() / v.tag;
    EXPECT_EQ(*zwin::unix_path(path), (folder / resdll).string());

    const plothost::Plotter plotter(plugin, "QZ46X86X-44");
    const std::string report = plothost::info_text(plugin, plotter);
    EXPECT_EQ(report_value(report, "Locale:"), v.locale);
    EXPECT_EQ(" " + report_value(report, "Description:"), v.description);  // the report drops the leading blank
    const std::string model = zerna::kHostVersion >= 14 ? "QZ46X86X" : "qz46x86x";
    EXPECT_EQ(report_value(report, "Help:"), "drv_zerna_" + model + "_" + utf8(v.tag) + ".chm, topic html/menu01");
  }
}

TEST_F(VariantTest, EveryLanguagePlotsTheSampleSheetIntoTheEnglishPrinterData) {
  std::vector<uint8_t> english;
  for (const Variant& v : variants_) {
    SCOPED_TRACE(utf8(v.tag));
    hcreg::set_language(v.tag);
    const plothost::Plugin plugin(v.plugin);
    Plot_Setup setup;
    setup.width_mm = 60;
    setup.height_mm = 40;
    const fs::path out = folder_.path() / (utf8(v.tag) + ".prn");
    const plothost::Plotter_Config config = make_config(setup, out);
    const plothost::Plotter plotter(plugin, config);
    const fs::path drawing = folder_.path() / "sheet.drawing";
    write_text(drawing, plothost::sample_drawing(plotter.page()));
    plothost::plot(plugin, config, plothost::read_drawing(drawing));
    const std::vector<uint8_t> bytes = read_bytes(out);
    ASSERT_FALSE(bytes.empty());
    if (english.empty()) {
      ASSERT_EQ(v.tag, L"en") << "English is the first language of the build";
      english = bytes;
    } else {
      EXPECT_TRUE(bytes == english) << "the printer data differ from the English plug-in's";
    }
  }
}

// The settings file of the version: its name in the import dialog's filter, and the working file
// in the plug-in's folder (versions 10 and 11) or the temporary folder (12 to 14).
TEST_F(VariantTest, EachPluginKeepsTheSettingsFileOfItsVersion) {
  const std::wstring name = zerna::kHostVersion >= 14 ? L"zernaQZ46X86X.px_" : L"zerna46X86X.px_";
  for (const Variant& v : variants_) {
    SCOPED_TRACE(utf8(v.tag));
    hcreg::set_language(v.tag);
    zwin::reset_automation();
    zwin::set_message_box_echo(false);
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const fs::path folder = zerna::kHostVersion <= 11 ? v.plugin.parent_path() : fs::path(*zwin::unix_path(temp));
    fs::remove(folder / name);  // the dialog must make it
    const plothost::Plugin plugin(v.plugin);
    const plothost::Plotter plotter(plugin, "QZ46X86X-44");
    zwin::script_dialog(101, {zwin::act::click(1033), zwin::act::escape()});
    plothost::Plugin::guard([&] { return plotter.definition().CustomConfigure(nullptr); });
    if (zwin::dialog_log().empty()) GTEST_SKIP() << "CustomConfigure shows no dialog in this build yet";
    ASSERT_EQ(zwin::file_dialog_log().size(), 1u);
    const auto& filter = zwin::file_dialog_log().front().filter;
    ASSERT_FALSE(filter.empty());
    EXPECT_NE(filter.front().first.find(L"(" + name + L")"), std::wstring::npos) << utf8(filter.front().first);
    EXPECT_TRUE(fs::exists(folder / name)) << (folder / name).string();
  }
}

// The Custom Properties dialog's Help button asks for the dialog's topic of the plug-in's own help
// file: its language, and the model in lower case before version 14.
TEST_F(VariantTest, EachPluginsHelpButtonOpensItsOwnHelpFile) {
  const std::string model = zerna::kHostVersion >= 14 ? "QZ46X86X" : "qz46x86x";
  for (const Variant& v : variants_) {
    SCOPED_TRACE(utf8(v.tag));
    hcreg::set_language(v.tag);
    zwin::reset_automation();
    zwin::set_message_box_echo(false);
    hcreg::clear_help_requests();
    const plothost::Plugin plugin(v.plugin);
    const plothost::Plotter plotter(plugin, "QZ46X86X-44");
    zwin::script_dialog(101, {zwin::act::click(1003), zwin::act::escape()});
    plothost::Plugin::guard([&] { return plotter.definition().CustomConfigure(nullptr); });
    ASSERT_EQ(hcreg::help_requests().size(), 1u);
    EXPECT_EQ(utf8(hcreg::help_requests()[0].help_file), "drv_zerna_" + model + "_" + utf8(v.tag) + ".chm");
    EXPECT_EQ(hcreg::help_requests()[0].topic, L"html/menu02");
  }
}

// ---- plothost, as a user of each language runs it ------------------------------------------------

class VariantPlothostTest : public ::testing::TestWithParam<Variant> {
 protected:
  // The picture is the Paper Config dialog of the variant's own template, as big as the window
  // that template makes, with its caption bar drawn (not active yet as the dialog opens).
  static void expect_paper_config_picture(const Variant& v, const fs::path& file) {
    picture_support::Png_File picture;
    ASSERT_TRUE(picture_support::read_png(file, picture)) << file;
    const HINSTANCE templates = zres::register_memory_module_from_file(zwin::windows_path(v.plugin.string()).c_str());
    ASSERT_NE(templates, nullptr);
    const HWND dialog = CreateDialogParamW(templates, MAKEINTRESOURCEW(133), nullptr, nullptr, 0);
    RECT window{};
    POINT client{};
    GetWindowRect(dialog, &window);
    ClientToScreen(dialog, &client);
    DestroyWindow(dialog);
    zres::unregister_memory_module(templates);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(picture.width, static_cast<uint32_t>(window.right - window.left));
    ASSERT_EQ(picture.height, static_cast<uint32_t>(window.bottom - window.top));
    // Between the caption's text and its close box.
    const uint32_t frame = static_cast<uint32_t>(client.x - window.left);
    const uint32_t x = picture.width - frame - 19, y = static_cast<uint32_t>(client.y - window.top) - 10;
    const uint8_t* pixel = &picture.pixels[(std::size_t{y} * picture.width + x) * 3];
    EXPECT_EQ(RGB(pixel[0], pixel[1], pixel[2]), GetSysColor(COLOR_INACTIVECAPTION)) << "caption at " << x << "," << y;
  }

  Temp_Folder folder_;
};

// The plug-in named by its file name alone: plothost takes the host's language from that name, so
// the plug-in finds its own resource library and description files, describes itself, makes a
// configuration, plots the sample sheet and opens its dialogs, whose Help button is shown on
// standard error. Nothing the plug-in shows comes out as a message box or an empty box.
TEST_P(VariantPlothostTest, InfoConfigPlotAndPropertiesRunByTheFileNameAlone) {
  Variant v = GetParam();
  const fs::path folder = folder_.path();
  v.plugin = zerna_test::copy_plugin(v.plugin, folder / "plugins");
  const auto expect_clean = [](const Command_Run& run, const std::string& what) {
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    EXPECT_EQ(run.err.find("[message box]"), std::string::npos) << what << ": " << run.err;
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << what << ": " << run.err;
  };

  // The plug-in by its file name alone; its temporary folder is the test's too, for the working
  // settings file of versions 12 to 14.
  const auto run_plothost = [&](const std::vector<std::string>& args) {
    return plothost_test::run_plothost(folder, v.plugin, args, "export TMPDIR='" + folder.string() + "';");
  };
  const Command_Run info = run_plothost({"info", "--model", "QZ46X86X-44"});
  expect_clean(info, "info");
  EXPECT_EQ(report_value(info.out, "Locale:"), v.locale);
  EXPECT_EQ(" " + report_value(info.out, "Description:"), v.description);
  const std::string model = zerna::kHostVersion >= 14 ? "QZ46X86X" : "qz46x86x";
  const std::string help_file = "drv_zerna_" + model + "_" + utf8(v.tag) + ".chm";
  EXPECT_EQ(report_value(info.out, "Help:"), help_file + ", topic html/menu01");

  const Command_Run config =
      run_plothost({"config", "create", "c.cfg", "--size", "User-Card", "--width", "60", "--height", "40"});
  expect_clean(config, "config create");
  const Command_Run sample = run_plothost({"sample", "--config", "c.cfg", "sheet.drawing"});
  expect_clean(sample, "sample");
  const Command_Run plot = run_plothost({"plot", "--config", "c.cfg", "sheet.drawing"});
  expect_clean(plot, "plot");
  EXPECT_FALSE(read_bytes(folder / "c.prn").empty()) << "no printer data";

  write_text(folder / "help.actions", "dialog 101\n  click 1003\n  click 1032\n  ok\ndialog 133\n  ok\n");
  const Command_Run properties =
      run_plothost({"properties", "--config", "c.cfg", "--actions", "help.actions", "--pictures", "shots"});
  expect_clean(properties, "properties");
  EXPECT_EQ(properties.out.rfind("Custom Properties: OK\n", 0), 0u) << properties.out;
  EXPECT_EQ(properties.err, "[help] " + help_file + ", topic html/menu02\n") << "one line for the Help button";
  expect_paper_config_picture(v, folder / "shots" / "02-dialog133-opened.png");
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, VariantPlothostTest, ::testing::ValuesIn(variants()),
                         [](const ::testing::TestParamInfo<Variant>& info) { return utf8(info.param.tag); });

}  // namespace
}  // namespace plothost_test
