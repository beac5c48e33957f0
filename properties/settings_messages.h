// The dialogs' messages about the working settings file and its lock: which file, what is wrong
// with it, where the user's changes are now, and what to do (docs/custom-properties.md).
#pragma once

#include <afxwin.h>

#include "properties/settings_store.h"

// Why a file is not the user's own regular file ("it is a link").
CString foreignReason(const Foreign_File& foreign);
// Why a write failed ("the disk is full or a file size limit was reached").
CString writeFailureReason(DWORD error);
// What kept the working file from being saved, in one line: which file, what is wrong with it and,
// for a file that is not usable, what to do. Empty for saved and no_file.
CString saveProblemLine(Settings_Save_Result result, const Settings_Save_Details& details);
// OK's message when the working file was not saved: saveProblemLine, then where the changes are
// now (the file as it was, or still none; the plotter configuration). Empty when there is none.
CString notSavedMessage(Settings_Save_Result result, const Settings_Save_Details& details);
