// ImageStore: tiles made on first write, kept compact (one value or a small palette) when they fit.
#include "image_store.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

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

// Bytes of the tables per tile: the full tiles' pointers, and for 8 and 32 bits the compact entries.
size_t tableEntryBytes(PixelType type) {
  return sizeof(uint8_t*) + (type == PixelType::Bit1 ? 0 : sizeof(uint64_t));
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
  if (pixelType != PixelType::Bit1) {
    compact = static_cast<uint64_t*>(std::calloc(across * down, sizeof(uint64_t)));
    if (compact == nullptr) {
      std::free(tiles);
      tiles = nullptr;
      return false;
    }
  }
  Pool::instance().addTableBytes(static_cast<int64_t>(across * down * tableEntryBytes(pixelType)));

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
  const size_t bytes = size_t{1} << tileShift;
  uint8_t* tile = Pool::instance().acquire(bytes, &zeroed);
  if (tile == nullptr) {
    return nullptr;
  }
  if (!zeroed || fillPattern != 0) {
    fillWithPattern(tile, bytes, fillPattern);
  }
  tiles[index] = tile;
  ++tileCount;
  tileBytes += static_cast<int64_t>(bytes);
  return tile;
}

PaletteTile* ImageStore::newPalette(uint32_t bits) {
  const size_t bytes = PaletteTile::bytesFor(tilePixels(), bits);
  bool zeroed = false;
  uint8_t* memory = Pool::instance().acquire(bytes, &zeroed);
  if (memory == nullptr) {
    return nullptr;
  }
  if (!zeroed) {
    std::memset(memory, 0, bytes);
  }
  auto* tile = new (memory) PaletteTile{};
  tile->bits = static_cast<uint8_t>(bits);
  ++tileCount;
  tileBytes += static_cast<int64_t>(bytes);
  return tile;
}

void ImageStore::freePalette(PaletteTile* tile) {
  const size_t bytes = PaletteTile::bytesFor(tilePixels(), tile->bits);
  Pool::instance().release(reinterpret_cast<uint8_t*>(tile), bytes);
  --tileCount;
  tileBytes -= static_cast<int64_t>(bytes);
}

uint8_t* ImageStore::makeFull(size_t index) {
  PaletteTile* const palette = paletteOf(index);
  uint32_t value = fillValue;
  oneValue(index, &value);
  const size_t bytes = size_t{1} << tileShift;
  bool zeroed = false;
  uint8_t* tile = Pool::instance().acquire(bytes, &zeroed);
  if (tile == nullptr) {
    return nullptr;
  }
  ++tileCount;
  tileBytes += static_cast<int64_t>(bytes);
  if (palette != nullptr) {
    palette->expand(0, tilePixels(), bytesPerPixel(), tile);
    freePalette(palette);
  } else {
    const uint32_t pattern = patternOf(type, value);
    if (!zeroed || pattern != 0) {
      fillWithPattern(tile, bytes, pattern);
    }
  }
  compact[index] = 0;
  tiles[index] = tile;
  return tile;
}

PaletteTile* ImageStore::widen(size_t index, PaletteTile* tile, bool* failed) {
  if (tile->bits < PaletteTile::kMaxBits) {
    PaletteTile* wider = newPalette(tile->bits * 2u);
    if (wider == nullptr) {
      *failed = true;
      return nullptr;
    }
    wider->count = tile->count;
    std::memcpy(wider->colors, tile->colors, sizeof wider->colors);
    wider->widenFrom(*tile, tilePixels());
    freePalette(tile);
    compact[index] = reinterpret_cast<uint64_t>(wider);
    return wider;
  }
  *failed = makeFull(index) == nullptr;
  return nullptr;
}

void ImageStore::narrow(size_t index, PaletteTile* tile, uint32_t paletteIndex) {
  const uint32_t value = tile->colors[paletteIndex];
  freePalette(tile);
  compact[index] = value == fillValue ? 0 : (uint64_t{value} << 32 | kOneValue);
}

