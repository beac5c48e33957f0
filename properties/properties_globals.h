// Process-wide state of the custom properties: what outlives each dialog and lives as long as the
// plug-in is loaded. Only one dialog of the plug-in runs at a time, on the host's user-interface
// thread, so none of it is locked. Every object says who writes it and who reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "properties/vocabulary.h"

class CPalette;

// Sizes of the buffers below.
inline constexpr std::size_t kSettingsPathSize = 1024;   // 1023 wide characters + terminator
inline constexpr std::size_t kSettingsTextSize = 32768;  // 32767 bytes + terminator
inline constexpr std::size_t kPaperSectionCount = 16;    // "paper01" .. "paper16"
inline constexpr std::size_t kPaperBlockCount = 2 * kPaperSectionCount;
inline constexpr std::size_t kPaperBlockSize = 8192;  // terminator included

// ---- The working settings file and the per-paper store (settings_store.h) ---------------------

// Folder (with its trailing backslash) and full path of the working settings file; both empty when
// no working file can be named (the dialog then runs on defaults in memory). Written by
// locateWorkingSettingsFile at each opening of Custom Properties; read by the opening, by OK's
// rewrite and messages, and by export and import.
extern wchar_t settingsFolder[kSettingsPathSize];
extern wchar_t workingSettingsFile[kSettingsPathSize];

// The working file's text as read at opening, or the default text composed there, or the text OK
// composes for its rewrite; always zero-terminated. Written by the opening and by
// saveStoreToWorkingFile; read by the opening, which extracts the store from it.
extern char settingsText[kSettingsTextSize];

// The 32 blocks the dialog works on: block 2 * n is paper section n + 1 at 360 dpi, block 2 * n + 1
// the same at 720 dpi. Written by extractAllPaperBlocks (opening, import), storePaperParams (paper
// type change, OK) and OK's merge (saveStoreToWorkingFile); read by loadPaperParams (paper type
// change, import), by OK for the other resolution, and by composeStoreSettingsText.
extern char paperBlockStore[kPaperBlockCount][kPaperBlockSize];

// The eight Paper Config values of the current paper at the current resolution. Written by the
// opening of Custom Properties (from the configuration), by loadPaperParams (paper type change,
// import), by the Paper Config dialog's OK and by OK of Custom Properties (the other resolution's
// values, last); read by the Paper Config dialog and by Custom Properties' OK and paper type change.
extern Current_Paper_Params currentPaperParams;

// True while the working file holds what the last OK wrote and nothing it keeps has changed since;
// export is refused while it is false. Set by an OK whose rewrite succeeded; cleared by any other
// OK, by Cancel, by a change of the bidirectional box, the gamma or the paper type, and by the Paper
// Config dialog's OK; read by export.
extern bool settingsCommitted;

// What OK's merge compares (saveStoreToWorkingFile). paperBlockBaseline: the values of every store
// block as they were last taken from the working file or written to it; paperBlockInitial: the
// values the dialog started from, the same but for the current paper, which the dialog takes from
// the configuration. Both written by rememberPaperBlockBaseline (opening, import, a saved OK),
// paperBlockInitial also by rememberPaperBlockStart (opening); read by the merge.
extern Raster_Paper_Params paperBlockBaseline[kPaperBlockCount];
extern Raster_Paper_Params paperBlockInitial[kPaperBlockCount];
// False while the store holds defaults in place of a file that could not be read (or of no file at
// all). Written by rememberPaperBlockBaseline and the merge; read by OK, which then writes nothing
// for the other resolution.
extern bool paperStoreFromFile;

// ---- The dialogs ----------------------------------------------------------------------------

// The palette selected wherever colours are drawn or picked, and its owner: made by the first
// opening of Custom Properties on a 256-colour display, never replaced, freed when the plug-in is
// unloaded; null otherwise. Read by the colour combos' drawing and by the colour picker's context.
extern std::unique_ptr<CPalette> dialogPalette;

// The paperDefaults row that Reset To Defaults loads; -1 (or any row outside the table) loads
// nothing. Written by the Paper Config button before each run; read by Reset To Defaults.
extern int32_t defaultsRow;

// The settings store's objects back to the state of a freshly loaded plug-in (tests only).
void resetSettingsStoreForTesting();
