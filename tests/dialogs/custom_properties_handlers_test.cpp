// The handlers of the Custom Properties dialog through the loaded plug-in: the substitution rows'
// switches, the colour combos' close-up with the colour picker, the paper type, gamma, quality and
// bidirectional controls, and help. The user is played by the automation; the items, the working
// settings file and the controls are checked afterwards.
#include <win/gdi.h>
#include <zerna_build_config.h>

#include "dialog_test_support.h"
#include "host/plothost/text.h"
#include "settings_text_support.h"

namespace dialog_test {
namespace {

using Handlers = Dialog_Test;

// The enabled state of the controls the substitution rules govern, as a text of '1' and '0' in the
// order 1005, 1021, 1022, 1023, 1004, 1008, 1006, 1009, 1007, 1010.
zwin::UserAction read_enabled(std::string& out) {
  return act::run([&out](HWND dialog) {
    out.clear();
    for (int id :
         {kDraw2Black, kConvert1, kConvert2, kConvert3, kCompare1, kSwap1, kCompare2, kSwap2, kCompare3, kSwap3}) {
      out += zwin::control_state(dialog, id).enabled ? '1' : '0';
    }
  });
}

// ---- Substitution rows --------------------------------------------------------------------------

// Each switch flips its own box and member; a row's controls are enabled exactly when the master
// switch is on, "Convert all to black" off and, for its combos, its own box on. Switching a master
// off and on again brings every row back as it was.
TEST_F(Handlers, TheSwitchesEnableTheRowsAndRestoreThemAsTheyWere) {
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360,
                                                                   {{"RASTER_ChangeColor", "true"},
                                                                    {"RASTER_Draw2Black", "true"},
                                                                    {"RASTER_ConvertColor1", "true"},
                                                                    {"RASTER_ConvertColor2", "false"},
                                                                    {"RASTER_ConvertColor3", "true"}}));
  struct Step {
    const char* name;
    int click;  // 0: only look
    const char* enabled;
  };
  const Step steps[] = {
      {"opened with 1005 set", 0, "1000000000"},
      {"1001 off", kApplyColorConversion, "0000000000"},
      {"1001 on again: 1005 still keeps the rows off", kApplyColorConversion, "1000000000"},
      {"1005 off: each row by its own box", kDraw2Black, "1111110011"},
      {"row 2 on", kConvert2, "1111111111"},
      {"row 1 off", kConvert1, "1111001111"},
      {"1005 on", kDraw2Black, "1000000000"},
      {"1005 off: restored", kDraw2Black, "1111001111"},
  };
  std::vector<std::string> seen(std::size(steps));
  std::vector<zwin::UserAction> actions;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    if (steps[i].click != 0) actions.push_back(act::click(steps[i].click));
    actions.push_back(read_enabled(seen[i]));
  }
  actions.push_back(act::click(IDOK));
  EXPECT_TRUE(custom_configure(definition, actions));
  EXPECT_EQ(zwin::automation_errors(), std::vector<std::wstring>{});
  for (std::size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(seen[i], steps[i].enabled) << steps[i].name;
  const std::vector<std::pair<const wchar_t*, int>> items = {{L"RASTER_ChangeColor", 1},
                                                             {L"RASTER_Draw2Black", 0},
                                                             {L"RASTER_ConvertColor1", 0},
                                                             {L"RASTER_ConvertColor2", 1},
                                                             {L"RASTER_ConvertColor3", 1}};
  for (const auto& [key, value] : items) EXPECT_EQ(item_value(definition, key), value) << plothost::narrow(key);
}

// ---- The colour picker --------------------------------------------------------------------------

// The swatch that entry `index` of colour combo `id` shows: the entry drawn through WM_DRAWITEM into
// a memory context, read at the centre of its swatch square.
COLORREF swatch_of(HWND dialog, int id, int index) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 16);
  ReleaseDC(nullptr, screen);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_COMBOBOX;
  di.CtlID = static_cast<UINT>(id);
  di.itemID = static_cast<UINT>(index);
  di.itemAction = ODA_DRAWENTIRE;
  di.hwndItem = GetDlgItem(dialog, id);
  di.hDC = dc;
  di.rcItem = RECT{0, 0, 80, 16};
  di.itemData = static_cast<ULONG_PTR>(SendMessageW(di.hwndItem, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  SendMessageW(dialog, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&di));
  const COLORREF pixel = GetPixel(dc, 8, 8);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixel;
}