bool ImageStore::fillCompact(size_t index, size_t first, size_t n, uint32_t value) {
  compactUsed = true;
  uint32_t one = 0;
  PaletteTile* tile = nullptr;
  if (oneValue(index, &one)) {
    if (one == value) {
      return true;
    }
    tile = newPalette(1);
    if (tile == nullptr) {
      return false;
    }
    tile->colors[0] = one;
    tile->count = 1;
    compact[index] = reinterpret_cast<uint64_t>(tile);
  } else {
    tile = paletteOf(index);
  }
  int32_t i = tile->find(value);
  if (i >= 0 && n == 1) {
    tile->set(first, static_cast<uint32_t>(i));  // a single pixel never fills a tile row
    return true;
  }
  if (i < 0) {
    if (tile->count == tile->capacity()) {
      bool failed = false;
      tile = widen(index, tile, &failed);
      if (tile == nullptr) {
        if (failed) {
          return false;
        }
        // Too many colours: the tile is full now.
        uint8_t* full = tiles[index];
        if (bytesPerPixel() == 4) {
          for (size_t k = 0; k < n; ++k) {
            std::memcpy(full + 4 * (first + k), &value, 4);
          }
        } else {
          std::memset(full + first, static_cast<int>(value & 0xFFu), n);
        }
        return true;
      }
    }
    i = tile->count++;
    tile->colors[i] = value;
  }
  const auto pi = static_cast<uint32_t>(i);
  tile->fill(first, n, pi);
  // A whole first or last tile row filled, as fills going up or down the page end a tile: the
  // tile may now hold this value alone.
  const size_t rowPixels = size_t{1} << colShift;
  if (n == rowPixels && (first == 0 || first + n == tilePixels()) &&
      tile->allIndex(PaletteTile::wordsFor(tilePixels(), tile->bits), pi)) {
    narrow(index, tile, pi);
  }
  return true;
}

bool ImageStore::putCompact(uint64_t x, uint64_t y, uint32_t value) {
  return fillCompact(tileIndex(x, y), pixelInTile(x, y), 1, value);
}

void ImageStore::releaseTiles() {
  if (tileCount == 0 && !compactUsed) {
    return;
  }
  const size_t entries = tableEntries();
  const int64_t full = Pool::instance().releaseTable(size_t{1} << tileShift, tiles, entries);
  tileCount -= full;
  tileBytes -= full << tileShift;
  if (compact != nullptr) {
    for (size_t i = 0; i < entries; ++i) {
      if (PaletteTile* tile = paletteOf(i)) {
        freePalette(tile);
      }
      compact[i] = 0;
    }
  }
  compactUsed = false;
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
    Pool::instance().removeTableBytes(static_cast<int64_t>(tableEntries() * tableEntryBytes(type)));
    std::free(tiles);
    tiles = nullptr;
    std::free(compact);
    compact = nullptr;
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
    const size_t index = tileBase + tileColumn;
    uint8_t* tile = tiles[index];
    if (type == PixelType::Bit1) {
      if (tile == nullptr && bitsAllEqual(data, src, n, fillValue != 0)) {
        written += n;  // the pixels already hold these values
      } else if (tile != nullptr || (tile = makeTile(index)) != nullptr) {
        copyBits(tile + tileRowOffset, x & colMask, data, src, n);
        written += n;
      }
    } else {
      const uint32_t byteShift = bitsShift - 3;
      const uint8_t* from = data + (src << byteShift);
      const size_t bytes = size_t{n} << byteShift;
      if (tile == nullptr) {
        // A run of one value keeps the tile compact; any other makes it full.
        uint32_t first = from[0];
        if (byteShift == 2) {
          std::memcpy(&first, from, 4);
        }
        if (matchesPattern(from, bytes, patternOf(type, first))) {
          if (fillCompact(index, pixelInTile(x, row), n, first)) {
            written += n;
          }
          x = segmentEnd;
          continue;
        }
        tile = makeFull(index);
      }
      if (tile != nullptr) {
        std::memcpy(tile + tileRowOffset + (size_t{x & colMask} << byteShift), from, bytes);
        written += n;
      }
    }
    x = segmentEnd;
  }
  return written;
}

