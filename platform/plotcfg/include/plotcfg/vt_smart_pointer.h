// VT_Smart_Pointer and the pool returned by SPMP: the host's reference counting for every object
// that crosses the host interface. Objects carry no count of their own; the pool keeps one per
// object, keyed by the object's most-derived address, so a pointer to any base finds the same count.
// An object the pool has never seen has no holder: dropping it tells the caller to delete it.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "export.h"

// The pool key of an object: its most-derived address, so every base pointer maps to one entry.
template <class T>
const void* vt_pool_key(const T* p) noexcept {
  if (!p) return nullptr;
  if constexpr (std::is_polymorphic_v<T>) {
    return dynamic_cast<const void*>(p);
  } else {
    return static_cast<const void*>(p);
  }
}

class PLOTCFG_API VT_Smart_Pointer_Pool {
 public:
  VT_Smart_Pointer_Pool();
  ~VT_Smart_Pointer_Pool();
  VT_Smart_Pointer_Pool(const VT_Smart_Pointer_Pool&) = delete;
  VT_Smart_Pointer_Pool& operator=(const VT_Smart_Pointer_Pool&) = delete;

  // Registers one more holder of the object with this key. A null key is ignored.
  void add_key(const void* key);
  // Drops one holder. True when no holder remains (also for a key the pool never registered):
  // the caller must then delete the object. A null key answers false.
  bool drop_key(const void* key);
  // Number of holders registered for the key (0 when unknown).
  long count_key(const void* key) const;
  // Number of objects that have at least one holder (tests use it to find leaked references).
  std::size_t object_count() const;

  // Typed forms of the above; the key is the object's most-derived address, so p must point to a
  // live object (or be null).
  template <class T>
  void add_reference(const T* p) { add_key(vt_pool_key(p)); }
  template <class T>
  bool drop_reference(const T* p) { return drop_key(vt_pool_key(p)); }
  template <class T>
  long reference_count(const T* p) const { return count_key(vt_pool_key(p)); }

 private:
  struct Impl;
  Impl* m_impl;
};

// The process-wide pool. It lives until the process ends, so holders in static objects may drop
// their references during static destruction.
PLOTCFG_API VT_Smart_Pointer_Pool& SPMP();

// A reference-counted holder. Constructing it from a raw pointer registers one reference; copying
// adds one; destroying drops one and deletes the object (as the type it was first wrapped as) when
// the pool reports no other holder. Copying and destroying need no complete type, so a holder of a
// type that is only declared may be passed around and dropped.
template <class T>
class VT_Smart_Pointer {
 public:
  using element_type = T;

  VT_Smart_Pointer() noexcept = default;
  VT_Smart_Pointer(std::nullptr_t) noexcept {}  // NOLINT: an empty holder converts from null

  // Takes one reference on p (null gives an empty holder).
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
  explicit VT_Smart_Pointer(U* p)
      : m_ptr(p),
        m_key(vt_pool_key(p)),
        m_object(const_cast<void*>(static_cast<const void*>(p))),
        m_destroy(p ? &destroy_as<std::remove_cv_t<U>> : nullptr) {
    if (m_key) SPMP().add_key(m_key);
  }

  VT_Smart_Pointer(const VT_Smart_Pointer& other) noexcept
      : m_ptr(other.m_ptr), m_key(other.m_key), m_object(other.m_object), m_destroy(other.m_destroy) {
    if (m_key) SPMP().add_key(m_key);
  }
  VT_Smart_Pointer(VT_Smart_Pointer&& other) noexcept
      : m_ptr(std::exchange(other.m_ptr, nullptr)),
        m_key(std::exchange(other.m_key, nullptr)),
        m_object(std::exchange(other.m_object, nullptr)),
        m_destroy(std::exchange(other.m_destroy, nullptr)) {}

  // Holder of a derived type to holder of a base type.
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>, int> = 0>
  VT_Smart_Pointer(const VT_Smart_Pointer<U>& other) noexcept  // NOLINT: implicit upcast
      : m_ptr(other.m_ptr), m_key(other.m_key), m_object(other.m_object), m_destroy(other.m_destroy) {
    if (m_key) SPMP().add_key(m_key);
  }
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>, int> = 0>
  VT_Smart_Pointer(VT_Smart_Pointer<U>&& other) noexcept  // NOLINT: implicit upcast
      : m_ptr(std::exchange(other.m_ptr, nullptr)),
        m_key(std::exchange(other.m_key, nullptr)),
        m_object(std::exchange(other.m_object, nullptr)),
        m_destroy(std::exchange(other.m_destroy, nullptr)) {}

