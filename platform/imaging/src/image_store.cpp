#include "image_store.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "bits.h"
#include "tile_pool.h"

static_assert(std::endian::native == std::endian::little,
              "32-bit pixels are stored as their bytes lowest first");

namespace Ovaq::detail {

namespace {

uint32_t patternOf(PixelType type, uint32_t value) {
  switch (type) {
    case PixelType::Bit1: return value != 0 ? 0xFFFFFFFFu : 0u;
    case PixelType::Byte8: return (value & 0xFFu) * 0x01010101u;
    case PixelType::Rgbx32: return value;
    case PixelType::None: break;
  }
  return 0;
}

}  // namespace

ImageStore::~ImageStore() { detach(); }

bool ImageStore::init(Size size, const DataModel& model, const ImagePixel& fill, int32_t tileSizeKind) {
  const PixelType pixelType = model.pixelType();
  if (pixelType == PixelType::None || fill.type() != pixelType) {
    return false;
  }
  if (size.width < 1 || size.height < 1 || size.width > kMaxDimension || size.height > kMaxDimension) {
    return false;
  }
  if (tileSizeKind < kTileSizeKindMin || tileSizeKind > kTileSizeKindMax) {
    return false;
  }
  const uint32_t bits = pixelType == PixelType::Bit1 ? 0 : pixelType == PixelType::Byte8 ? 3 : 5;
  const uint32_t rowShift = static_cast<uint32_t>(tileSizeKind) + 1;
  const uint32_t bytesShift = static_cast<uint32_t>(tileSizeKind) + 3;
  const uint32_t pixelsShift = bytesShift + 3 - bits;
  const uint64_t across = ((uint64_t{static_cast<uint32_t>(size.width)} - 1) >> pixelsShift) + 1;
  const uint64_t down = ((uint64_t{static_cast<uint32_t>(size.height)} - 1) >> rowShift) + 1;
  if (across * down > static_cast<uint64_t>(kMaxTiles)) {
    return false;
  }
  // calloc: a large table comes straight from the system, zero, and costs only what is written.
  tiles = static_cast<uint8_t**>(std::calloc(across * down, sizeof(uint8_t*)));
  if (tiles == nullptr) {
    return false;
  }
  Pool::instance().addTableBytes(static_cast<int64_t>(across * down * sizeof(uint8_t*)));

  type = pixelType;
  bitsShift = bits;
  tileRowShift = rowShift;
  tileRowMask = (1u << rowShift) - 1;
  rowBytesShift = bytesShift;
  colShift = pixelsShift;
  colMask = (1u << pixelsShift) - 1;
  tileShift = rowShift + bytesShift;
  tilesAcross = static_cast<uint32_t>(across);
  tilesDown = static_cast<uint32_t>(down);
  width = static_cast<uint32_t>(size.width);
  height = static_cast<uint32_t>(size.height);
  rowLimit = height;
  limit1 = pixelType == PixelType::Bit1 ? width : 0;
  limit8 = pixelType == PixelType::Byte8 ? width : 0;
  limit32 = pixelType == PixelType::Rgbx32 ? width : 0;
  const bool fast = tileSizeKind == kFastTileKind;
  fastLimit1 = fast ? limit1 : 0;
  fastLimit8 = fast ? limit8 : 0;
  fastLimit32 = fast ? limit32 : 0;
  fillValue = fill.value();
  fillPattern = patternOf(type, fillValue);
  clearValue = fillValue;
  paletteSize = std::clamp(model.paletteSize(), 0, 256);
  for (int32_t i = 0; i < paletteSize; ++i) {
    palette[static_cast<size_t>(i)] = model.paletteColor(i);
  }
  return true;
}

uint8_t* ImageStore::makeTile(size_t index) {
  bool zeroed = false;
  uint8_t* tile = Pool::instance().acquire(tileShift, &zeroed);
  if (tile == nullptr) {
    return nullptr;
  }
  if (!zeroed || fillPattern != 0) {
    fillWithPattern(tile, size_t{1} << tileShift, fillPattern);
  }
  tiles[index] = tile;
  ++tileCount;
  return tile;
}

void ImageStore::releaseTiles() {
  if (tileCount != 0) {
    Pool::instance().releaseTable(tileShift, tiles, tableEntries());
    tileCount = 0;
  }
}

void ImageStore::setFill(uint32_t value) {
  releaseTiles();
  fillValue = value;
  fillPattern = patternOf(type, value);
}

void ImageStore::detach() {
  limit1 = limit8 = limit32 = 0;
  fastLimit1 = fastLimit8 = fastLimit32 = 0;
  rowLimit = 0;
  width = 0;
  if (tiles != nullptr) {
    releaseTiles();
    Pool::instance().removeTableBytes(static_cast<int64_t>(tableEntries() * sizeof(uint8_t*)));
    std::free(tiles);
    tiles = nullptr;
  }
}

int64_t ImageStore::writeRun(uint32_t row, uint32_t column, uint32_t count, const uint8_t* data,
                             size_t srcPixel) {
  const size_t tileRowOffset = size_t{row & tileRowMask} << rowBytesShift;
  const size_t tileBase = size_t{row >> tileRowShift} * tilesAcross;
  const uint32_t end = column + count;
  int64_t written = 0;
  for (uint32_t x = column; x < end;) {
    const uint32_t tileColumn = x >> colShift;
    const uint32_t segmentEnd = std::min<uint64_t>(end, (uint64_t{tileColumn} + 1) << colShift);
    const uint32_t n = segmentEnd - x;
    const size_t src = srcPixel + (x - column);
    uint8_t* tile = tiles[tileBase + tileColumn];
    if (type == PixelType::Bit1) {
      if (tile == nullptr && bitsAllEqual(data, src, n, fillValue != 0)) {
        written += n;  // the pixels already hold these values
      } else if (tile != nullptr || (tile = makeTile(tileBase + tileColumn)) != nullptr) {
        copyBits(tile + tileRowOffset, x & colMask, data, src, n);
        written += n;
      }
    } else {
      const uint32_t byteShift = bitsShift - 3;
      const uint8_t* from = data + (src << byteShift);
      const size_t bytes = size_t{n} << byteShift;
      if (tile == nullptr && matchesPattern(from, bytes, fillPattern)) {
        written += n;
      } else if (tile != nullptr || (tile = makeTile(tileBase + tileColumn)) != nullptr) {
        std::memcpy(tile + tileRowOffset + (size_t{x & colMask} << byteShift), from, bytes);
        written += n;
      }
    }
    x = segmentEnd;
  }
  return written;
}

int64_t ImageStore::fillRun(uint32_t row, uint32_t column, uint32_t count, uint32_t value) {
  const size_t tileRowOffset = size_t{row & tileRowMask} << rowBytesShift;
  const size_t tileBase = size_t{row >> tileRowShift} * tilesAcross;
  const uint32_t pattern = patternOf(type, value);
  const uint32_t end = column + count;
  int64_t written = 0;
  for (uint32_t x = column; x < end;) {
    const uint32_t tileColumn = x >> colShift;
    const uint32_t segmentEnd = std::min<uint64_t>(end, (uint64_t{tileColumn} + 1) << colShift);
    const uint32_t n = segmentEnd - x;
    uint8_t* tile = tiles[tileBase + tileColumn];
    if (tile == nullptr && pattern == fillPattern) {
      written += n;  // the pixels already hold the value
    } else if (tile != nullptr || (tile = makeTile(tileBase + tileColumn)) != nullptr) {
      if (type == PixelType::Bit1) {
        fillBits(tile + tileRowOffset, x & colMask, n, value != 0);
      } else {
        const uint32_t byteShift = bitsShift - 3;
        fillWithPattern(tile + tileRowOffset + (size_t{x & colMask} << byteShift), size_t{n} << byteShift, pattern);
      }
      written += n;
    }
    x = segmentEnd;
  }
  return written;
}

void ImageStore::readRun(uint32_t row, uint32_t column, uint32_t count, uint8_t* out) const {
  const size_t tileRowOffset = size_t{row & tileRowMask} << rowBytesShift;
  const size_t tileBase = size_t{row >> tileRowShift} * tilesAcross;
  const uint32_t end = column + count;
  if (type == PixelType::Bit1) {
    const bool fillSet = fillValue != 0;
    size_t pendingFrom = 0, pending = 0;  // missing tiles read in one fill
    for (uint32_t x = column; x < end;) {
      const uint32_t tileColumn = x >> colShift;
      const uint32_t segmentEnd = std::min<uint64_t>(end, (uint64_t{tileColumn} + 1) << colShift);
      const uint32_t n = segmentEnd - x;
      const uint8_t* tile = tiles[tileBase + tileColumn];
      if (tile == nullptr) {
        if (pending == 0) {
          pendingFrom = x - column;
        }
        pending += n;
      } else {
        fillBits(out, pendingFrom, pending, fillSet);
        pending = 0;
        copyBits(out, x - column, tile + tileRowOffset, x & colMask, n);
      }
      x = segmentEnd;
    }
    fillBits(out, pendingFrom, pending, fillSet);
    if ((count & 7) != 0) {
      out[count >> 3] &= topMask(count & 7);
    }
    return;
  }
  const uint32_t byteShift = bitsShift - 3;
  uint8_t* pendingAt = out;
  size_t pending = 0;
  for (uint32_t x = column; x < end;) {
    const uint32_t tileColumn = x >> colShift;
    const uint32_t segmentEnd = std::min<uint64_t>(end, (uint64_t{tileColumn} + 1) << colShift);
    const size_t bytes = size_t{segmentEnd - x} << byteShift;
    uint8_t* to = out + (size_t{x - column} << byteShift);
    const uint8_t* tile = tiles[tileBase + tileColumn];
    if (tile == nullptr) {
      if (pending == 0) {
        pendingAt = to;
      }
      pending += bytes;
    } else {
      if (pending != 0) {
        fillWithPattern(pendingAt, pending, fillPattern);
        pending = 0;
      }
      const uint8_t* from = tile + tileRowOffset + (size_t{x & colMask} << byteShift);
      std::memcpy(to, from, bytes);
      if ((row & tileRowMask) != tileRowMask) {
        // Rows are read from the top down: fetch this segment of the next row while the rest of
        // this row is copied. The hardware cannot follow one stream per tile across the page.
        for (size_t line = 0; line < bytes; line += 64) {
          __builtin_prefetch(from + (size_t{1} << rowBytesShift) + line);
        }
      }
    }
    x = segmentEnd;
  }
  if (pending != 0) {
    fillWithPattern(pendingAt, pending, fillPattern);
  }
}

}  // namespace Ovaq::detail
