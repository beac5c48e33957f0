// The Custom Properties dialog's process-wide state (settingsCommitted, currentPaperParams,
// dialogPalette) and members, which the host cannot see: the dialog class of this program's own
// copy of the plug-in's code runs over definitions of the loaded plug-in, with the loaded plug-in's
// resources (template 101, the colour names).
#include <win/gdi.h>

#include "dialog_test_support.h"
#include "properties/custom_settings.h"
#include "properties/settings_store.h"

namespace dialog_test {
namespace {

constexpr const char* kColour360 = "360 x 360 dpi, Colour (256)";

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
    std::vector<zwin::UserAction> actions = {inspect([&](const CDlgCustomSettings&) { at_opening = settingsCommitted; })};
    actions.insert(actions.end(), step.actions.begin(), step.actions.end());
    if (step.fail_write) zwin::fault::arm({zwin::fault::Op::write, 1, zwin::windows_path(working_file().parent_path().string()), 0, -1});
    custom_configure(definition, actions);
    EXPECT_EQ(at_opening, step.before);
    EXPECT_EQ(settingsCommitted, step.after);
  }
}

TEST_F(DialogState, WithoutCustomItemsEveryValueIsItsFallback) {
  VT_Plotter_Definition& definition = this->definition(make_config(kColour360, {{"InkDensity_360", "9"}}));
  remove_items(definition, std::vector<const wchar_t*>(custom_keys().begin(), custom_keys().end()));
  currentPaperParams = {5, 5, 5, 5, 5, 5, 5, 5};
  bool looked = false;
  custom_configure(definition, {inspect([&](const CDlgCustomSettings& d) {
                                  looked = true;
                                  EXPECT_EQ(d.m_deviceId, 0);
                                  EXPECT_EQ(d.m_cartrigeOpt, 0);
                                  EXPECT_EQ(d.m_color4Mode, 0);
                                  EXPECT_EQ(d.m_paperIndexMk, 0);
                                  EXPECT_EQ(d.m_paperIndexPk, 0);
                                  EXPECT_EQ(d.m_colorCorrectMode, 0);
                                  EXPECT_EQ(d.m_gammaMode, 0);
                                  EXPECT_EQ(d.m_monoGammaMode, 0);
                                  EXPECT_EQ(d.m_bothSideProcess, 0);
                                  for (const auto& item : d.m_configItems) EXPECT_FALSE(item);
                                  for (const auto& slot : d.m_colorSlots) EXPECT_EQ(slot.otherIndex, 0);
                                  const Current_Paper_Params p = currentPaperParams;
                                  EXPECT_EQ((std::array{p.inkdensity, p.delaytime, p.feedoffset, p.vacuum, p.rolltension,
                                                        p.paperthick, p.gap, p.pagedrying}),
                                            (std::array{0, 0, 0, 0, 0, 1, 0, 0}));
                                }),
                                act::click(IDCANCEL)});
  EXPECT_TRUE(looked);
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
  CPalette* const made = dialogPalette;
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
  EXPECT_EQ((std::array{entries[225].peRed, entries[225].peGreen, entries[225].peBlue}), (std::array<BYTE, 3>{255, 255, 255}));
  // The static colours as the system palette has them: entry 0 black, entry 255 white.
  EXPECT_EQ((std::array{entries[0].peRed, entries[255].peRed, entries[0].peFlags}), (std::array<BYTE, 3>{0, 255, 0}));

  custom_configure(this->definition(make_config(kColour360)), {act::click(IDCANCEL)});
  EXPECT_EQ(dialogPalette, made) << "made once per process";
}

}  // namespace
}  // namespace dialog_test