  ~VT_Smart_Pointer() { reset(); }

  VT_Smart_Pointer& operator=(const VT_Smart_Pointer& other) {
    VT_Smart_Pointer copy(other);
    swap(copy);
    return *this;
  }
  VT_Smart_Pointer& operator=(VT_Smart_Pointer&& other) noexcept {
    VT_Smart_Pointer moved(std::move(other));
    swap(moved);
    return *this;
  }
  VT_Smart_Pointer& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Drops this holder's reference (deleting the object when it was the last one) and empties it.
  void reset() {
    T* ptr = std::exchange(m_ptr, nullptr);
    const void* key = std::exchange(m_key, nullptr);
    void* object = std::exchange(m_object, nullptr);
    auto destroy = std::exchange(m_destroy, nullptr);
    if (ptr && SPMP().drop_key(key) && destroy) destroy(object);
  }
  // Replaces the held object by p, taking a reference on p.
  template <class U>
  void reset(U* p) {
    VT_Smart_Pointer fresh(p);
    swap(fresh);
  }

  // Drops this holder's reference WITHOUT deleting the object, even when it was the last one, and
  // empties the holder; answers the object. For callers that hand the object back to its owner.
  T* detach() noexcept {
    T* ptr = std::exchange(m_ptr, nullptr);
    const void* key = std::exchange(m_key, nullptr);
    m_object = nullptr;
    m_destroy = nullptr;
    if (key) SPMP().drop_key(key);
    return ptr;
  }

  void swap(VT_Smart_Pointer& other) noexcept {
    std::swap(m_ptr, other.m_ptr);
    std::swap(m_key, other.m_key);
    std::swap(m_object, other.m_object);
    std::swap(m_destroy, other.m_destroy);
  }

  T* get() const noexcept { return m_ptr; }
  T* operator->() const noexcept { return m_ptr; }
  T& operator*() const noexcept { return *m_ptr; }
  explicit operator bool() const noexcept { return m_ptr != nullptr; }
  bool is_null() const noexcept { return m_ptr == nullptr; }
  // Number of holders of the object (0 for an empty holder).
  long use_count() const { return m_key ? SPMP().count_key(m_key) : 0; }

  template <class U>
  bool operator==(const VT_Smart_Pointer<U>& other) const noexcept { return m_key == other.m_key; }
  bool operator==(std::nullptr_t) const noexcept { return m_ptr == nullptr; }

 private:
  template <class>
  friend class VT_Smart_Pointer;
  template <class To, class From>
  friend VT_Smart_Pointer<To> vt_static_pointer_cast(const VT_Smart_Pointer<From>& from);
  template <class To, class From>
  friend VT_Smart_Pointer<To> vt_dynamic_pointer_cast(const VT_Smart_Pointer<From>& from);

  template <class U>
  static void destroy_as(void* object) {
    delete static_cast<U*>(object);
  }

  // A holder of the same object seen as another type; shares the deleter of the original.
  template <class From>
  VT_Smart_Pointer(const VT_Smart_Pointer<From>& from, T* as) noexcept
      : m_ptr(as), m_key(as ? from.m_key : nullptr), m_object(as ? from.m_object : nullptr),
        m_destroy(as ? from.m_destroy : nullptr) {
    if (m_key) SPMP().add_key(m_key);
  }

  T* m_ptr = nullptr;
  const void* m_key = nullptr;        // most-derived address: the pool key
  void* m_object = nullptr;           // the pointer as first wrapped, for the deleter
  void (*m_destroy)(void*) = nullptr;  // deletes m_object as the type it was first wrapped as
};

// The same object held as another type, known to be right (no check). Shares the reference count.
template <class To, class From>
VT_Smart_Pointer<To> vt_static_pointer_cast(const VT_Smart_Pointer<From>& from) {
  return VT_Smart_Pointer<To>(from, static_cast<To*>(from.get()));
}

// The same object held as another type when it is one; an empty holder otherwise.
template <class To, class From>
VT_Smart_Pointer<To> vt_dynamic_pointer_cast(const VT_Smart_Pointer<From>& from) {
  return VT_Smart_Pointer<To>(from, dynamic_cast<To*>(from.get()));
}
