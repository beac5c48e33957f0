// The Custom Properties dialog through the loaded plug-in: CustomConfigure over a host window, the
// user played by the automation, the configuration's items and the working settings file checked
// afterwards.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "dialog_test_support.h"
#include "paper_config_support.h"
#include "settings_text_support.h"

namespace dialog_test {
namespace {

using Dialog = Dialog_Test;

// ---- Cancel -----------------------------------------------------------------------------------

TEST_F(Dialog, CancelLeavesEveryItemAsItWas) {
  struct Case {
    const char* name;
    std::vector<zwin::UserAction> actions;
  };
  const Case cases[] = {
      {"Cancel button", {act::click(IDCANCEL)}},
      {"Escape", {act::escape()}},
      {"nothing done (the window system cancels)", {}},
      {"boxes ticked, then Cancel",
       {act::click(kBidirectional), act::click(kApplyColorConversion), act::click(IDCANCEL)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VT_Plotter_Definition& definition = this->definition(make_config(kColour360));
    const auto before = all_item_values(definition);
    EXPECT_FALSE(custom_configure(definition, c.actions));
    EXPECT_EQ(all_item_values(definition), before);
    EXPECT_EQ(zwin::automation_errors(), std::vector<std::wstring>{});
  }
  EXPECT_EQ(message_texts(), std::vector<std::wstring>{}) << "a missing working file is made without a word";
  EXPECT_EQ(working_text().size(), kDefaultTextSize);
}

// ---- OK ---------------------------------------------------------------------------------------

TEST_F(Dialog, OkWithoutChangeWritesItemsAsReadAndNormalisesTheWorkingFile) {
  // A valid file in another layout (CR LF, other indentation) with values of its own.
  const std::array<int, 11> p360 = {0, 0, -20, 5, 30, 2, 1, 4, 3, 2, 9};
  const std::array<int, 11> p720 = {1, 1, 12, 7, -30, 1, 2, 5, 4, 1, 8};
  write_text(working_file(), settings_text(p360, p720, "\r\n", "\t"));
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360));
  const auto before = all_item_values(definition);

  EXPECT_TRUE(custom_configure(definition, {act::click(IDOK)}));
  const std::string text = working_text();
  // paper01 at 360 dpi now holds what the dialog showed: the items' values.
  EXPECT_EQ(text, settings_text({1, 1, 0, 0, 0, 0, 0, 1, 0, 3, 0}, p720)) << "the 102-line layout";
  EXPECT_EQ(lines_of(text).size(), 102u);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // The items of the dialog's family hold what was read; the other family the 720 dpi block.
  auto expected = before;
  const int first720 = 30;
  const std::array<int, 11> key_order_720 = {p720[0], p720[1], p720[4], p720[2], p720[3], p720[7],
                                             p720[5], p720[8], p720[9], p720[6], p720[10]};
  for (std::size_t i = 0; i < key_order_720.size(); ++i) expected[first720 + i] = key_order_720[i];
  EXPECT_EQ(all_item_values(definition), expected);
  EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
}

// The dialog writes its values into the bound family and the other family from the store: the
// values differ per family in the items and in the working file, so each write shows where it
// came from.
TEST_F(Dialog, OkWritesTheBoundFamilyFromTheDialogAndTheOtherFromTheStore) {
  struct Case {
    const char* entry;
    float dpi;                 // 0: the entry's own
    int ink_360, ink_720;      // the items after OK
    const wchar_t* caption;
    int stored_360, stored_720;  // paper01's inkdensity in the working file after OK
  };
  // Items before: InkDensity_360 11, InkDensity_720 22. Working file: paper01 5 at 360, 7 at 720.
  const Case cases[] = {
      {kColour360, 0, 11, 7, L"Quality Selection: Fast", 11, 7},
      {kColour720, 0, 5, 22, L"Quality Selection: High", 5, 22},
      {kColour720, 600.0f, 5, 22, L"Quality Selection: High", 5, 7},  // no block at 600 dpi: nothing stored
      {kColour720, 359.9f, 5, 22, L"Quality Selection: High", 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " at " + std::to_string(c.dpi));
    write_text(working_file(), settings_text({1, 1, 5, 0, 0, 0, 0, 1, 0, 3, 0}, {1, 1, 7, 0, 0, 0, 0, 1, 0, 3, 0}));
    VT_Plotter_Definition& definition =
        this->definition(make_config(c.entry, {{"InkDensity_360", "11"}, {"InkDensity_720", "22"}}));
    if (c.dpi != 0) selected_entry(definition)->set_resolution(c.dpi, c.dpi);
    std::wstring caption;
    EXPECT_TRUE(custom_configure(
        definition,
        {look([&](HWND dialog) { caption = zwin::control_state(dialog, kQualityLabel).text; }), act::click(IDOK)}));
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(item_value(definition, L"InkDensity_360"), c.ink_360);
    EXPECT_EQ(item_value(definition, L"InkDensity_720"), c.ink_720);
    const std::vector<std::string> lines = lines_of(working_text());
    ASSERT_EQ(lines.size(), 102u);
    EXPECT_NE(lines[3].find("<inkdensity>" + std::to_string(c.stored_360) + "</inkdensity>"), std::string::npos)
        << lines[3];
    EXPECT_NE(lines[53].find("<inkdensity>" + std::to_string(c.stored_720) + "</inkdensity>"), std::string::npos)
        << lines[53];
  }
}

TEST_F(Dialog, WithoutTheOtherFamilysItemsOkWritesNothingThereAndCloses) {
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360, {{"InkDensity_360", "9"}}));
  std::vector<const wchar_t*> keys_720(custom_keys().begin() + 30, custom_keys().end());
  remove_items(definition, keys_720);
  EXPECT_TRUE(custom_configure(definition, {act::click(IDOK)}));
  for (const wchar_t* key : keys_720) EXPECT_EQ(item_value(definition, key), std::nullopt);
  EXPECT_EQ(item_value(definition, L"InkDensity_360"), 9);
}

