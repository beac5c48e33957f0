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
  // Tiles are 2^shift bytes, for shift in this range.
  static constexpr uint32_t kMinShift = 10;
  static constexpr uint32_t kMaxShift = 20;

  // The pool of the process; never destroyed, so images that outlive static destruction stay safe.
  static Pool& instance();

  // A tile of 2^shift bytes, or null when none can be had. `zeroed` tells whether its bytes are
  // known to be zero (never used before).
  uint8_t* acquire(uint32_t shift, bool* zeroed);
  // Takes back every tile of a tile table of `entries` entries and empties the table. Answers the
  // number of tiles taken back.
  int64_t releaseTable(uint32_t shift, uint8_t** table, size_t entries);

  void addTableBytes(int64_t bytes);
  void removeTableBytes(int64_t bytes);

  MemoryStatistics statistics();
  void resetPeak();
  void setReserveLimit(int64_t bytes);

 private:
  struct SizeClass {
    std::vector<uint8_t*> free;  // given back, dirty; the last one given back is reused first
    uint8_t* carve = nullptr;    // next unused tile of the current block
    uint8_t* carveEnd = nullptr;
  };

  Pool() = default;
  bool reserveBlock(SizeClass& sizeClass);  // with m_mutex held
  void notePeak();                          // with m_mutex held

  std::mutex m_mutex;
  SizeClass m_classes[kMaxShift + 1];
  MemoryStatistics m_stats;
  int64_t m_reserveLimit = -1;
};

}  // namespace Ovaq::detail
