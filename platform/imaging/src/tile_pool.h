// The process-wide pool that images take their tiles from (see ovaq/memory.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include <ovaq/memory.h>

namespace Ovaq::detail {

class Pool {
 public:
  // Pieces are kMinBytes to kMaxBytes long, a multiple of kGranule; each length has its own class.
  static constexpr size_t kGranule = 64;
  static constexpr size_t kMinBytes = 64;
  static constexpr size_t kMaxBytes = size_t{1} << 20;
  // Lengths in use at once beyond which the pool gives none (images use a handful).
  static constexpr size_t kMaxClasses = 64;

  // The pool of the process; never destroyed, so images that outlive static destruction stay safe.
  static Pool& instance();

  // A piece of `bytes` bytes (a length the pool offers), or null when none can be had. `zeroed`
  // tells whether its bytes are known to be zero (never used before).
  uint8_t* acquire(size_t bytes, bool* zeroed);
  // Takes back one piece of `bytes` bytes.
  void release(uint8_t* piece, size_t bytes);
  // Takes back every piece of a table of `entries` pieces of `bytes` bytes each (null entries hold
  // none) and empties the table. Answers the number of pieces taken back.
  int64_t releaseTable(size_t bytes, uint8_t** table, size_t entries);

  void addTableBytes(int64_t bytes);
  void removeTableBytes(int64_t bytes);

  MemoryStatistics statistics();
  void resetPeak();
  void setReserveLimit(int64_t bytes);

  // True for a length the pool offers.
  static bool offered(size_t bytes) { return bytes >= kMinBytes && bytes <= kMaxBytes && bytes % kGranule == 0; }

 private:
  struct SizeClass {
    size_t bytes = 0;
    std::vector<uint8_t*> free;  // given back, dirty; the last one given back is reused first
    uint8_t* carve = nullptr;    // next unused piece of the current block
    uint8_t* carveEnd = nullptr;
  };

  Pool() = default;
  SizeClass* sizeClass(size_t bytes);  // with m_mutex held; null when no class can be had
  void giveBack(SizeClass& sizeClass, uint8_t* piece);  // with m_mutex held
  bool reserveBlock(SizeClass& sizeClass);  // with m_mutex held
  void notePeak();                          // with m_mutex held

  std::mutex m_mutex;
  std::vector<SizeClass> m_classes;  // room for kMaxClasses made at first use, so entries never move
  MemoryStatistics m_stats;
  int64_t m_reserveLimit = -1;
};

}  // namespace Ovaq::detail
