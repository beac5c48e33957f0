// The process-wide state of the custom properties (properties_globals.h).
#include "properties/properties_globals.h"

#include <afxwin.h>

#include <cstring>

// Static storage starts every buffer zeroed, so both paths read as empty and settingsText is
// zero-terminated before any opening.
wchar_t settingsFolder[kSettingsPathSize];
wchar_t workingSettingsFile[kSettingsPathSize];
char settingsText[kSettingsTextSize];
char paperBlockStore[kPaperBlockCount][kPaperBlockSize];
Current_Paper_Params currentPaperParams;
bool settingsCommitted;
Raster_Paper_Params paperBlockBaseline[kPaperBlockCount];
Raster_Paper_Params paperBlockInitial[kPaperBlockCount];
bool paperStoreFromFile;
std::unique_ptr<CPalette> dialogPalette;
// Starts at -1 so Reset To Defaults loads nothing until a row is set.
int32_t defaultsRow = -1;

// dialogPalette and defaultsRow are left as they are; only the store's objects are reset.
void resetSettingsStoreForTesting() {
  settingsFolder[0] = L'\0';
  workingSettingsFile[0] = L'\0';
  std::memset(settingsText, 0, sizeof settingsText);
  std::memset(paperBlockStore, 0, sizeof paperBlockStore);
  currentPaperParams = {};
  settingsCommitted = false;
  std::memset(paperBlockBaseline, 0, sizeof paperBlockBaseline);
  std::memset(paperBlockInitial, 0, sizeof paperBlockInitial);
  paperStoreFromFile = false;
}
