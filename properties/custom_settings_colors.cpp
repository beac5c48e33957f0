// The upper half of the Custom Properties dialog: the substitution switches and rows with their
// enable rules, and the colour combos' close-up with the colour picker.
#include "properties/custom_settings.h"
#include "res/resource.h"

namespace {

void enable_control(CWnd& dialog, int id, bool enable) {
  if (CWnd* control = dialog.GetDlgItem(id)) control->EnableWindow(enable);
}

constexpr int kRowChecks[] = {IDC_CONVERT_COLOR1, IDC_CONVERT_COLOR2, IDC_CONVERT_COLOR3};

}  // namespace

void CDlgCustomSettings::enableSubstitutionRow(int row, bool enable) {
  enable_control(*this, kColorSlotControls[static_cast<std::size_t>(row)], enable);
  enable_control(*this, kColorSlotControls[static_cast<std::size_t>(row) + 3], enable);
}

// 1005 follows the master switch; the rows' boxes follow both switches; a row's combos follow its
// own box as well. The members are not touched, so switching back restores every row.
void CDlgCustomSettings::applySubstitutionRules() {
  const bool master = m_changeColor != 0;
  const bool rows = master && m_draw2Black == 0;
  const int row_members[] = {m_convertColor1, m_convertColor2, m_convertColor3};
  enable_control(*this, IDC_CONVERT_ALL_TO_BLACK, master);
  for (int row = 0; row < 3; ++row) {
    enable_control(*this, kRowChecks[row], rows);
    enableSubstitutionRow(row, rows && row_members[row] != 0);
  }
}

// ---- Handlers --------------------------------------------------------------------------------

void CDlgCustomSettings::onApplyColorConversion() {}

void CDlgCustomSettings::onConvertAllToBlack() {}

void CDlgCustomSettings::onApplySubstitution(UINT) {}

void CDlgCustomSettings::onColorComboCloseUp(UINT) {}
