// The Custom Properties dialog's process-wide state (settingsCommitted, currentPaperParams,
// dialogPalette, defaultsRow) and members, which the host cannot see: the dialog class of this program's own
// copy of the plug-in's code runs over definitions of the loaded plug-in, with the loaded plug-in's
// resources (template 101, the colour names).
#include <win/gdi.h>

#include "dialog_test_support.h"
#include "host/plothost/text.h"
#include "paper_config_support.h"
#include "properties/custom_settings.h"
#include "properties/detail_setting.h"
#include "properties/properties_globals.h"
#include "properties/properties_texts.h"
#include "properties/settings_store.h"

namespace dialog_test {
namespace {

class DialogState : public Dialog_Test {
 protected:
  void SetUp() override {
    Dialog_Test::SetUp();
    resetSettingsStoreForTesting();
    state_ = AfxGetStaticModuleState();
    saved_ = {state_->m_hCurrentInstanceHandle, state_->m_hCurrentResourceHandle};
    state_->m_hCurrentInstanceHandle = plugin_->module();
    state_->m_hCurrentResourceHandle = plugin_->module();
    // As CustomConfigure does it, with this program's dialog class; `inspect` sees the dialog
    // object while it is open.
    open_dialog = [this](VT_Plotter_Definition& definition, HWND host) {
      CWnd parent;
      parent.Attach(host);
      VT_Smart_Pointer<VT_Plotter_Definition> reference(&definition);
      bool ok = false;
      {
        CDlgCustomSettings dialog(reference, &parent);
        dialog_ = &dialog;
        ok = dialog.DoModal() == IDOK;
        dialog_ = nullptr;
      }
      reference.detach();
      parent.Detach();
      return ok;
    };
  }
  void TearDown() override {
    state_->m_hCurrentInstanceHandle = saved_.first;
    state_->m_hCurrentResourceHandle = saved_.second;
    resetSettingsStoreForTesting();
    Dialog_Test::TearDown();
  }

  // An action that looks at the open dialog object.
  zwin::UserAction inspect(std::function<void(const CDlgCustomSettings&)> code) {
    return act::run([this, code](HWND) { code(*dialog_); });
  }

  CDlgCustomSettings* dialog_ = nullptr;

