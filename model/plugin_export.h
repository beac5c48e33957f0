// What the plug-in shows to the host: the export mark of the members the host looks up by name, and
// the allocation operators of the plug-in's host objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include <zerna_build_config.h>

// Marks a member (or function) that the host finds in the module by its decorated name. The plug-in
// is built with hidden visibility; only what carries this mark is exported.
#define RASTER_EXPORT __attribute__((visibility("default")))

namespace zerna {
// The plug-in's own allocator for its host objects (builds for host interface version 14). Never
// throws: null when memory, or a fault armed through vt_fault::fail_allocation, gives nothing.
void* plugin_allocate(std::size_t size) noexcept;
// Frees what plugin_allocate gave (null is harmless).
void plugin_free(void* p) noexcept;

struct Plugin_Free {
  void operator()(void* p) const noexcept { plugin_free(p); }
};
// A plain buffer of the plug-in's own, freed when its holder goes.
template <class T>
using Plugin_Buffer = std::unique_ptr<T[], Plugin_Free>;

// A buffer of `count` elements (uninitialised) from plugin_allocate; empty when nothing could be
// allocated (injected faults included) or the size does not fit.
template <class T>
Plugin_Buffer<T> make_plugin_buffer(std::size_t count) noexcept {
  static_assert(std::is_trivial_v<T>, "plain buffers only");
  if (count == 0 || count > SIZE_MAX / sizeof(T)) return Plugin_Buffer<T>();
  return Plugin_Buffer<T>(static_cast<T*>(plugin_allocate(count * sizeof(T))));
}
}  // namespace zerna

// Inside a class derived from VT_Object: where its objects are allocated and freed. Builds for host
// interface versions 10 to 13 inherit the host's VT_Object operators; version 14 builds use the
// plug-in's own allocator. Either way a failed allocation makes the new-expression yield null.
#if ZERNA_HOST_VERSION >= 14
#define RASTER_PLUGIN_ALLOCATION                                                                  \
  static void* operator new(std::size_t size) noexcept { return ::zerna::plugin_allocate(size); } \
  static void operator delete(void* p) noexcept { ::zerna::plugin_free(p); }
#else
#define RASTER_PLUGIN_ALLOCATION
#endif
