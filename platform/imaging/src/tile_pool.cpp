#include "tile_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace Ovaq::detail {

namespace {
constexpr uintptr_t kHugePageBytes = uintptr_t{2} << 20;
}

Pool& Pool::instance() {
  static Pool* const pool = new Pool;
  return *pool;
}

uint8_t* Pool::acquire(uint32_t shift, bool* zeroed) {
  *zeroed = false;
  if (shift < kMinShift || shift > kMaxShift) {
    return nullptr;
  }
  const std::lock_guard lock(m_mutex);
  SizeClass& sizeClass = m_classes[shift];
  uint8_t* tile = nullptr;
  if (!sizeClass.free.empty()) {
    tile = sizeClass.free.back();
    sizeClass.free.pop_back();
    --m_stats.freeTiles;
  } else {
    const size_t bytes = size_t{1} << shift;
    if (sizeClass.carve == nullptr || static_cast<size_t>(sizeClass.carveEnd - sizeClass.carve) < bytes) {
      if (!reserveBlock(sizeClass)) {
        ++m_stats.allocationFailures;
        return nullptr;
      }
    }
    tile = sizeClass.carve;
    sizeClass.carve += bytes;
    *zeroed = true;  // fresh anonymous memory
  }
  ++m_stats.tilesInUse;
  m_stats.tileBytesInUse += int64_t{1} << shift;
  notePeak();
  return tile;
}

int64_t Pool::releaseTable(uint32_t shift, uint8_t** table, size_t entries) {
  if (table == nullptr || shift < kMinShift || shift > kMaxShift) {
    return 0;
  }
  const std::lock_guard lock(m_mutex);
  SizeClass& sizeClass = m_classes[shift];
  int64_t released = 0;
  for (size_t i = 0; i < entries; ++i) {
    uint8_t* tile = table[i];
    if (tile == nullptr) {
      continue;
    }
    table[i] = nullptr;
    ++released;
    try {
      sizeClass.free.push_back(tile);
      ++m_stats.freeTiles;
    } catch (const std::bad_alloc&) {
      // The free list cannot grow: this tile stays mapped but unused. Nothing else is lost.
    }
  }
  m_stats.tilesInUse -= released;
  m_stats.tileBytesInUse -= released << shift;
  return released;
}

void Pool::addTableBytes(int64_t bytes) {
  const std::lock_guard lock(m_mutex);
  m_stats.tableBytesInUse += bytes;
  notePeak();
}

void Pool::removeTableBytes(int64_t bytes) {
  const std::lock_guard lock(m_mutex);
  m_stats.tableBytesInUse -= bytes;
}

MemoryStatistics Pool::statistics() {
  const std::lock_guard lock(m_mutex);
  return m_stats;
}

void Pool::resetPeak() {
  const std::lock_guard lock(m_mutex);
  m_stats.peakBytesInUse = m_stats.tileBytesInUse + m_stats.tableBytesInUse;
}

void Pool::setReserveLimit(int64_t bytes) {
  const std::lock_guard lock(m_mutex);
  m_reserveLimit = bytes < 0 ? -1 : bytes;
}

bool Pool::reserveBlock(SizeClass& sizeClass) {
  const size_t blockBytes = static_cast<size_t>(TilePool::kBlockBytes);
  if (m_reserveLimit >= 0 && m_stats.bytesReserved + TilePool::kBlockBytes > m_reserveLimit) {
    return false;
  }
  // Map one huge page more than needed, so that the block can start on a huge page boundary.
  const size_t mapped = blockBytes + kHugePageBytes;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) {
    return false;
  }
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (aligned > start) {
    munmap(raw, aligned - start);
  }
  const uintptr_t tail = start + mapped - (aligned + blockBytes);
  if (tail > 0) {
    munmap(reinterpret_cast<void*>(aligned + blockBytes), tail);
  }
  auto* block = reinterpret_cast<uint8_t*>(aligned);
  if (madvise(block, blockBytes, MADV_HUGEPAGE) == 0) {
    ++m_stats.blocksHugePages;
  }
  // A block holds a whole number of tiles, so the previous block of this size is used up.
  sizeClass.carve = block;
  sizeClass.carveEnd = block + blockBytes;
  ++m_stats.blocksReserved;
  m_stats.bytesReserved += TilePool::kBlockBytes;
  return true;
}

void Pool::notePeak() {
  m_stats.peakBytesInUse = std::max(m_stats.peakBytesInUse, m_stats.tileBytesInUse + m_stats.tableBytesInUse);
}

}  // namespace Ovaq::detail

namespace Ovaq::TilePool {

MemoryStatistics statistics() { return detail::Pool::instance().statistics(); }
void resetPeak() { detail::Pool::instance().resetPeak(); }
void setReserveLimit(int64_t bytes) { detail::Pool::instance().setReserveLimit(bytes); }

}  // namespace Ovaq::TilePool