// ---- What the dialog shows ----------------------------------------------------------------------

// The dialog's controls as the user sees them.
struct Shown {
  zwin::WindowState paper, quality, gamma, bidirectional;
  std::vector<zwin::WindowState> colours, switches;
};

zwin::UserAction read_controls(Shown& shown) {
  return act::run([&shown](HWND dialog) {
    shown.paper = zwin::control_state(dialog, kPaperType);
    shown.quality = zwin::control_state(dialog, kQuality);
    shown.gamma = zwin::control_state(dialog, kGamma);
    shown.bidirectional = zwin::control_state(dialog, kBidirectional);
    for (int id : {kCompare1, kCompare2, kCompare3, kSwap1, kSwap2, kSwap3})
      shown.colours.push_back(zwin::control_state(dialog, id));
    for (int id : {kApplyColorConversion, kDraw2Black, kConvert1, kConvert2, kConvert3}) {
      shown.switches.push_back(zwin::control_state(dialog, id));
    }
  });
}

TEST_F(Dialog, WithoutCustomItemsTheControlsAreEmptyOrFirstAndOkWritesNothing) {
  struct Case {
    const char* entry;
    std::size_t papers;
    bool quality_enabled;
  };
  for (const Case& c : {Case{kColour360, 10, true}, Case{kMono720, 6, false}}) {
    SCOPED_TRACE(c.entry);
    VT_Plotter_Definition& definition = this->definition(make_config(c.entry));
    remove_items(definition);
    Shown shown;
    EXPECT_TRUE(custom_configure(definition, {read_controls(shown), act::click(IDOK)}));
    for (const auto& combo : shown.colours) {
      EXPECT_TRUE(combo.items.empty()) << combo.id;
      EXPECT_FALSE(combo.enabled) << combo.id;
    }
    for (const auto& box : shown.switches) EXPECT_EQ(box.check, 0) << box.id;
    EXPECT_TRUE(shown.switches[0].enabled);
    for (std::size_t i = 1; i < shown.switches.size(); ++i)
      EXPECT_FALSE(shown.switches[i].enabled) << shown.switches[i].id;
    EXPECT_EQ(shown.paper.items.size(), c.papers);
    EXPECT_EQ(shown.paper.selection, 0);
    EXPECT_EQ(shown.quality.enabled, c.quality_enabled);
    EXPECT_EQ(shown.quality.items.size(), c.quality_enabled ? 2u : 0u);
    EXPECT_EQ(shown.quality.selection, c.quality_enabled ? 0 : -1);
    EXPECT_EQ(shown.gamma.items, (std::vector<std::wstring>{L"1.8", L"2.2"}));
    EXPECT_EQ(shown.gamma.selection, 0);
    EXPECT_EQ(shown.bidirectional.check, 0);
    for (const auto& value : all_item_values(definition)) EXPECT_EQ(value, std::nullopt) << "no item is made";
  }
}

