// Where a virtual operation sits in its class's table, read from its member pointer (the
// platform's C++ ABI stores a pointer to a virtual member function as 1 + the byte offset of its
// table entry). For the tests that hold a class's operations to the host's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zerna_test {

// The table entry of a virtual member function (the destructor takes two entries); -1 for a
// function that is not virtual.
template <class F>
std::ptrdiff_t table_entry(F f) {
  struct Rep {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  };
  static_assert(sizeof(F) == sizeof(Rep));
  Rep r;
  std::memcpy(&r, &f, sizeof r);
  return (r.ptr & 1) ? static_cast<std::ptrdiff_t>((r.ptr - 1) / sizeof(void*)) : -1;
}

}  // namespace zerna_test
