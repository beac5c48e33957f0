// The per-pixel writes. Each is one bounds test (the limit of the wrong depth is 0, so the same
// test refuses it), one table load by shift and mask, and one store; only a missing tile takes the
// slow path.
#include <ovaq/image.h>

#include <algorithm>
#include <cstring>

#include "image_store.h"

namespace Ovaq {

namespace {

inline size_t tileIndex(const detail::ImageStore& s, uint32_t column, uint32_t row) {
  return size_t{row >> s.tileRowShift} * s.tilesAcross + (column >> s.colShift);
}

inline size_t byteInTile(const detail::ImageStore& s, uint32_t column, uint32_t row, uint32_t bitsShift) {
  return (size_t{row & s.tileRowMask} << s.rowBytesShift) + ((size_t{column & s.colMask} << bitsShift) >> 3);
}

// A write into a missing tile: a pixel that already reads as `isFill` says needs no tile.
[[gnu::noinline]] uint8_t* tileForWrite(detail::ImageStore& s, size_t index, bool isFill, bool* done) {
  if (isFill) {
    *done = true;
    return nullptr;
  }
  *done = false;
  return s.makeTile(index);
}

}  // namespace

ImageContext::ImageContext(std::shared_ptr<detail::ImageStore> store)
    : m_store(store.get()), m_keep(std::move(store)) {}

ImageContext::~ImageContext() = default;

bool ImageContext::put1(int32_t column, int32_t row, int32_t value) {
  detail::ImageStore& s = *m_store;
  const auto x = static_cast<uint32_t>(column);
  const auto y = static_cast<uint32_t>(row);
  if (x >= s.limit1 || y >= s.rowLimit) {
    return false;
  }
  const size_t index = tileIndex(s, x, y);
  uint8_t* tile = s.tiles[index];
  if (tile == nullptr) [[unlikely]] {
    bool done;
    tile = tileForWrite(s, index, (value != 0) == (s.fillValue != 0), &done);
    if (tile == nullptr) {
      return done;
    }
  }
  uint8_t& byte = tile[byteInTile(s, x, y, 0)];
  const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
  byte = value != 0 ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
  return true;
}

bool ImageContext::put8(int32_t column, int32_t row, uint8_t value) {
  detail::ImageStore& s = *m_store;
  const auto x = static_cast<uint32_t>(column);
  const auto y = static_cast<uint32_t>(row);
  if (x >= s.limit8 || y >= s.rowLimit) {
    return false;
  }
  const size_t index = tileIndex(s, x, y);
  uint8_t* tile = s.tiles[index];
  if (tile == nullptr) [[unlikely]] {
    bool done;
    tile = tileForWrite(s, index, value == (s.fillValue & 0xFFu), &done);
    if (tile == nullptr) {
      return done;
    }
  }
  tile[byteInTile(s, x, y, 3)] = value;
  return true;
}

bool ImageContext::put32(int32_t column, int32_t row, uint32_t value) {
  detail::ImageStore& s = *m_store;
  const auto x = static_cast<uint32_t>(column);
  const auto y = static_cast<uint32_t>(row);
  if (x >= s.limit32 || y >= s.rowLimit) {
    return false;
  }
  const size_t index = tileIndex(s, x, y);
  uint8_t* tile = s.tiles[index];
  if (tile == nullptr) [[unlikely]] {
    bool done;
    tile = tileForWrite(s, index, value == s.fillValue, &done);
    if (tile == nullptr) {
      return done;
    }
  }
  std::memcpy(tile + byteInTile(s, x, y, 5), &value, sizeof value);
  return true;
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

}  // namespace Ovaq
