// Resources of a module: string table, resource lookup, and version information read from a
// module file. The resources come from the module's resource script, compiled by zrc into data the
// module carries (docs/resources.md); in-memory modules (win/zres.h) answer the same calls.
#pragma once

#include "types.h"
#include "version.h"

// Resource types, as Windows numbers them.
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_VERSION MAKEINTRESOURCEW(16)

#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

extern "C" {

// Copies string `id` of `module` (null: the executable) into `buffer`, cut to buffer_max - 1
// characters and terminated; returns the characters copied. With buffer_max 0, stores a read-only
// pointer to the string (valid while the module is loaded) at `buffer` and returns its length.
// A missing string returns 0 (a given buffer is left holding the empty text; last error set).
WINAPI_EXPORT int WINAPI LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int buffer_max);

// Finds resource `name` of `type` (both integer resources: MAKEINTRESOURCEW, RT_*). The data is in
// the resource compiler's own layout (docs/resources.md), not in Windows' binary layouts.
// Null with the last error set when the module has no such resource.
WINAPI_EXPORT HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's data (read-only, valid while the module is loaded); null for a null resource.
WINAPI_EXPORT HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
WINAPI_EXPORT LPVOID WINAPI LockResource(HGLOBAL data);
// The resource's size in bytes; 0 for a null resource.
WINAPI_EXPORT DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);

// Size in bytes of the version block of the module FILE `file` (read from disk, not loaded);
// *handle (when given) is set to 0. 0 with the last error set when the file cannot be read, carries
// no resources (ERROR_RESOURCE_DATA_NOT_FOUND) or no version block (ERROR_RESOURCE_TYPE_NOT_FOUND).
WINAPI_EXPORT DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
// Copies the version block of `file` into `data` (`size` bytes). FALSE with the last error set on
// the failures above and when `size` is smaller than the block (ERROR_INSUFFICIENT_BUFFER; nothing
// is copied).
WINAPI_EXPORT BOOL WINAPI GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);
// Looks up `sub_block` in a version block that GetFileVersionInfoW filled: "\\" gives the
// VS_FIXEDFILEINFO, "\\VarFileInfo\\Translation" the translation DWORDs (language id in the low
// half, code page in the high half), "\\StringFileInfo\\040904B0\\<key>" a text. *value points into
// the block; *length is in bytes for binary values and in characters (terminator included) for
// texts. FALSE when the block has no such value.
WINAPI_EXPORT BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* value, UINT* length);

}  // extern "C"
