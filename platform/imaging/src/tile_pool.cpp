// The process-wide tile pool: pieces per size class, given back for reuse, with memory statistics.
#include "tile_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace Ovaq::detail {

namespace {
constexpr uintptr_t kHugePageBytes = uintptr_t{2} << 20;
}

Pool& Pool::instance() {
  // Built on first use and never deleted, so the pool stays usable even while static objects are
  // being destroyed.
  static Pool* const pool = new Pool;
  return *pool;
}

// Callers hold m_mutex. Classes are matched by exact byte length. Reserving kMaxClasses slots
// before the first emplace_back means the vector never reallocates, so SizeClass pointers handed
// out earlier stay valid.
Pool::SizeClass* Pool::sizeClass(size_t bytes) {
  for (SizeClass& c : m_classes) {
    if (c.bytes == bytes) {
      return &c;
    }
  }
  // All class slots are taken by other lengths. acquire then counts an allocation failure, and
  // release and releaseTable do nothing.
  if (m_classes.size() == kMaxClasses) {
    return nullptr;
  }
  try {
    if (m_classes.capacity() < kMaxClasses) {
      m_classes.reserve(kMaxClasses);
    }
    m_classes.emplace_back();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  m_classes.back().bytes = bytes;
  return &m_classes.back();
}

// A piece is taken from the free list first, most recently given back first, and such a piece
// keeps its old bytes. Otherwise it is carved from the class's current block, and only then is
// `zeroed` true.
uint8_t* Pool::acquire(size_t bytes, bool* zeroed) {
  *zeroed = false;
  if (!offered(bytes)) {
    return nullptr;
  }
  const std::lock_guard lock(m_mutex);
  SizeClass* const sizeClass = this->sizeClass(bytes);
  uint8_t* piece = nullptr;
  if (sizeClass != nullptr && !sizeClass->free.empty()) {
    piece = sizeClass->free.back();
    sizeClass->free.pop_back();
    --m_stats.freeTiles;
  } else {
    // A new block is reserved when there is none yet or too little is left. For example, 100 bytes
    // left for a 4096-byte piece: that remainder is abandoned and carving starts at the new block.
    if (sizeClass == nullptr ||
        ((sizeClass->carve == nullptr || static_cast<size_t>(sizeClass->carveEnd - sizeClass->carve) < bytes) &&
         !reserveBlock(*sizeClass))) {
      ++m_stats.allocationFailures;
      return nullptr;
    }
    piece = sizeClass->carve;
    sizeClass->carve += bytes;
    *zeroed = true;  // fresh anonymous memory
  }
  ++m_stats.tilesInUse;
  m_stats.tileBytesInUse += static_cast<int64_t>(bytes);
  notePeak();
  return piece;
}

// Callers hold m_mutex. The in-use statistics drop even when the free list cannot take the piece.
void Pool::giveBack(SizeClass& sizeClass, uint8_t* piece) {
  try {
    sizeClass.free.push_back(piece);
    ++m_stats.freeTiles;
  } catch (const std::bad_alloc&) {
    // The free list cannot grow: this piece stays mapped but unused. Nothing else is lost.
  }
  --m_stats.tilesInUse;
  m_stats.tileBytesInUse -= static_cast<int64_t>(sizeClass.bytes);
}

void Pool::release(uint8_t* piece, size_t bytes) {
  if (piece == nullptr || !offered(bytes)) {
    return;
  }
  const std::lock_guard lock(m_mutex);
  if (SizeClass* const sizeClass = this->sizeClass(bytes)) {
    giveBack(*sizeClass, piece);
  }
}

// Each non-null entry is set to null before its piece goes back, so the table holds no stale
// pointers. Answers how many pieces were given back.
int64_t Pool::releaseTable(size_t bytes, uint8_t** table, size_t entries) {
  if (table == nullptr || !offered(bytes)) {
    return 0;
  }
  const std::lock_guard lock(m_mutex);
  SizeClass* const sizeClass = this->sizeClass(bytes);
  if (sizeClass == nullptr) {
    return 0;  // a length that was never handed out: the table holds nothing
  }
  int64_t released = 0;
  for (size_t i = 0; i < entries; ++i) {
    if (uint8_t* piece = table[i]) {
      table[i] = nullptr;
      giveBack(*sizeClass, piece);
      ++released;
    }
  }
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
  // Starts a new peak from the bytes in use now.
  m_stats.peakBytesInUse = m_stats.tileBytesInUse + m_stats.tableBytesInUse;
}

void Pool::setReserveLimit(int64_t bytes) {
  const std::lock_guard lock(m_mutex);
  // Any negative value means no limit.
  m_reserveLimit = bytes < 0 ? -1 : bytes;
}

bool Pool::reserveBlock(SizeClass& sizeClass) {
  const size_t blockBytes = static_cast<size_t>(TilePool::kBlockBytes);
  // With a limit, a block is refused once bytesReserved plus one block would pass it.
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
  // This rounds up to the next 2 MiB boundary. Example: mmap returns 1 MiB + 4 KiB, so aligned is
  // 2 MiB and the 1020 KiB before it is unmapped.
  const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (aligned > start) {
    munmap(raw, aligned - start);
  }
  // What follows the block is the extra huge page minus the trimmed head. It is zero only when
  // mmap already returned an aligned address.
  const uintptr_t tail = start + mapped - (aligned + blockBytes);
  if (tail > 0) {
    munmap(reinterpret_cast<void*>(aligned + blockBytes), tail);
  }
  auto* block = reinterpret_cast<uint8_t*>(aligned);
  // The huge page advice may fail; the block is still used, just not counted in blocksHugePages.
  if (madvise(block, blockBytes, MADV_HUGEPAGE) == 0) {
    ++m_stats.blocksHugePages;
  }
  // What is left of the previous block of this length is too short for a piece.
  sizeClass.carve = block;
  sizeClass.carveEnd = block + blockBytes;
  ++m_stats.blocksReserved;
  m_stats.bytesReserved += TilePool::kBlockBytes;
  return true;
}

void Pool::notePeak() {
  // The peak covers tile bytes and table bytes together.
  m_stats.peakBytesInUse = std::max(m_stats.peakBytesInUse, m_stats.tileBytesInUse + m_stats.tableBytesInUse);
}

}  // namespace Ovaq::detail

namespace Ovaq::TilePool {

// These public calls forward to the process-wide pool, which takes its own lock.
MemoryStatistics statistics() { return detail::Pool::instance().statistics(); }
void resetPeak() { detail::Pool::instance().resetPeak(); }
void setReserveLimit(int64_t bytes) { detail::Pool::instance().setReserveLimit(bytes); }

}  // namespace Ovaq::TilePool
