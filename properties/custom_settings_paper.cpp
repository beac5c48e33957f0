// The lower half of the Custom Properties dialog: the paper type, quality and gamma lists, the
// "Bidirectional Printing" box, and help.
#include "properties/custom_settings.h"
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

void CDlgCustomSettings::fillGammaList() {
  // Monochrome mode offers the wide list on a paper whose flag asks for it; colour mode never.
  if (m_colorMode == 0 && mono_wide_gamma(m_cartrigeOpt, m_paperIndexMk, m_paperIndexPk) == 1) {
    show_choices(*this, IDC_GAMMA, monoGammaList, m_monoGammaMode);
  } else {
    show_choices(*this, IDC_GAMMA, gammaList, m_gammaMode);
  }
}

void CDlgCustomSettings::showBidirectional() {
  if (m_bothSideProcess == 0 || m_bothSideProcess == 1) {
    SendDlgItemMessage(IDC_BIDIRECTIONAL, BM_SETCHECK, static_cast<WPARAM>(m_bothSideProcess));
  }
}

// ---- Handlers --------------------------------------------------------------------------------

void CDlgCustomSettings::onPaperTypeSelChange() {}

void CDlgCustomSettings::onGammaSelChange() {}

void CDlgCustomSettings::onQualitySelChange() {}

void CDlgCustomSettings::onBidirectional() {}

void CDlgCustomSettings::onHelp() {}

// F1 inside the dialog opens no help.
BOOL CDlgCustomSettings::OnHelpInfo(HELPINFO*) { return TRUE; }
