// The out-of-line part of the write context: every pixel write that the inline path in
// ovaq/image.h does not finish (refusals, tile kinds other than 5, tiles that are not full), and
// runs.
#include <ovaq/image.h>

#include <algorithm>
#include <cstring>

#include "image_store.h"

namespace Ovaq {

namespace {

// The inline path's constants are the geometry of tile kind 5, as init() works it out.
using Map = detail::PixelMap;
static_assert(Map::kRowShift == Map::kFastTileKind + 1 && Map::kRowMask == (1u << Map::kRowShift) - 1);
static_assert(Map::kRowBytesShift == Map::kFastTileKind + 3);
static_assert(Map::kColShift32 == Map::kRowBytesShift + 3 - 5 && Map::kColShift8 == Map::kRowBytesShift + 3 - 3 &&
              Map::kColShift1 == Map::kRowBytesShift + 3);

// The tile of a write to pixel (x, y), which lies inside the image. A missing tile is made, except
// when the pixel already reads as the value (`isFill`): then null with `done` true. Null with
// `done` false: the tile could not be had.
uint8_t* tileForWrite(detail::ImageStore& s, uint64_t x, uint64_t y, bool isFill, bool* done) {
  const size_t index = s.tileIndex(x, y);
  if (uint8_t* tile = s.tiles[index]) {
    return tile;
  }
  *done = isFill;
  return isFill ? nullptr : s.makeTile(index);
}

}  // namespace

ImageContext::ImageContext(std::shared_ptr<detail::ImageStore> store)
    : m_map(store.get()), m_store(store.get()), m_keep(std::move(store)) {}

ImageContext::~ImageContext() = default;

bool ImageContext::put1Slow(int32_t column, int32_t row, int32_t value) {
  detail::ImageStore& s = *m_store;
  const uint64_t x = static_cast<uint32_t>(column);
  const uint64_t y = static_cast<uint32_t>(row);
  if (x >= s.limit1 || y >= s.rowLimit) {
    return false;
  }
  bool done;
  uint8_t* tile = tileForWrite(s, x, y, (value != 0) == (s.fillValue != 0), &done);
  if (tile == nullptr) {
    return done;
  }
  uint8_t& byte = tile[s.byteInTile(x, y)];
  const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
  byte = value != 0 ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
  return true;
}

bool ImageContext::put8Slow(int32_t column, int32_t row, uint8_t value) {
  detail::ImageStore& s = *m_store;
  const uint64_t x = static_cast<uint32_t>(column);
  const uint64_t y = static_cast<uint32_t>(row);
  if (x >= s.limit8 || y >= s.rowLimit) {
    return false;
  }
  if (uint8_t* tile = s.tiles[s.tileIndex(x, y)]) {
    tile[s.byteInTile(x, y)] = value;
    return true;
  }
  return s.putCompact(x, y, value);
}

bool ImageContext::put32Slow(int32_t column, int32_t row, uint32_t value) {
  detail::ImageStore& s = *m_store;
  const uint64_t x = static_cast<uint32_t>(column);
  const uint64_t y = static_cast<uint32_t>(row);
  if (x >= s.limit32 || y >= s.rowLimit) {
    return false;
  }
  if (uint8_t* tile = s.tiles[s.tileIndex(x, y)]) {
    *reinterpret_cast<uint32_t*>(tile + s.byteInTile(x, y)) = value;
    return true;
  }
  return s.putCompact(x, y, value);
}

int32_t ImageContext::putRow(int32_t row, int32_t column, int32_t count, const uint8_t* data) {
  detail::ImageStore& s = *m_store;
  if (data == nullptr || count < 1 || static_cast<uint32_t>(row) >= s.rowLimit) {
    return 0;
  }
  const int64_t first = std::max<int64_t>(column, 0);
  const int64_t end = std::min<int64_t>(int64_t{column} + count, s.width);
  if (first >= end) {
    return 0;
  }
  const auto skipped = static_cast<size_t>(first - column);
  return static_cast<int32_t>(s.writeRun(static_cast<uint32_t>(row), static_cast<uint32_t>(first),
                                         static_cast<uint32_t>(end - first), data, skipped));
}

int32_t ImageContext::putSpan(int32_t row, int32_t column, int32_t count, int32_t depth, uint32_t value) {
  detail::ImageStore& s = *m_store;
  const uint32_t limit = depth == 1 ? s.limit1 : depth == 8 ? s.limit8 : depth == 32 ? s.limit32 : 0;
  if (count < 1 || static_cast<uint32_t>(row) >= s.rowLimit || limit == 0) {
    return 0;
  }
  const int64_t first = std::max<int64_t>(column, 0);
  const int64_t end = std::min<int64_t>(int64_t{column} + count, limit);
  if (first >= end) {
    return 0;
  }
  if (depth == 8) {
    value &= 0xFFu;
  }
  const auto y = static_cast<uint32_t>(row);
  const auto x = static_cast<uint32_t>(first);
  const auto n = static_cast<uint32_t>(end - first);
  if (s.fillInPalette(y, x, n, value)) {
    return static_cast<int32_t>(n);
  }
  return static_cast<int32_t>(s.fillRun(y, x, n, value));
}

}  // namespace Ovaq