// "Other Colors" of swap combo 1008 chosen with the mouse, the picker answering `choice`.
TEST_F(Handlers, OtherColorsOpensThePickerAndTakesItsChoice) {
  struct Case {
    const char* name;
    const char* colour;  // RASTER_RGB_Swap1_IndexColor before
    int choice;          // the picker's cell; -1: Cancel
    int32_t current;     // the index the picker is handed
    int selection;       // of 1008 after the close-up
    int32_t written;     // the item after OK (and entry 8's item data)
    COLORREF swatch;     // of entry 8 from then on (the value drawn as a colour)
  };
  const Case cases[] = {
      {"cell 1 is red: the selection moves to Red", "0xFF0000", 1, 5, 1, 0x0000FF, RGB(255, 0, 0)},
      {"cell 10 stays on Other Colors", "0xFF0000", 10, 5, 8, 0x0101FF, RGB(255, 1, 1)},
      {"cell 7 is white: the selection moves to White", "0xFF0000", 7, 5, 0, 0x000000, RGB(0, 0, 0)},
      {"cancelled: back to the slot's standard colour", "0xFF0000", -1, 5, 5, 0xFF0000, RGB(0, 0, 0)},
      {"cell 0 is no choice", "0xFF0000", 0, 5, 5, 0xFF0000, RGB(0, 0, 0)},
      {"the current cell again is no choice", "0x0101FF", 10, 10, 8, 0x0101FF, RGB(255, 1, 1)},
      {"from black, which the picker knows as cell 7", "0xFFFFFF", 20, 7, 8, 0x003FFF, RGB(255, 63, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart_automation();
    VT_Plotter_Definition& definition = this->definition(make_config(kColour360, substitution_rows({c.colour})));
    zwin::queue_color_choice(c.choice < 0 ? 256 : c.choice);
    zwin::WindowState after;
    COLORREF swatch = 0;
    EXPECT_TRUE(custom_configure(definition,
                                 {act::pick(kSwap1, 8), look([&](HWND dialog) {
                                    after = zwin::control_state(dialog, kSwap1);
                                    swatch = swatch_of(dialog, kSwap1, 8);
                                  }),
                                  act::click(IDOK)}));
    ASSERT_EQ(zwin::color_picker_calls().size(), 1u);
    const zwin::ColorPickerCall& call = zwin::color_picker_calls()[0];
    EXPECT_EQ(call.current, c.current);
    EXPECT_EQ((std::array{call.count, call.arg4, call.arg5}), (std::array<int32_t, 3>{256, 0, 0}));
    EXPECT_EQ(call.context_type, static_cast<DWORD>(OBJ_MEMDC)) << "a memory context";
    EXPECT_EQ(call.palette, nullptr) << "a true-colour display has no dialog palette";
    EXPECT_EQ(GetObjectType(call.context), 0u) << "the memory context is deleted";
    EXPECT_EQ(after.selection, c.selection);
    ASSERT_EQ(after.item_data.size(), 9u);
    EXPECT_EQ(after.item_data[8], static_cast<uint32_t>(c.written));
    if (c.choice >= 1 && c.written != 0xFF0000) {
      EXPECT_EQ(swatch, c.swatch);
    }
    EXPECT_EQ(item_value(definition, L"RASTER_RGB_Swap1_IndexColor"), c.written);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
  }
}

// Only "Other Colors" chosen with the mouse opens the picker: not a compare combo (which has no such
// entry), not another entry, not a list closed with Escape, not a selection made with the arrow
// keys (which sends no close-up; OK still writes the selected entry).
TEST_F(Handlers, NothingButOtherColorsChosenWithTheMouseOpensThePicker) {
  struct Case {
    const char* name;
    zwin::UserAction action;
    const wchar_t* key;
    int32_t written;
  };
  const Case cases[] = {
      {"compare combo, last entry", act::pick(kCompare1, 7), L"RASTER_RGB_Compare1_IndexColor", 0xFFFFFF},
      {"swap combo, Green", act::pick(kSwap1, L"Green"), L"RASTER_RGB_Swap1_IndexColor", 0x00FF00},
      {"swap combo, list cancelled", act::cancel_list(kSwap1), L"RASTER_RGB_Swap1_IndexColor", 0xFF0000},
      {"swap combo, arrow keys to Other Colors", act::arrow_select(kSwap1, 8), L"RASTER_RGB_Swap1_IndexColor",
       0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart_automation();
    VT_Plotter_Definition& definition = this->definition(make_config(kColour360, substitution_rows({"0xFF0000"})));
    zwin::queue_color_choice(10);
    EXPECT_TRUE(custom_configure(definition, {c.action, act::click(IDOK)}));
    EXPECT_EQ(zwin::automation_errors(), std::vector<std::wstring>{});
    EXPECT_EQ(zwin::color_picker_calls().size(), 0u);
    EXPECT_EQ(zwin::color_picker_init_count(), 0);
    EXPECT_EQ(item_value(definition, c.key), c.written);
  }
}

// How many loads of a module are outstanding: the frees it takes to unload it.
int unload_module(const wchar_t* name) {
  int frees = 0;
  while (const HMODULE module = GetModuleHandleW(name)) {
    FreeLibrary(module);
    if (++frees > 100) break;
  }
  return frees;
}

// Each dialog loads the picker once, on its first "Other Colors", initialises it then (also when
// an earlier dialog loaded it) and never frees it; on a 256-colour display the picker's context
// carries the dialog palette.
TEST_F(Handlers, EachDialogLoadsAndInitialisesThePickerOnceAndKeepsIt) {
  zwin::set_display(zwin::Display::palette_256);
  unload_module(L"color.dll");
  for (int dialog = 1; dialog <= 2; ++dialog) {
    SCOPED_TRACE(dialog);
    VT_Plotter_Definition& definition =
        this->definition(make_config(kColour360, substitution_rows({nullptr, nullptr})));
    zwin::queue_color_choice(30);
    zwin::queue_color_choice(40);
    EXPECT_TRUE(custom_configure(definition, {act::pick(kSwap1, 8), act::pick(kSwap2, 8), act::click(IDOK)}));
    EXPECT_EQ(zwin::color_picker_init_count(), dialog);
    ASSERT_EQ(zwin::color_picker_calls().size(), 2u * static_cast<std::size_t>(dialog));
    for (const auto& call : zwin::color_picker_calls()) EXPECT_NE(call.palette, nullptr) << "dialogPalette is selected";
    EXPECT_EQ(item_value(definition, L"RASTER_RGB_Swap1_IndexColor"), 0x007FFF);
    EXPECT_EQ(item_value(definition, L"RASTER_RGB_Swap2_IndexColor"), 0x00BFFF);
  }
  EXPECT_EQ(unload_module(L"color.dll"), 2) << "one load per dialog, none freed";
}

// A picker that cannot be loaded, or that lacks DoColorDialog, opens nothing and says nothing; the
// selection goes back to the slot's colour when it is a standard one. A library that failed to load
// is tried again at the next choice; one without the picker is not loaded again.
TEST_F(Handlers, WithoutAUsablePickerNothingOpensAndTheSelectionReturns) {
  struct Case {
    const char* name;
    std::wstring redirect;
    const wchar_t* module;  // the file the library is loaded from
    int inits;
  };
  const Case cases[] = {
      {"color.dll cannot be loaded", L"", L"color.dll", 0},
      {"color.dll without DoColorDialog", zwin::windows_path(ZERNA_TEST_COLOR_NO_DIALOG), L"color-no-dialog.dll", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart_automation();
    unload_module(L"color.dll");
    ASSERT_TRUE(zwin::redirect_module(L"color.dll", c.redirect));
    VT_Plotter_Definition& definition =
        this->definition(make_config(kColour360, substitution_rows({"0xFF0000", "0x0101FF"})));
    zwin::queue_color_choice(1);
    int selection1 = -2, selection2 = -2;
    EXPECT_TRUE(custom_configure(definition,
                                 {act::pick(kSwap1, 8), act::pick(kSwap2, 8), look([&](HWND dialog) {
                                    selection1 = zwin::control_state(dialog, kSwap1).selection;
                                    selection2 = zwin::control_state(dialog, kSwap2).selection;
                                  }),
                                  act::click(IDOK)}));
    EXPECT_EQ(zwin::color_picker_calls().size(), 0u);
    EXPECT_EQ(zwin::color_picker_init_count(), c.inits);
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
    EXPECT_EQ(selection1, 5) << "back to Blue";
    EXPECT_EQ(selection2, 8) << "a colour that is no standard one stays on Other Colors";
    EXPECT_EQ(item_value(definition, L"RASTER_RGB_Swap1_IndexColor"), 0xFF0000);
    EXPECT_EQ(item_value(definition, L"RASTER_RGB_Swap2_IndexColor"), 0x0101FF);
    zwin::remove_module_redirects();
    EXPECT_EQ(unload_module(c.module), c.inits) << "a library without the picker is loaded once and kept";
  }
}

TEST_F(Handlers, PictureOfThePickerOpenedFromTheDialog) {
  zwin::set_display(zwin::Display::palette_256);
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360, substitution_rows({nullptr})));
  zwin::script_dialog(100, {picture("custom_properties_colour_picker"), act::click(IDCANCEL)});
  EXPECT_TRUE(custom_configure(definition, {act::pick(kSwap1, 8), act::click(IDOK)}));
  ASSERT_EQ(zwin::color_picker_calls().size(), 1u);
  EXPECT_TRUE(zwin::color_picker_calls()[0].shown);
  EXPECT_TRUE(fs::exists(fs::path(ZERNA_TEST_PICTURE_DIR) / "custom_properties_colour_picker.png"));
}

// ---- Paper type, gamma, quality, bidirectional ------------------------------------------------------

// The per-resolution items and their values in field order, as the dialog writes them.
std::vector<std::optional<int32_t>> paper_items(const VT_Plotter_Definition& definition, int dpi) {
  std::vector<std::optional<int32_t>> values;
  for (const char* key : kKeyStems)
    values.push_back(item_value(definition, plothost::widen(std::string(key) + "_" + std::to_string(dpi)).c_str()));
  return values;
}

std::vector<std::optional<int32_t>> as_items(const Block_Values& values) { return {values.begin(), values.end()}; }

// Changing the paper stores the one left (gamma, bidirectional and the Paper Config values), loads
// the chosen one and shows it; OK then writes the chosen paper.
TEST_F(Handlers, AnotherPaperStoresTheFirstAndLoadsTheSecond) {
  const Block_Values paper02 = {0, 0, -7, 3, 10, 2, 1, 4, 3, 1, 14};
  write_text(working_file(), settings_text({{"paper02/dpi360", paper02}}));
  VT_Plotter_Definition& definition = this->definition(make_config(
      kColour360,
      {{"GammaMode_360", "1"}, {"BothSideProcess_360", "1"}, {"InkDensity_360", "12"}, {"ColorCorrectMode", "1"}}));
  zwin::WindowState gamma, quality, bidirectional;
  EXPECT_TRUE(custom_configure(
      definition,
      {act::pick(kGamma, 0), act::click(kBidirectional), act::pick(kPaperType, 1), look([&](HWND dialog) {
         gamma = zwin::control_state(dialog, kGamma);
         quality = zwin::control_state(dialog, kQuality);
         bidirectional = zwin::control_state(dialog, kBidirectional);
       }),
       act::click(IDOK)}));
  EXPECT_EQ(gamma.items, (std::vector<std::wstring>{L"1.8", L"2.2"}));
  EXPECT_EQ(gamma.selection, 0);
  EXPECT_EQ(quality.items.size(), 2u);
  EXPECT_EQ(quality.selection, 1);
  EXPECT_TRUE(quality.enabled);
  EXPECT_EQ(bidirectional.check, 0);
  EXPECT_EQ(item_value(definition, L"PaperKindMode_mk_color"), 1);
  EXPECT_EQ(paper_items(definition, 360), as_items(paper02));
  const std::string text = working_text();
  EXPECT_EQ(written_block(text, 1, 360), block_line({0, 0, 12, 0, 0, 0, 0, 1, 0, 3, 0})) << "paper01 as it was left";
  EXPECT_EQ(written_block(text, 2, 360), block_line(paper02));
}

// Choosing the paper that is current again drops its changes: the stored gamma comes back.
TEST_F(Handlers, TheSamePaperAgainBringsBackItsStoredGamma) {
  write_text(working_file(), settings_text({{"paper03/dpi720", {0, 1, 0, 0, 0, 0, 0, 1, 0, 3, 0}}}));
  VT_Plotter_Definition& definition =
      this->definition(make_config(kColour720, {{"PaperKindMode_mk_color", "2"}, {"GammaMode_720", "1"}}));
  int shown = -1;
  EXPECT_TRUE(custom_configure(
      definition,
      {act::pick(kGamma, 1), act::pick(kPaperType, 2),
       look([&](HWND dialog) { shown = zwin::control_state(dialog, kGamma).selection; }), act::click(IDOK)}));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(item_value(definition, L"GammaMode_720"), 0);
}

// In monochrome mode the quality list stays empty and disabled after a paper change; the gamma
// list is the ordinary one (every shipped paper's wide-gamma flag is 0).
TEST_F(Handlers, InMonochromeModeThePaperChangeLeavesTheQualityListEmpty) {
  const Block_Values paper13 = {1, 0, 4, 0, 0, 0, 0, 2, 0, 2, 0};
  write_text(working_file(), settings_text({{"paper13/dpi360", paper13}}));
  VT_Plotter_Definition& definition = this->definition(make_config(kMono360));
  zwin::WindowState quality, gamma;
  EXPECT_TRUE(custom_configure(definition,
                               {act::pick(kPaperType, 2), look([&](HWND dialog) {
                                  quality = zwin::control_state(dialog, kQuality);
                                  gamma = zwin::control_state(dialog, kGamma);
                                }),
                                act::click(IDOK)}));
  EXPECT_TRUE(quality.items.empty());
  EXPECT_FALSE(quality.enabled);
  EXPECT_EQ(gamma.items, (std::vector<std::wstring>{L"1.8", L"2.2"}));
  EXPECT_EQ(gamma.selection, 1);
  EXPECT_EQ(item_value(definition, L"PaperKindMode_mk_mono"), 2);
  EXPECT_EQ(paper_items(definition, 360), as_items(paper13));
}

TEST_F(Handlers, PictureAfterAPaperChange) {
  VT_Plotter_Definition& definition = this->definition(make_config(kColour720, {{"RASTER_ChangeColor", "true"}}));
  EXPECT_FALSE(custom_configure(definition,
                                {act::pick(kPaperType, 1), act::click(kBidirectional),
                                 picture("custom_properties_paper_changed"), act::click(IDCANCEL)}));
  EXPECT_TRUE(fs::exists(fs::path(ZERNA_TEST_PICTURE_DIR) / "custom_properties_paper_changed.png"));
}

// ---- Help -------------------------------------------------------------------------------------------

// "Help" asks the host's viewer for the dialog's topic of the build's help file; F1 asks nothing.
TEST_F(Handlers, HelpOpensTheDialogsTopicAndF1Nothing) {
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360));
  hcreg::clear_help_requests();
  EXPECT_FALSE(custom_configure(definition, {act::f1(), act::click(kHelp), act::click(IDCANCEL)}));
  ASSERT_EQ(hcreg::help_requests().size(), 1u);
  const hcreg::HelpRequest& request = hcreg::help_requests()[0];
  const std::wstring model = ZERNA_HOST_VERSION >= 14 ? L"QZ46X86X" : L"qz46x86x";
  EXPECT_EQ(request.help_file, L"drv_zerna_" + model + L"_" + ZERNA_TEST_LANGUAGE + L".chm");
  EXPECT_EQ(request.topic, L"html/menu02");
  EXPECT_EQ(request.command, 0u);
  EXPECT_EQ(message_texts(), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace dialog_test