int64_t ImageStore::fillRun(uint32_t row, uint32_t column, uint32_t count, uint32_t value) {
  if (compact != nullptr && ((column ^ (column + count - 1)) >> colShift) == 0) {
    // Inside one tile, as most runs of a drawing are: straight to its form.
    const size_t index = tileIndex(column, row);
    if (tiles[index] == nullptr) {
      return fillCompact(index, pixelInTile(column, row), count, value) ? count : 0;
    }
  }
  const size_t tileRowOffset = size_t{row & tileRowMask} << rowBytesShift;
  const size_t tileBase = size_t{row >> tileRowShift} * tilesAcross;
  const uint32_t pattern = patternOf(type, value);
  const uint32_t end = column + count;
  int64_t written = 0;
  for (uint32_t x = column; x < end;) {
    const uint32_t tileColumn = x >> colShift;
    const uint32_t segmentEnd = std::min<uint64_t>(end, (uint64_t{tileColumn} + 1) << colShift);
    const uint32_t n = segmentEnd - x;
    const size_t index = tileBase + tileColumn;
    uint8_t* tile = tiles[index];
    if (tile == nullptr && type != PixelType::Bit1) {
      if (fillCompact(index, pixelInTile(x, row), n, value)) {
        written += n;
      }
    } else if (tile == nullptr && pattern == fillPattern) {
      written += n;  // the pixels already hold the value
    } else if (tile != nullptr || (tile = makeTile(index)) != nullptr) {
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

void ImageStore::readRun(uint32_t row, uint32_t column, uint32_t count, uint8_t* out, RunList* runs) const {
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
  // Neighbouring tiles of one value are read in one fill, or given as a run.
  uint8_t* pendingAt = out;
  size_t pending = 0;
  uint32_t pendingPattern = 0;
  uint32_t pendingValue = 0;
  const auto flushPending = [&] {
    if (pending == 0) {
      return;
    }
    const size_t pixels = pending >> byteShift;
    if (runs != nullptr && runs->count < runs->capacity && pixels >= size_t{RowReader::kMinRun}) {
      runs->runs[runs->count++] =
          RowRun{static_cast<int32_t>((pendingAt - out) >> byteShift), static_cast<int32_t>(pixels), pendingValue};
    } else {
      fillWithPattern(pendingAt, pending, pendingPattern);
    }
    pending = 0;
  };
  for (uint32_t x = column; x < end;) {
    const uint32_t tileColumn = x >> colShift;
    const uint32_t segmentEnd = std::min<uint64_t>(end, (uint64_t{tileColumn} + 1) << colShift);
    const size_t bytes = size_t{segmentEnd - x} << byteShift;
    uint8_t* to = out + (size_t{x - column} << byteShift);
    const size_t index = tileBase + tileColumn;
    const uint8_t* tile = tiles[index];
    uint32_t value = 0;
    const PaletteTile* palette = nullptr;
    uint32_t same = 0;
    if (tile == nullptr && !oneValue(index, &value)) {
      palette = paletteOf(index);
      if (palette->sameIndex(pixelInTile(x, row), segmentEnd - x, &same)) {
        // Most rows of a palette tile hold one value across the tile (paper beside a line).
        value = palette->colors[same];
        palette = nullptr;
      }
    }
    if (tile != nullptr) {
      flushPending();
      const uint8_t* from = tile + tileRowOffset + (size_t{x & colMask} << byteShift);
      std::memcpy(to, from, bytes);
      if ((row & tileRowMask) != tileRowMask) {
        // Rows are read from the top down: fetch this segment of the next row while the rest of
        // this row is copied. The hardware cannot follow one stream per tile across the page.
        for (size_t line = 0; line < bytes; line += 64) {
          __builtin_prefetch(from + (size_t{1} << rowBytesShift) + line);
        }
      }
    } else if (palette == nullptr) {
      const uint32_t pattern = patternOf(type, value);
      if (pending != 0 && pattern != pendingPattern) {
        flushPending();
      }
      if (pending == 0) {
        pendingAt = to;
        pendingPattern = pattern;
        pendingValue = value;
      }
      pending += bytes;
    } else {
      flushPending();
      palette->expand(pixelInTile(x, row), segmentEnd - x, bytesPerPixel(), to);
    }
    x = segmentEnd;
  }
  flushPending();
}

}  // namespace Ovaq::detail
