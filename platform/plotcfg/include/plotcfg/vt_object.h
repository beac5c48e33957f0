// VT_Object: the root of every host object. Its allocation operators are the host's: they never
// throw and answer null when memory (or an injected fault, see vt_fault.h) gives nothing, so a
// new-expression of a VT_Object yields null instead of throwing.
#pragma once

#include <cstddef>

#include "export.h"

class PLOTCFG_API VT_Object {
 public:
  VT_Object() = default;
  VT_Object(const VT_Object&) = default;
  VT_Object& operator=(const VT_Object&) = default;
  virtual ~VT_Object();

  static void* operator new(std::size_t size) noexcept;
  static void* operator new[](std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete[](void* p) noexcept;
};