// A key read with its capability: without the capability its item reads as its fallback (shown so)
// and OK writes that back.
TEST_F(Dialog, AnItemWithoutItsCapabilityReadsItsFallbackAndIsWrittenBack) {
  VT_Plotter_Definition& definition = this->definition(
      make_config(kColour720, {{"PaperThick_720", "7"}, {"BothSideProcess_720", "1"}, {"GammaMode_720", "1"}}));
  remove_capabilities(definition, {L"PaperThick_720", L"BothSideProcess_720", L"GammaMode_720"});
  Shown shown;
  EXPECT_TRUE(custom_configure(definition, {read_controls(shown), act::click(IDOK)}));
  EXPECT_EQ(shown.bidirectional.check, 0);
  EXPECT_EQ(shown.gamma.selection, 0);
  EXPECT_EQ(item_value(definition, L"PaperThick_720"), 1) << "paper thickness falls back to 1";
  EXPECT_EQ(item_value(definition, L"BothSideProcess_720"), 0);
  EXPECT_EQ(item_value(definition, L"GammaMode_720"), 0);
}

// Every value read only with its capability falls back when it is not read, its capability or its
// item missing, although the dialog before left other values: the controls show the fallbacks (the
// matte-black list on its first paper, the first quality and gamma, the box unticked, and in Paper
// Config every value 0 but the thickness 1), and OK writes them back into the items there are.
TEST_F(Dialog, AValueNotReadIsItsFallbackInTheControlsAndTheItems) {
  // None of them a fallback (the photo-black cartridge would show no paper at all).
  const std::vector<std::pair<std::string, std::string>> others = {{"Device_ID", "3"},
                                                                   {"CartrigeOpt", "1"},
                                                                   {"Color4Mode", "1"},
                                                                   {"PaperKindMode_mk_color", "4"},
                                                                   {"PaperKindMode_pk_color", "2"},
                                                                   {"ColorCorrectMode", "1"},
                                                                   {"GammaMode_720", "1"},
                                                                   {"MonoGammaMode_720", "4"},
                                                                   {"BothSideProcess_720", "1"}};
  const std::vector<std::pair<std::string, std::string>> custom = items_of(kStart, "_720", others);
  const Values fallbacks = {0, 0, 0, 0, 1, 0, 0, 0};
  struct Case {
    const char* name;
    bool items;  // the items are there, only their capabilities missing
  };
  for (const Case& c : {Case{"without capabilities", true}, Case{"without items", false}}) {
    SCOPED_TRACE(c.name);
    // The dialog before reads every value: kStart is Paper Config's then.
    Paper_Config_Shown before;
    EXPECT_FALSE(paper_config(this->definition(make_config(kColour720, custom)), {read(before), act::click(IDCANCEL)},
                              {act::click(IDCANCEL)}));
    ASSERT_EQ(before, shown_for(kStart));

    VT_Plotter_Definition& definition = this->definition(make_config(kColour720, custom));
    if (c.items) {
      remove_capabilities(definition);
    } else {
      remove_items(definition);
    }
    Shown controls;
    Paper_Config_Shown paper;
    EXPECT_TRUE(
        paper_config(definition, {read(paper), act::click(IDCANCEL)}, {read_controls(controls), act::click(IDOK)}));
    EXPECT_EQ(controls.paper.items.size(), 10u);
    EXPECT_EQ((std::array{controls.paper.selection, controls.quality.selection, controls.gamma.selection,
                          controls.bidirectional.check}),
              (std::array{0, 0, 0, 0}));
    EXPECT_EQ(paper, shown_for(fallbacks));
    if (c.items) {
      for (const auto& [key, value] : others) {
        EXPECT_EQ(item_value(definition, plothost::widen(key).c_str()), 0) << key;
      }
      EXPECT_EQ(stored(definition, "_720"), fallbacks);
    } else {
      for (const auto& value : all_item_values(definition)) EXPECT_EQ(value, std::nullopt) << "no item is made";
    }
  }
}

