// Temporary files of the host beside what they are for (a plot's output, the host's own files):
// made new under a name nobody can guess, so that a link planted in a shared folder is never
// written through; left behind only by a process that ended, and then removed by the next writer.
#pragma once

#include <win/types.h>

#include "export.h"
#include "vt_string.h"

// A temporary file name for the file `target_name` (a name without folder):
// "<target_name>.<process id, hex>-<16 random hex digits>.<extension>", the target's name cut
// (where a character starts) so that the whole name fits 255 bytes of a Linux file name, so every
// name that can be written can have one. Empty when the system gives no random bytes.
PLOTCFG_API VT_String vt_temporary_file_name(const VT_String& target_name, const wchar_t* extension);

// The process id in a name that vt_temporary_file_name makes for `target_name` and `extension`;
// 0 for any other name.
PLOTCFG_API DWORD vt_temporary_file_owner(const VT_String& file_name, const VT_String& target_name,
                                          const wchar_t* extension);

// Creates a temporary file for `target` (a Windows path) in its folder with CREATE_NEW (no file or
// link at the name is ever opened), trying new names while one is taken. Answers the handle and
// its name, or INVALID_HANDLE_VALUE with the last error.
PLOTCFG_API HANDLE vt_create_temporary_file(const VT_String& target, const wchar_t* extension, DWORD access,
                                            DWORD share, VT_String* name);

// Removes the temporary files of `target` with `extension` whose process no longer runs; those of
// this process, of running ones and names of any other form stay. Nothing is reported.
PLOTCFG_API void vt_remove_stale_temporary_files(const VT_String& target, const wchar_t* extension);
