// Fault injection of the host library, so tests can reach the paths where the host gives nothing.
#pragma once

#include "export.h"

namespace vt_fault {

// The n-th allocation through VT_Object's operators from now on (1 = the next) gives null.
// n <= 0 switches it off. Each armed fault fires once.
PLOTCFG_API void fail_allocation(int n);
// Called by the allocation operators: true when this allocation must give nothing.
PLOTCFG_API bool allocation_should_fail();
// Switches every armed fault off.
PLOTCFG_API void reset();

}  // namespace vt_fault
