// The process-wide tile pool and its counters.
//
// Tiles are carved from large blocks (kBlockBytes) for which transparent huge pages are requested,
// and a tile given back is kept for the next image instead of being returned to the system: memory
// touched for the first time is slow, memory touched before is cheap to rewrite.
#pragma once

#include <cstdint>

#include "export.h"

namespace Ovaq {

struct MemoryStatistics {
  int64_t tilesInUse = 0;          // tiles held by images
  int64_t tileBytesInUse = 0;      // their bytes
  int64_t tableBytesInUse = 0;     // bytes of the tile tables of all images
  int64_t peakBytesInUse = 0;      // highest tileBytesInUse + tableBytesInUse since resetPeak
  int64_t freeTiles = 0;           // tiles kept in the pool for reuse
  int64_t bytesReserved = 0;       // bytes of the blocks taken from the system
  int64_t blocksReserved = 0;      // number of those blocks
  int64_t blocksHugePages = 0;     // blocks for which the system accepted the huge page request
  int64_t allocationFailures = 0;  // tiles asked for that could not be had
};

namespace TilePool {

inline constexpr int64_t kBlockBytes = int64_t{32} << 20;

// A snapshot of the counters.
OVAQ_API MemoryStatistics statistics();
// Starts a new peak at the bytes in use now.
OVAQ_API void resetPeak();
// Caps the bytes the pool takes from the system (blocks already taken stay); a tile that would
// need more is not made and its write is refused. A value below 0 removes the cap.
OVAQ_API void setReserveLimit(int64_t bytes);

}  // namespace TilePool
}  // namespace Ovaq
