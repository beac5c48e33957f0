// Errors the host library raises itself.
#pragma once

#include "plotcfg/vt_exception.h"

namespace plotcfg_detail {

// Revision text of the host library's errors.
inline constexpr const wchar_t* kRevision = L"$Workfile: plotcfg $ $Revision: 1 $";

// Raises VT_Error VT_Host_Message_No_Memory: location is the failing operation, detail what was
// being copied.
[[noreturn]] void raise_no_memory(const wchar_t* location, const wchar_t* detail);

}  // namespace plotcfg_detail
