// VT_Object_List: the host's ordered list of host objects. Each element is held through a
// VT_Smart_Pointer, so an element handed out by get() stays alive while its caller holds it, even
// when the list drops it.
#pragma once

#include <cwchar>
#include <vector>

#include "vt_object.h"
#include "vt_smart_pointer.h"

template <class T>
class PLOTCFG_API VT_Object_List : public VT_Object {
 public:
  using Element = VT_Smart_Pointer<T>;
  using const_iterator = typename std::vector<Element>::const_iterator;

  VT_Object_List() = default;
  ~VT_Object_List() override = default;
  // Copies are deep and may fail, so they are made by clone() or copy_from(), never implicitly.
  VT_Object_List(const VT_Object_List&) = delete;
  VT_Object_List& operator=(const VT_Object_List&) = delete;

  int count() const noexcept { return static_cast<int>(m_items.size()); }
  bool empty() const noexcept { return m_items.empty(); }

  // The element at index (from 0), or an empty holder when index is out of range.
  Element get(int index) const {
    if (index < 0 || index >= count()) return Element();
    return m_items[static_cast<std::size_t>(index)];
  }

  // Appends item; the list takes a reference on it (and so owns an object nobody else holds).
  // A null item is not appended: false.
  bool append(T* item) {
    if (!item) return false;
    m_items.emplace_back(item);
    return true;
  }
  // Appends a holder's object, sharing it. An empty holder is not appended: false.
  bool append(const Element& item) {
    if (!item) return false;
    m_items.push_back(item);
    return true;
  }
  // Appends a copy of item (T::clone). False when the copy cannot be made; the list is unchanged.
  bool append_copy(const T& item) {
    T* copy = item.clone();
    if (!copy) return false;
    m_items.emplace_back(copy);
    return true;
  }
  // Puts item (taking a reference) in place of the element at index. False when index is out of
  // range or item is null; the list is then unchanged.
  bool replace(int index, T* item) {
    if (!item || index < 0 || index >= count()) return false;
    m_items[static_cast<std::size_t>(index)].reset(item);
    return true;
  }
  // Drops the element at index. False when index is out of range.
  bool remove(int index) {
    if (index < 0 || index >= count()) return false;
    m_items.erase(m_items.begin() + index);
    return true;
  }
  void clear() { m_items.clear(); }

  // The first element whose name (T::get_name) equals name, character by character and
  // case-sensitive; an empty holder when none does or name is null.
  Element find_by_name(const wchar_t* name) const {
    if (!name) return Element();
    for (const Element& item : m_items) {
      if (item && std::wcscmp(item->get_name().c_str(), name) == 0) return item;
    }
    return Element();
  }
  // Index of the first element named name, or -1.
  int index_of(const wchar_t* name) const {
    if (!name) return -1;
    for (int i = 0; i < count(); ++i) {
      const Element& item = m_items[static_cast<std::size_t>(i)];
      if (item && std::wcscmp(item->get_name().c_str(), name) == 0) return i;
    }
    return -1;
  }

  // Iteration over the element holders, first to last.
  const_iterator begin() const noexcept { return m_items.begin(); }
  const_iterator end() const noexcept { return m_items.end(); }

  // Replaces this list's elements by copies of other's. False when a copy cannot be made: this
  // list is then unchanged.
  bool copy_from(const VT_Object_List& other) {
    if (&other == this) return true;
    std::vector<Element> copies;
    copies.reserve(other.m_items.size());
    for (const Element& item : other.m_items) {
      T* copy = item->clone();
      if (!copy) return false;
      copies.emplace_back(copy);
    }
    m_items.swap(copies);
    return true;
  }

  // A new list with copies of every element; null when the list or a copy cannot be made.
  virtual VT_Object_List* clone() const {
    auto* list = new VT_Object_List;
    if (!list) return nullptr;
    if (!list->copy_from(*this)) {
      delete list;
      return nullptr;
    }
    return list;
  }

 private:
  std::vector<Element> m_items;
};

// Replaces dst by a copy of src's object (an empty src empties dst). False when the copy cannot be
// made: dst is then unchanged.
template <class T>
bool vt_copy_part(VT_Smart_Pointer<T>& dst, const VT_Smart_Pointer<T>& src) {
  if (!src) {
    dst.reset();
    return true;
  }
  T* copy = src->clone();
  if (!copy) return false;
  dst.reset(copy);
  return true;
}

// As vt_copy_part, from a plain pointer (null empties dst).
template <class T>
bool vt_copy_part(VT_Smart_Pointer<T>& dst, const T* src) {
  if (!src) {
    dst.reset();
    return true;
  }
  T* copy = src->clone();
  if (!copy) return false;
  dst.reset(copy);
  return true;
}