// Where the store has no block for the current paper (photo-black cartridge, a paper index outside
// the list), OK writes nothing for the other family and stores nothing.
TEST_F(Dialog, WithoutAStoreBlockTheOtherFamilyIsLeftAlone) {
  struct Case {
    const char* entry;
    std::pair<std::string, std::string> setting;
    std::size_t papers;
  };
  const Case cases[] = {
      {kColour360, {"CartrigeOpt", "1"}, 0},
      {kMono360, {"CartrigeOpt", "1"}, 0},
      {kColour360, {"PaperKindMode_mk_color", "12"}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.setting.first);
    VT_Plotter_Definition& definition =
        this->definition(make_config(c.entry, {c.setting, {"InkDensity_360", "4"}, {"InkDensity_720", "33"}}));
    Shown shown;
    EXPECT_TRUE(custom_configure(definition, {read_controls(shown), act::click(IDOK)}));
    EXPECT_EQ(shown.paper.items.size(), c.papers);
    EXPECT_EQ(shown.paper.selection, -1);
    EXPECT_EQ(shown.gamma.items, (std::vector<std::wstring>{L"1.8", L"2.2"}));
    EXPECT_EQ(item_value(definition, plothost::widen(c.setting.first).c_str()),
              std::stoi(c.setting.second));
    EXPECT_EQ(item_value(definition, L"InkDensity_360"), 4);
    EXPECT_EQ(item_value(definition, L"InkDensity_720"), 33);
    EXPECT_EQ(working_text().size(), kDefaultTextSize) << "the store kept the defaults";
  }
}

TEST_F(Dialog, ABidirectionalValueOtherThanZeroOrOneLeavesTheBoxAndIsKept) {
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360, {{"BothSideProcess_360", "2"}}));
  Shown shown;
  EXPECT_TRUE(custom_configure(definition, {read_controls(shown), act::click(IDOK)}));
  EXPECT_EQ(shown.bidirectional.check, 0);
  EXPECT_EQ(item_value(definition, L"BothSideProcess_360"), 2);
}

TEST_F(Dialog, CheckBoxesAndColourEntriesReachTheItems) {
  VT_Plotter_Definition& definition = this->definition(make_config(
      kColour360,
      {{"RASTER_ChangeColor", "true"}, {"RASTER_ConvertColor2", "true"}, {"RASTER_RGB_Swap2_IndexColor", "0x0101FF"}}));
  Shown shown;
  EXPECT_TRUE(custom_configure(definition,
                               {read_controls(shown), act::pick(kCompare2, L"Cyan"), act::pick(kSwap2, L"Blue"),
                                act::click(kApplyColorConversion), act::click(IDOK)}));
  // Enabled by the two switches and row 2's box only.
  const std::vector<bool> enabled = {false, true, false, false, true, false};
  for (std::size_t i = 0; i < enabled.size(); ++i)
    EXPECT_EQ(shown.colours[i].enabled, enabled[i]) << shown.colours[i].id;
  EXPECT_EQ(shown.colours[4].selection, 8) << "a colour that is no standard one selects Other Colors";
  EXPECT_EQ(shown.colours[4].item_data[8], 0x0101FFu);
  EXPECT_EQ(item_value(definition, L"RASTER_ChangeColor"), 0) << "the master switch clicked off";
  EXPECT_EQ(item_value(definition, L"RASTER_ConvertColor2"), 1);
  EXPECT_EQ(item_value(definition, L"RASTER_RGB_Compare2_IndexColor"), 0xFFFF00);
  EXPECT_EQ(item_value(definition, L"RASTER_RGB_Swap2_IndexColor"), 0xFF0000);
}

