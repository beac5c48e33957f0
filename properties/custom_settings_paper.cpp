// The lower half of the Custom Properties dialog: the paper type, quality and gamma lists, the
// "Bidirectional Printing" box, and help.
#include <hcreg/hcreg.h>

#include "properties/custom_settings.h"
#include "properties/settings_store.h"
#include "res/resource.h"

void CDlgCustomSettings::fillPaperTypeList() {
  const std::span<const Raster_Paper_Type> list = paper_type_list(m_cartrigeOpt, m_colorMode != 0);
  SendDlgItemMessage(IDC_PAPER_TYPE, CB_RESETCONTENT);
  for (std::size_t i = 0; i < list_length(list); ++i) {
    SendDlgItemMessage(IDC_PAPER_TYPE, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(list[i].name));
  }
  SendDlgItemMessage(IDC_PAPER_TYPE, CB_SETCURSEL, static_cast<WPARAM>(currentPaperIndex()));
}

namespace {

// Empties a list combo, inserts the labels of `list` up to its empty label and selects `index`.
void show_choices(CWnd& dialog, int combo, std::span<const Raster_Choice> list, int index) {
  dialog.SendDlgItemMessage(combo, CB_RESETCONTENT);
  for (std::size_t i = 0; i < list_length(list); ++i) {
    dialog.SendDlgItemMessage(combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(list[i].label));
  }
  dialog.SendDlgItemMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index));
}

}  // namespace

void CDlgCustomSettings::fillQualityList() {
  if (m_colorMode != 0) {
    show_choices(*this, IDC_QUALITY, colorCorrectList, m_colorCorrectMode);
  } else {
    SendDlgItemMessage(IDC_QUALITY, CB_RESETCONTENT);
  }
  if (CWnd* quality = GetDlgItem(IDC_QUALITY)) quality->EnableWindow(m_colorMode != 0);
}

// Monochrome mode offers the wide list on a paper whose flag asks for it; colour mode never.
bool CDlgCustomSettings::gammaListIsWide() const {
  return m_colorMode == 0 && mono_wide_gamma(m_cartrigeOpt, m_paperIndexMk, m_paperIndexPk) == 1;
}

void CDlgCustomSettings::fillGammaList() {
  if (gammaListIsWide()) {
    show_choices(*this, IDC_GAMMA, monoGammaList, m_monoGammaMode);
  } else {
    show_choices(*this, IDC_GAMMA, gammaList, m_gammaMode);
  }
}

void CDlgCustomSettings::loadCurrentPaper() {
  loadPaperParams(currentPaperIndex(), m_resolutionX, m_cartrigeOpt, currentPaperPlaces(), m_colorMode);
}

void CDlgCustomSettings::showBidirectional() {
  if (m_bothSideProcess == 0 || m_bothSideProcess == 1) {
    SendDlgItemMessage(IDC_BIDIRECTIONAL, BM_SETCHECK, static_cast<WPARAM>(m_bothSideProcess));
  }
}

// ---- Handlers --------------------------------------------------------------------------------

namespace {

// The selected entry of a list combo when it is one of the list's `count` entries, else -1 (nothing
// selected, or an index the list does not have).
int selected_entry(CWnd& dialog, int combo, std::size_t count) {
  const auto index = static_cast<int>(dialog.SendDlgItemMessage(combo, CB_GETCURSEL));
  return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

}  // namespace

// Keeps the store and the shown paper in step: the paper left behind is stored (unless it is the
// one chosen again, whose changes are thus dropped), the chosen one loaded and shown. An index
// outside the list (nothing selected) changes nothing, so it can never reach the store or OK.
void CDlgCustomSettings::onPaperTypeSelChange() {
  const int chosen =
      selected_entry(*this, IDC_PAPER_TYPE, list_length(paper_type_list(m_cartrigeOpt, m_colorMode != 0)));
  if (chosen < 0) return;
  if (chosen != currentPaperIndex()) {
    storePaperParams(currentPaperIndex(), m_resolutionX, m_cartrigeOpt, currentPaperValues(), m_colorMode);
  }
  (m_cartrigeOpt != 0 ? m_paperIndexPk : m_paperIndexMk) = chosen;
  loadCurrentPaper();
  fillGammaList();
  fillQualityList();
  showBidirectional();
  settingsCommitted = false;
}

void CDlgCustomSettings::onGammaSelChange() {
  const bool wide = gammaListIsWide();
  const int chosen = selected_entry(*this, IDC_GAMMA, wide ? list_length(monoGammaList) : list_length(gammaList));
  if (chosen < 0) return;
  (wide ? m_monoGammaMode : m_gammaMode) = chosen;
  settingsCommitted = false;
}

// The quality holds for every paper and is no part of the settings file: settingsCommitted stays.
void CDlgCustomSettings::onQualitySelChange() {
  const int chosen = selected_entry(*this, IDC_QUALITY, list_length(colorCorrectList));
  if (chosen >= 0) m_colorCorrectMode = chosen;
}

void CDlgCustomSettings::onBidirectional() {
  m_bothSideProcess = IsDlgButtonChecked(IDC_BIDIRECTIONAL) == BST_CHECKED ? 1 : 0;
  UpdateData(TRUE);
  settingsCommitted = false;
}

// The host's help viewer opens the dialog's topic of the build's help file; its answer is its own.
void CDlgCustomSettings::onHelp() {
  _DoHtmlHelp(customKeyNames[kHelpFileNameIndex], customKeyNames[kHelpTopicIndex], 0);
}

// F1 inside the dialog opens no help.
BOOL CDlgCustomSettings::OnHelpInfo(HELPINFO*) { return TRUE; }
