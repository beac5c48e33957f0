// Fault injection of the host library, so tests can reach the paths where the host gives nothing:
// an allocation, a creator of the standard class factory, a plotter io open or write.
// Every armed fault fires once; reset() switches all of them off. Counts start when armed.
#pragma once

#include "export.h"
#include "vt_creator_slot.h"

namespace vt_fault {

// The n-th allocation through VT_Object's operators from now on (1 = the next) gives null.
// n <= 0 switches it off. Each armed fault fires once.
PLOTCFG_API void fail_allocation(int n);
// Called by the allocation operators: true when this allocation must give nothing.
PLOTCFG_API bool allocation_should_fail();
// Allocations through VT_Object's operators since the last reset (failed ones included).
PLOTCFG_API long allocation_count();

// The n-th call of any creator of the standard class factory from now on (1 = the next) gives
// null. n <= 0 switches it off.
PLOTCFG_API void fail_creator(int n);
// The n-th call from now on of the creator in `slot` gives null (n <= 0 switches that slot off).
PLOTCFG_API void fail_creator_slot(VT_Creator_Slot slot, int n = 1);
// Called by every standard creator with its slot: true when this call must give null.
PLOTCFG_API bool creator_should_fail(VT_Creator_Slot slot);
// Calls of standard creators since the last reset, in total and of one slot.
PLOTCFG_API long creator_calls();
PLOTCFG_API long creator_calls(VT_Creator_Slot slot);

// The n-th open of a plotter io from now on (1 = the next) answers false.
PLOTCFG_API void fail_plotter_io_open(int n);
// Called by the plotter io's open: true when this open must fail.
PLOTCFG_API bool plotter_io_open_should_fail();
// The n-th write of a plotter io from now on writes at most max_bytes (>= 0) and answers that count.
PLOTCFG_API void short_plotter_io_write(int n, long max_bytes);
// Called by the plotter io's write: the number of bytes it may write of `requested`.
PLOTCFG_API long plotter_io_write_allowance(long requested);

// Switches every armed fault off and sets the counts to 0.
PLOTCFG_API void reset();

}  // namespace vt_fault