// ---- The working settings file at opening ---------------------------------------------------------

TEST_F(Dialog, AnInvalidWorkingFileIsReportedOnceAndReplacedByTheDefaults) {
  std::string text = settings_text({1, 1, 0, 0, 0, 0, 0, 1, 0, 3, 0}, {1, 1, 0, 0, 0, 0, 0, 1, 0, 3, 0});
  text.erase(text.find("</dpi720>"), 9);
  write_text(working_file(), text);
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360));
  EXPECT_FALSE(custom_configure(definition, {act::click(IDCANCEL)}));
  ASSERT_EQ(zwin::message_box_log().size(), 1u);
  const auto& box = zwin::message_box_log()[0];
  EXPECT_EQ(box.text, L"The contents of the definition file are incorrect.\nDefaults will be used.");
  EXPECT_EQ(box.caption, L"Custom Properties Error");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONHAND));
  EXPECT_EQ(working_text().size(), kDefaultTextSize);
  EXPECT_EQ(lines_of(working_text()).size(), 102u);

  // The next opening finds a valid file: no message, and the file is only read.
  const std::string valid = settings_text({0, 0, 3, 0, 0, 0, 0, 1, 0, 3, 0}, {1, 1, 0, 0, 0, 0, 0, 1, 0, 3, 0}, "\r\n");
  write_text(working_file(), valid);
  zwin::clear_message_box_log();
  EXPECT_FALSE(custom_configure(this->definition(make_config(kColour360)), {act::click(IDCANCEL)}));
  EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
  EXPECT_EQ(working_text(), valid);
}

TEST_F(Dialog, AWorkingFileThatCannotBeReadIsLeftAloneAndTheDefaultsAreUsed) {
  const std::string valid = settings_text({0, 0, 3, 0, 0, 0, 0, 1, 0, 3, 0}, {1, 1, 0, 0, 0, 0, 0, 1, 0, 3, 0});
  write_text(working_file(), valid);
  zwin::fault::arm({zwin::fault::Op::open, 1, zwin::windows_path(working_file().string()), 0, -1});
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360));
  EXPECT_FALSE(custom_configure(definition, {act::click(IDCANCEL)}));
  EXPECT_EQ(zwin::fault::fired(), 1);
  ASSERT_EQ(zwin::message_box_log().size(), 1u);
  EXPECT_NE(zwin::message_box_log()[0].text.find(zwin::windows_path(working_file().string())), std::wstring::npos)
      << "the message names the file";
  EXPECT_EQ(working_text(), valid);
}

// A rewrite that fails keeps the previous file whole; the items are written all the same.
TEST_F(Dialog, AFailedRewriteKeepsThePreviousFileAndSaysSo) {
  const std::string valid = settings_text({0, 0, 3, 0, 0, 0, 0, 1, 0, 3, 0}, {1, 1, 0, 0, 0, 0, 0, 1, 0, 3, 0}, "\r\n");
  write_text(working_file(), valid);
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360));
  const fs::path folder = working_file().parent_path();
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".lock")) names.push_back(name);  // the lock between processes stays
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  zwin::fault::arm({zwin::fault::Op::write, 1, zwin::windows_path(folder.string()), 0, -1});
  EXPECT_TRUE(custom_configure(definition, {act::click(kApplyColorConversion), act::click(IDOK)}));
  EXPECT_EQ(zwin::fault::fired(), 1);
  EXPECT_EQ(working_text(), valid);
  ASSERT_EQ(zwin::message_box_log().size(), 1u);
  EXPECT_EQ(zwin::message_box_log()[0].caption, L"Custom Properties Error");
  EXPECT_NE(zwin::message_box_log()[0].text.find(L"could not be saved"), std::wstring::npos);
  EXPECT_EQ(item_value(definition, L"RASTER_ChangeColor"), 1);
  EXPECT_EQ(listing(), before) << "no temporary file is left";
}

