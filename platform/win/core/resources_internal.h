// Inside the Win32 stand-in only: where a module's resource blob is.
#pragma once

#include <cstdint>
#include <vector>

#include "blob.h"
#include "win/types.h"

namespace zwin::detail {

// The resource blob of a loaded or in-memory module (null module: the executable); an empty span
// when the module carries none or the handle names no module. Valid while the module is loaded.
zrc::blob::Span module_resources(HMODULE module);

// Reads the resource blob of a module FILE (a Windows path) from disk. On failure returns false
// and sets *error to a Windows error code.
bool read_file_resources(LPCWSTR path, std::vector<uint8_t>* blob, DWORD* error);

}  // namespace zwin::detail
