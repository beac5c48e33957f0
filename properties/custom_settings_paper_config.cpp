// The "Paper Config..." button of the Custom Properties dialog: the Paper Config dialog over the
// current paper's adjustment values.
#include "properties/custom_settings.h"
#include "properties/detail_setting.h"
#include "properties/settings_store.h"

void CDlgCustomSettings::onPaperConfig() {
  CDlgDetailSetting dialog(nullptr);
  defaultsRow = paperConfigDefaultsRow(m_colorMode != 0, m_resolutionX, m_cartrigeOpt, m_paperIndexMk, m_paperIndexPk);
  // The working file no longer holds what the user has set.
  if (dialog.DoModal() == IDOK) settingsCommitted = false;
}
