// The "Paper Config..." button of the Custom Properties dialog: the Paper Config dialog over the
// current paper's adjustment values.
#include "properties/custom_settings.h"

void CDlgCustomSettings::onPaperConfig() {}
