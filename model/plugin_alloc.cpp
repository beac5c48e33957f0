// The plug-in's own allocator, which the host's allocation faults reach too.
#include <plotcfg/vt_fault.h>

#include <cstdlib>

#include "model/plugin_export.h"

namespace zerna {

// The host's fault injection reaches this allocator too, so tests can make any of the plug-in's
// allocations give nothing.
void* plugin_allocate(std::size_t size) noexcept {
  if (vt_fault::allocation_should_fail()) return nullptr;
  return std::malloc(size ? size : 1);
}

void plugin_free(void* p) noexcept { std::free(p); }

}  // namespace zerna
