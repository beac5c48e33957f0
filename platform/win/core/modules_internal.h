// Inside the Win32 stand-in only: what the module table tells the rest of the library.
#pragma once

#include "win/types.h"

namespace zwin::detail {

// The dlopen handle behind a module handle (for the executable's own handle, dlopen(nullptr));
// null when the handle names no loaded module.
void* module_dl_handle(HMODULE module);

}  // namespace zwin::detail