 private:
  AFX_MODULE_STATE* state_ = nullptr;
  std::pair<HINSTANCE, HINSTANCE> saved_;
};

// settingsCommitted: cleared by Cancel, set by an OK whose rewrite of the working file succeeded,
// cleared by an OK whose rewrite failed; opening leaves it alone.
TEST_F(DialogState, SettingsCountAsCommittedOnlyOnceTheWorkingFileHoldsThem) {
  struct Step {
    const char* name;
    int before;
    std::vector<zwin::UserAction> actions;
    bool fail_write;
    int after;
  };
  const Step steps[] = {
      {"Cancel", 1, {act::click(IDCANCEL)}, false, 0},
      {"OK", 0, {act::click(IDOK)}, false, 1},
      {"OK with a failed rewrite", 1, {act::click(IDOK)}, true, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    VT_Plotter_Definition& definition = this->definition(make_config(kColour360));
    settingsCommitted = step.before;
    int at_opening = -1;
    std::vector<zwin::UserAction> actions = {
        inspect([&](const CDlgCustomSettings&) { at_opening = settingsCommitted; })};
    actions.insert(actions.end(), step.actions.begin(), step.actions.end());
    if (step.fail_write)
      zwin::fault::arm({zwin::fault::Op::write, 1, zwin::windows_path(working_file().parent_path().string()), 0, -1});
    custom_configure(definition, actions);
    EXPECT_EQ(at_opening, step.before);
    EXPECT_EQ(settingsCommitted, step.after);
  }
}

// On a 256-colour display the first dialog makes the palette: the system's static colours, the
// colour cube and the grey ramp at 226-245; later dialogs keep it. A true-colour display makes none.
TEST_F(DialogState, TheDialogPaletteOfA256ColourDisplay) {
  ASSERT_EQ(dialogPalette, nullptr) << "no dialog of this program ran on a 256-colour display before";
  custom_configure(this->definition(make_config(kColour360)), {act::click(IDCANCEL)});
  EXPECT_EQ(dialogPalette, nullptr) << "a true-colour display makes no palette";

  zwin::set_display(zwin::Display::palette_256);
  custom_configure(this->definition(make_config(kColour360)), {act::click(IDCANCEL)});
  ASSERT_NE(dialogPalette, nullptr);
  CPalette* const made = dialogPalette.get();
  ASSERT_EQ(made->GetEntryCount(), 256);
  PALETTEENTRY entries[256];
  ASSERT_EQ(made->GetPaletteEntries(0, 256, entries), 256u);
  const int greys[] = {0, 13, 26, 40, 53, 67, 80, 93, 107, 120, 134, 147, 161, 174, 187, 201, 214, 228, 241, 255};
  for (int i = 0; i < 20; ++i) {
    const PALETTEENTRY& e = entries[226 + i];
    EXPECT_EQ((std::array{e.peRed, e.peGreen, e.peBlue, e.peFlags}),
              (std::array<BYTE, 4>{BYTE(greys[i]), BYTE(greys[i]), BYTE(greys[i]), PC_NOCOLLAPSE}))
        << "entry " << 226 + i;
  }
  // The cube from index 10, blue fastest: entry 11 is the first step of blue, 225 white.
  EXPECT_EQ((std::array{entries[10].peRed, entries[10].peGreen, entries[10].peBlue}), (std::array<BYTE, 3>{0, 0, 0}));
  EXPECT_EQ((std::array{entries[11].peRed, entries[11].peGreen, entries[11].peBlue}), (std::array<BYTE, 3>{0, 0, 51}));
  EXPECT_EQ((std::array{entries[225].peRed, entries[225].peGreen, entries[225].peBlue}),
            (std::array<BYTE, 3>{255, 255, 255}));
  // The static colours as the system palette has them: entry 0 black, entry 255 white.
  EXPECT_EQ((std::array{entries[0].peRed, entries[255].peRed, entries[0].peFlags}), (std::array<BYTE, 3>{0, 255, 0}));

  custom_configure(this->definition(make_config(kColour360)), {act::click(IDCANCEL)});
  EXPECT_EQ(dialogPalette.get(), made) << "made once per process";
}

// Only the file-borne values clear settingsCommitted: gamma, paper type and the bidirectional box;
// the quality (no part of the file), the switches and the colours leave it.
TEST_F(DialogState, OnlyAChangeOfAFileBorneValueClearsTheCommitment) {
  struct Case {
    const char* name;
    std::vector<zwin::UserAction> actions;
    int after;
  };
  const Case cases[] = {
      {"quality", {act::pick(kQuality, 1)}, 1},
      {"switches and colours",
       {act::click(kApplyColorConversion), act::click(kConvert1), act::pick(kSwap1, L"Blue")},
       1},
      {"gamma", {act::pick(kGamma, 0)}, 0},
      {"another paper", {act::pick(kPaperType, 2)}, 0},
      {"the same paper again", {act::pick(kPaperType, 0)}, 0},
      {"bidirectional", {act::click(kBidirectional)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settingsCommitted = 1;
    int seen = -1;
    std::vector<zwin::UserAction> actions = c.actions;
    actions.push_back(inspect([&](const CDlgCustomSettings&) { seen = settingsCommitted; }));
    actions.push_back(act::click(IDCANCEL));
    custom_configure(this->definition(make_config(kColour360)), actions);
    EXPECT_EQ(zwin::automation_errors(), std::vector<std::wstring>{});
    EXPECT_EQ(seen, c.after);
  }
}

// A selection change with nothing selected (an index outside the list) changes no member, no store
// block and not the commitment.
TEST_F(DialogState, NothingSelectedReachesNeitherTheMembersNorTheStore) {
  VT_Plotter_Definition& definition = this->definition(
      make_config(kColour360, {{"PaperKindMode_mk_color", "3"}, {"GammaMode_360", "1"}, {"ColorCorrectMode", "1"}}));
  settingsCommitted = 1;
  std::vector<char> store_before, store_after;
  const auto store = [](std::vector<char>& out) {
    out.assign(&paperBlockStore[0][0], &paperBlockStore[0][0] + sizeof paperBlockStore);
  };
  int paper = -1, gamma = -1, quality = -1, committed = -1;
  const auto deselect = [](int id) {
    return act::run([id](HWND dialog) {
      SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    });
  };
  custom_configure(definition, {inspect([&](const CDlgCustomSettings&) { store(store_before); }), deselect(kPaperType),
                                deselect(kGamma), deselect(kQuality), inspect([&](const CDlgCustomSettings& d) {
                                  store(store_after);
                                  paper = d.m_paperIndexMk;
                                  gamma = d.m_gammaMode;
                                  quality = d.m_colorCorrectMode;
                                  committed = settingsCommitted;
                                }),
                                act::click(IDCANCEL)});
  EXPECT_EQ((std::array{paper, gamma, quality, committed}), (std::array{3, 1, 1, 1}));
  EXPECT_TRUE(store_before == store_after);
}

// An entry chosen with the arrow keys sends no close-up: the slot keeps its colour until the list
// is closed on an entry.
TEST_F(DialogState, AnArrowKeySelectionLeavesTheSlotsColour) {
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360, substitution_rows({"0xFF0000"})));
  int32_t after_arrows = 0, after_pick = 0;
  custom_configure(
      definition,
      {act::arrow_select(kSwap1, 2),
       inspect([&](const CDlgCustomSettings& d) { after_arrows = d.m_colorSlots[3].color; }), act::pick(kSwap1, 2),
       inspect([&](const CDlgCustomSettings& d) { after_pick = d.m_colorSlots[3].color; }), act::click(IDCANCEL)});
  EXPECT_EQ(after_arrows, 0xFF0000);
  EXPECT_EQ(after_pick, 0x00FFFF);
  EXPECT_EQ(zwin::color_picker_calls().size(), 0u);
}

// The file dialogs' filter of every host interface version, in the build's language.
TEST(SettingsFileFilter, TheFixedTextBeforeVersion14AndTheFileNameFrom14On) {
  for (int version = 10; version <= 13; ++version) {
    EXPECT_EQ(std::wstring(settingsFileFilter(version)), customPropertiesTexts.fileFilterFixed) << version;
  }
  EXPECT_NE(std::wstring(customPropertiesTexts.fileFilterFixed).find(L"(zerna46X86X.px_)|*.px_||"), std::wstring::npos);
  const std::wstring v14 = static_cast<const wchar_t*>(settingsFileFilter(14));
  EXPECT_NE(v14.find(L"(zernaQZ46X86X.px_)|*.px_||"), std::wstring::npos) << plothost::narrow(v14);
  if (std::wstring(ZERNA_TEST_LANGUAGE) == L"en") {
    EXPECT_EQ(v14, L"Advanced Definitions (zernaQZ46X86X.px_)|*.px_||");
  }
}

// ---- Paper Config ---------------------------------------------------------------------------------

// The row that Reset To Defaults will load, as the Paper Config button sets it before the run.
TEST_F(DialogState, PaperConfigTakesTheFactoryRowOfTheCurrentPaper) {
  struct Case {
    const char* name;
    const char* entry;
    float dpi;  // 0: the entry's own
    std::vector<std::pair<std::string, std::string>> custom;
    int32_t row;
  };
  const Case cases[] = {
      {"colour, matte black, paper 3, 720 dpi",
       "720 x 720 dpi, Colour (256)",
       0,
       {{"PaperKindMode_mk_color", "3"}},
       23},
      {"monochrome, 360 dpi, paper 2", "360 x 360 dpi, Monochrome (256)", 0, {{"PaperKindMode_mk_mono", "2"}}, 42},
      {"photo black, colour, 720 dpi, paper 0",
       "720 x 720 dpi, Colour (256)",
       0,
       {{"CartrigeOpt", "1"}, {"PaperKindMode_pk_color", "0"}},
       30},
      {"photo black, monochrome, 720 dpi, paper 3",
       "720 x 720 dpi, Monochrome (256)",
       0,
       {{"CartrigeOpt", "2"}, {"PaperKindMode_pk_mono", "3"}},
       69},
      {"600 dpi takes the 360 dpi block", "720 x 720 dpi, Colour (256)", 600.0f, {{"PaperKindMode_mk_color", "3"}}, 3},
      {"a paper past its block", "720 x 720 dpi, Colour (256)", 0, {{"PaperKindMode_mk_color", "20"}}, -1},
      {"a photo-black paper past its block",
       "360 x 360 dpi, Monochrome (256)",
       0,
       {{"CartrigeOpt", "1"}, {"PaperKindMode_pk_mono", "14"}},
       -1},
      {"the most negative paper", kColour360, 0, {{"PaperKindMode_mk_color", "-2147483648"}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VT_Plotter_Definition& definition = this->definition(make_config(c.entry, c.custom));
    if (c.dpi != 0) selected_entry(definition)->set_resolution(c.dpi, c.dpi);
    defaultsRow = 12345;
    int32_t seen = 0;
    zwin::script_dialog(kPaperConfigTemplate, {act::run([&](HWND) { seen = defaultsRow; }), act::click(IDCANCEL)});
    custom_configure(definition, {act::click(kPaperConfigButton), act::click(IDCANCEL)});
    EXPECT_EQ(seen, c.row);
  }
}

// Paper Config's OK hands its eight values to currentPaperParams and marks the working file as no
// longer holding what the user has set; Cancel and Escape leave both alone.
TEST_F(DialogState, PaperConfigOkStoresTheValuesAndTheSettingsAreNoLongerCommitted) {
  const auto params = [] {
    const Current_Paper_Params& p = currentPaperParams;
    return std::array{p.inkdensity,  p.delaytime,  p.feedoffset, p.vacuum,
                      p.rolltension, p.paperthick, p.gap,        p.pagedrying};
  };
  const std::array<int32_t, 8> start = {12, 7, -30, 2, 1, 4, 3, 20};
  struct Case {
    const char* name;
    std::vector<zwin::UserAction> actions;
    int committed;
    std::array<int32_t, 8> after;
  };
  const Case cases[] = {
      {"Reset To Defaults, OK", {act::click(1031), act::click(IDOK)}, 0, {0, 0, 0, 0, 0, 2, 0, 0}},
      {"Reset To Defaults, Cancel", {act::click(1031), act::click(IDCANCEL)}, 1, start},
      {"Escape", {act::type(1035, L"5"), act::escape()}, 1, start},
      {"OK without a change", {act::click(IDOK)}, 0, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VT_Plotter_Definition& definition = this->definition(
        make_config(kColour720, items_of({12, 7, 20, -30, 4, 2, 1, 3}, "_720", {{"PaperKindMode_mk_color", "3"}})));
    settingsCommitted = 1;
    std::array<int32_t, 8> at_opening{}, after{};
    int committed = -1;
    zwin::script_dialog(kPaperConfigTemplate, c.actions);
    custom_configure(definition, {inspect([&](const CDlgCustomSettings&) { at_opening = params(); }),
                                  act::click(kPaperConfigButton), inspect([&](const CDlgCustomSettings&) {
                                    after = params();
                                    committed = settingsCommitted;
                                  }),
                                  act::click(IDCANCEL)});
    EXPECT_EQ(at_opening, start);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(committed, c.committed);
  }
}

}  // namespace
}  // namespace dialog_test
