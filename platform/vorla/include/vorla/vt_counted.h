// VT_Counted: host objects that carry their own reference count (renderer data, clip regions,
// palette data, image records). Unlike the smart-pointer pool, the count lives in the object.
#pragma once

#include <plotcfg/vt_object.h>

#include "export.h"

class VORLA_API VT_Counted : public VT_Object {
 public:
  VT_Counted() = default;
  // A copy is a new object: it starts without holders.
  VT_Counted(const VT_Counted&) : VT_Object() {}
  VT_Counted& operator=(const VT_Counted&) { return *this; }
  ~VT_Counted() override;

  // Registers one more holder.
  void add_reference() noexcept { ++m_references; }
  // Drops one holder; the last one deletes the object. Dropping an object without holders deletes it.
  void release_reference() noexcept;
  int reference_count() const noexcept { return m_references; }

 private:
  int m_references = 0;
};

// Holds one reference on a counted object for its own lifetime (null holds nothing).
template <class T>
class VT_Counted_Ref {
 public:
  VT_Counted_Ref() noexcept = default;
  explicit VT_Counted_Ref(T* p) noexcept : m_ptr(p) {
    if (m_ptr) m_ptr->add_reference();
  }
  VT_Counted_Ref(const VT_Counted_Ref& other) noexcept : VT_Counted_Ref(other.m_ptr) {}
  VT_Counted_Ref& operator=(const VT_Counted_Ref& other) noexcept {
    VT_Counted_Ref copy(other);
    T* mine = m_ptr;
    m_ptr = copy.m_ptr;
    copy.m_ptr = mine;
    return *this;
  }
  ~VT_Counted_Ref() {
    if (m_ptr) m_ptr->release_reference();
  }

  T* get() const noexcept { return m_ptr; }
  T* operator->() const noexcept { return m_ptr; }
  T& operator*() const noexcept { return *m_ptr; }
  explicit operator bool() const noexcept { return m_ptr != nullptr; }

 private:
  T* m_ptr = nullptr;
};
