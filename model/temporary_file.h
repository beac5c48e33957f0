// Temporary files of the plug-in (the settings files' and the copies spool): made new beside what
// they are for, under a name nobody can guess, so that a link planted in a shared folder is never
// written through; left behind only by a process that ended, and then removed by the next writer.
#pragma once

#include <windows.h>

#include <string>

// The name made is folder + stem + "." + <process id, hex> + "-" + <16 random hex digits> + "." +
// extension; `folder` ends with a backslash (or is empty: the current folder). The file is created
// with CREATE_NEW, so no link and no file at that name is ever opened; a name that is taken is tried
// again with new digits. Answers the handle and the name, or INVALID_HANDLE_VALUE with the last
// error (ERROR_FILE_EXISTS when every try was taken).
HANDLE createTemporaryFile(const std::wstring& folder, const std::wstring& stem, const wchar_t* extension, DWORD access,
                           DWORD share, DWORD flags, std::wstring* name);

// Removes the temporary files of `stem` and `extension` in `folder` whose process no longer runs
// (those of this process and of running ones stay). Nothing is reported: what cannot be removed
// stays for a later writer.
void removeStaleTemporaryFiles(const std::wstring& folder, const std::wstring& stem, const wchar_t* extension);
