// The smart-pointer pool: one reference count per object address.
#include "plotcfg/vt_smart_pointer.h"

#include <mutex>
#include <unordered_map>

struct VT_Smart_Pointer_Pool::Impl {
  mutable std::mutex mutex;
  std::unordered_map<const void*, long> counts;
};

VT_Smart_Pointer_Pool::VT_Smart_Pointer_Pool() : m_impl(new Impl) {}

VT_Smart_Pointer_Pool::~VT_Smart_Pointer_Pool() { delete m_impl; }

void VT_Smart_Pointer_Pool::add_key(const void* key) {
  if (!key) return;
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  ++m_impl->counts[key];
}

bool VT_Smart_Pointer_Pool::drop_key(const void* key) {
  if (!key) return false;
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  auto it = m_impl->counts.find(key);
  if (it == m_impl->counts.end()) return true;  // nobody registered: the caller is the only holder
  if (--it->second > 0) return false;
  m_impl->counts.erase(it);
  return true;
}

long VT_Smart_Pointer_Pool::count_key(const void* key) const {
  if (!key) return 0;
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  auto it = m_impl->counts.find(key);
  return it == m_impl->counts.end() ? 0 : it->second;
}

std::size_t VT_Smart_Pointer_Pool::object_count() const {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  return m_impl->counts.size();
}

VT_Smart_Pointer_Pool& SPMP() {
  // Never destroyed: holders in static objects may still drop references at process exit.
  static VT_Smart_Pointer_Pool* const pool = new VT_Smart_Pointer_Pool;
  return *pool;
}
