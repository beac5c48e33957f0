// Export and import of the working settings file from the Custom Properties dialog.
#include "properties/custom_settings.h"

void CDlgCustomSettings::onExport() {}

void CDlgCustomSettings::onImport() {}
