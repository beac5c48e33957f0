// VT_Object: the host's allocation operators, which answer null instead of throwing.
#include "plotcfg/vt_object.h"

#include <cstdlib>

#include "plotcfg/vt_fault.h"

VT_Object::~VT_Object() = default;

// Because this operator is noexcept, returning null makes a new-expression yield null instead of
// throwing, so callers have to test the result. A zero size asks for 1 byte, so malloc is never
// asked for zero bytes, for which it may return null. Every call counts toward vt_fault's
// allocation count.
void* VT_Object::operator new(std::size_t size) noexcept {
  if (vt_fault::allocation_should_fail()) return nullptr;
  return std::malloc(size ? size : 1);
}
void* VT_Object::operator new[](std::size_t size) noexcept {
  if (vt_fault::allocation_should_fail()) return nullptr;
  return std::malloc(size ? size : 1);
}
// Matches the malloc in operator new.
void VT_Object::operator delete(void* p) noexcept { std::free(p); }
void VT_Object::operator delete[](void* p) noexcept { std::free(p); }