// ---- Who owns the definition ----------------------------------------------------------------------

// The host owns its definition directly or holds it by a smart pointer; either way the call neither
// deletes it nor keeps a reference, whether the dialog ends with OK, Cancel or an exception.
TEST_F(Dialog, CustomConfigureNeitherDeletesNorKeepsTheHostsDefinition) {
  struct Ending {
    const char* name;
    std::vector<zwin::UserAction> actions;
    bool throws;
  };
  const Ending endings[] = {
      {"OK", {act::click(IDOK)}, false},
      {"Cancel", {act::click(IDCANCEL)}, false},
      {"exception", {act::run([](HWND) { throw std::runtime_error("raised inside the dialog"); })}, true},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    // Owned directly (the plotter keeps it in a unique_ptr).
    VT_Plotter_Definition& owned = this->definition(make_config(kColour360));
    if (ending.throws) {
      EXPECT_THROW(custom_configure(owned, ending.actions), std::runtime_error);
    } else {
      custom_configure(owned, ending.actions);
    }
    EXPECT_EQ(SPMP().reference_count(&owned), 0);
    EXPECT_TRUE(owned.get_plotter_configuration()) << "still alive";

    // Held by the host's smart pointer.
    const VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);
    VT_Smart_Pointer<VT_Plotter_Definition> held(plugin_->create_definition(handler).release());
    if (ending.throws) {
      EXPECT_THROW(custom_configure(*held, ending.actions), std::runtime_error);
    } else {
      custom_configure(*held, ending.actions);
    }
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_TRUE(held->get_plotter_configuration()) << "still alive";
  }
}

// ---- The 256-colour display --------------------------------------------------------------------

// The colour combos draw with the dialog's palette: once realised, the display's system palette
// holds the grey ramp at 226-245.
TEST_F(Dialog, OnA256ColourDisplayTheGreysReachTheSystemPalette) {
  zwin::set_display(zwin::Display::palette_256);
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360));
  std::vector<PALETTEENTRY> system(256);
  EXPECT_FALSE(custom_configure(definition, {look([&](HWND dialog) {
                                               zwin::render_window(dialog);  // the combos draw their entries
                                               const HDC screen = CreateCompatibleDC(nullptr);
                                               EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, system.data()), 256u);
                                               DeleteDC(screen);
                                             }),
                                             act::click(IDCANCEL)}));
  const int greys[] = {0, 13, 26, 40, 53, 67, 80, 93, 107, 120, 134, 147, 161, 174, 187, 201, 214, 228, 241, 255};
  for (int i = 0; i < 20; ++i) {
    const PALETTEENTRY& e = system[226 + static_cast<std::size_t>(i)];
    EXPECT_EQ((std::array{e.peRed, e.peGreen, e.peBlue}),
              (std::array<BYTE, 3>{BYTE(greys[i]), BYTE(greys[i]), BYTE(greys[i])}))
        << "entry " << 226 + i;
  }
}

// ---- Pictures -------------------------------------------------------------------------------------

TEST_F(Dialog, PicturesOfTheOpenedDialog) {
  struct Case {
    const char* entry;
    const char* picture;
    std::vector<std::pair<std::string, std::string>> custom;
  };
  const Case cases[] = {
      {kColour720, "custom_properties_colour", substitution_rows({"0x0101FF"})},
      {kMono360, "custom_properties_monochrome", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    VT_Plotter_Definition& definition = this->definition(make_config(c.entry, c.custom));
    EXPECT_FALSE(custom_configure(definition, {picture(c.picture), act::click(IDCANCEL)}));
    EXPECT_TRUE(fs::exists(fs::path(ZERNA_TEST_PICTURE_DIR) / (std::string(c.picture) + ".png")));
  }
}

}  // namespace
}  // namespace dialog_test
