#include "plotcfg/vt_object.h"

#include <cstdlib>

#include "plotcfg/vt_fault.h"

namespace {
int g_allocation_countdown = 0;
}

namespace vt_fault {

void fail_allocation(int n) { g_allocation_countdown = n > 0 ? n : 0; }

bool allocation_should_fail() {
  if (g_allocation_countdown <= 0) return false;
  return --g_allocation_countdown == 0;
}

void reset() { g_allocation_countdown = 0; }

}  // namespace vt_fault

VT_Object::~VT_Object() = default;

void* VT_Object::operator new(std::size_t size) noexcept {
  if (vt_fault::allocation_should_fail()) return nullptr;
  return std::malloc(size ? size : 1);
}
void* VT_Object::operator new[](std::size_t size) noexcept {
  if (vt_fault::allocation_should_fail()) return nullptr;
  return std::malloc(size ? size : 1);
}
void VT_Object::operator delete(void* p) noexcept { std::free(p); }
void VT_Object::operator delete[](void* p) noexcept { std::free(p); }
