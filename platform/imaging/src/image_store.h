// The pixels of one image: a table of tile pointers and the geometry that maps a pixel to its tile
// by shift and mask. Shared by the image, its write contexts and its row readers.
//
// A tile of an 8- or 32-bit image is kept in the smallest of these forms that holds its pixels:
// - missing: every pixel has the fill value; costs nothing;
// - one value: every pixel has one other value, kept in the tile's entry of `compact`;
// - palette: up to 16 values with an index of 1, 2 or 4 bits a pixel (palette_tile.h), widened as
//   further values arrive;
// - full: every pixel at its depth, in `tiles`, which is what the inline writes use.
// A 1-bit image has only missing and full tiles (a full 1-bit tile is as small as a palette).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <ovaq/data_model.h>
#include <ovaq/image.h>
#include <ovaq/types.h>

#include "palette_tile.h"

namespace Ovaq::detail {

// Where readRun gives the stretches of one value it leaves out of its output.
struct RunList {
  RowRun* runs;
  int32_t capacity;
  int32_t count;
};

// The map part (tile table, tilesAcross, the fast limits and rowLimit) is what the inline writes
// read; the rest serves every other path.
struct ImageStore : PixelMap {
  uint32_t limit1 = 0;   // width when the image has 1-bit pixels, else 0
  uint32_t limit8 = 0;   // width when the image has 8-bit pixels, else 0
  uint32_t limit32 = 0;  // width when the image has 32-bit pixels, else 0
  uint32_t tileRowShift = 0;   // log2 of the rows of a tile
  uint32_t tileRowMask = 0;
  uint32_t rowBytesShift = 0;  // log2 of the bytes of one tile row
  uint32_t colShift = 0;       // log2 of the pixels of one tile row
  uint32_t colMask = 0;
  uint32_t fillValue = 0;      // value of every pixel of a missing tile
  uint32_t fillPattern = 0;    // four bytes that repeat through the bytes of a missing tile
  uint32_t width = 0;          // 0 when the image is not valid or is gone
  uint32_t height = 0;
  PixelType type = PixelType::None;
  uint32_t bitsShift = 0;      // log2 of the bits per pixel: 0, 3 or 5
  uint32_t tilesDown = 0;
  uint32_t tileShift = 0;      // log2 of the bytes of one tile
  int64_t tileCount = 0;       // tiles holding memory: palette and full ones
  int64_t tileBytes = 0;       // their bytes
  uint32_t clearValue = 0;
  int32_t paletteSize = 0;
  std::array<RgbColor, 256> palette{};
  // One entry per tile of an 8- or 32-bit image (null for 1-bit images): 0 for a missing or full
  // tile, kOneValue | value << 32 for a tile of one value, else the address of its palette tile.
  uint64_t* compact = nullptr;
  bool compactUsed = false;  // an entry of `compact` may be other than 0

  static constexpr uint64_t kOneValue = 1;

  ImageStore() = default;
  ~ImageStore();
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  // Sets the image up; false (and nothing held) when the arguments make no valid image.
  bool init(Size size, const DataModel& model, const ImagePixel& fill, int32_t tileSizeKind);
  bool valid() const { return width != 0; }
  size_t tableEntries() const { return size_t{tilesAcross} * tilesDown; }
  size_t tilePixels() const { return size_t{1} << (tileShift + 3 - bitsShift); }
  uint32_t bytesPerPixel() const { return bitsShift == 5 ? 4 : 1; }

  // Makes the missing tile `index` a full tile, every pixel the fill value; null when no tile can
  // be had.
  uint8_t* makeTile(size_t index);
  // Gives every tile back to the pool.
  void releaseTiles();
  // Makes every pixel the value, dropping all tiles.
  void setFill(uint32_t value);
  // The image is gone: give back tiles and table; every later write and read finds nothing.
  void detach();

  // The slot of pixel (x, y), which must lie inside the image, in the tile table.
  size_t tileIndex(uint64_t x, uint64_t y) const { return (y >> tileRowShift) * tilesAcross + (x >> colShift); }
  // Byte offset in its tile of the byte that holds pixel (x, y) (bitsShift: log2 of its bits).
  size_t byteInTile(uint64_t x, uint64_t y) const {
    return ((y & tileRowMask) << rowBytesShift) + (((x & colMask) << bitsShift) >> 3);
  }
  // Number of pixel (x, y) inside its tile, row by row.
  size_t pixelInTile(uint64_t x, uint64_t y) const { return ((y & tileRowMask) << colShift) + (x & colMask); }

  // Writes `value` into pixel (x, y) of an 8- or 32-bit image, which lies inside it and has no
  // full tile. False when the memory its tile needs cannot be had.
  bool putCompact(uint64_t x, uint64_t y, uint32_t value);
  // Writes pixels [column, column + count) of `row`, all inside the image, from `data`, whose
  // first pixel is pixel `srcPixel` of the packed run. Answers the pixels written.
  int64_t writeRun(uint32_t row, uint32_t column, uint32_t count, const uint8_t* data, size_t srcPixel);
  // Writes `value` into pixels [column, column + count) of `row`, all inside the image. Answers the
  // pixels written (fewer when a tile cannot be had).
  int64_t fillRun(uint32_t row, uint32_t column, uint32_t count, uint32_t value);
  // fillRun's most common case, inline: a run inside one palette tile that holds the value already
  // and is not a whole tile row. False (nothing written) for every other run.
  bool fillInPalette(uint32_t row, uint32_t column, uint32_t count, uint32_t value) {
    if (compact == nullptr || ((column ^ (column + count - 1)) >> colShift) != 0 || count == (1u << colShift)) {
      return false;
    }
    const size_t index = tileIndex(column, row);
    const uint64_t entry = compact[index];
    if (tiles[index] != nullptr || entry == 0 || (entry & kOneValue) != 0) {
      return false;
    }
    PaletteTile* const tile = reinterpret_cast<PaletteTile*>(entry);
    const int32_t i = tile->find(value);
    if (i < 0) {
      return false;
    }
    tile->fill(pixelInTile(column, row), count, static_cast<uint32_t>(i));
    return true;
  }
  // Reads pixels [column, column + count) of `row`, all inside the image, packed into out. With
  // `runs` (8 and 32 bits), stretches of one value of at least RowReader::kMinRun pixels go there
  // instead, as long as there is room.
  void readRun(uint32_t row, uint32_t column, uint32_t count, uint8_t* out, RunList* runs = nullptr) const;

 private:
  // The value every pixel of tile `index` has when it is missing or of one value; false for a
  // palette or full tile.
  bool oneValue(size_t index, uint32_t* value) const {
    if (tiles[index] != nullptr) {
      return false;
    }
    const uint64_t entry = compact != nullptr ? compact[index] : 0;
    if (entry == 0) {
      *value = fillValue;
      return true;
    }
    if ((entry & kOneValue) != 0) {
      *value = static_cast<uint32_t>(entry >> 32);
      return true;
    }
    return false;
  }
  PaletteTile* paletteOf(size_t index) const {
    const uint64_t entry = compact != nullptr ? compact[index] : 0;
    return entry != 0 && (entry & kOneValue) == 0 ? reinterpret_cast<PaletteTile*>(entry) : nullptr;
  }
  // A palette tile of `bits` bits, its index all zero; null when none can be had.
  PaletteTile* newPalette(uint32_t bits);
  void freePalette(PaletteTile* tile);
  // Makes room for one more colour in the palette tile `index` (a wider index, or a full tile when
  // 16 colours are not enough). Answers the palette tile, or null when the tile is now full (see
  // tiles[index]) or memory failed (`failed`).
  PaletteTile* widen(size_t index, PaletteTile* tile, bool* failed);
  // Makes tile `index` (missing, one value or palette) full; null when no tile can be had.
  uint8_t* makeFull(size_t index);
  // Pixels [first, first + n) of the compact tile `index` (one tile row) take `value`. False when
  // memory failed.
  bool fillCompact(size_t index, size_t first, size_t n, uint32_t value);
  // Keeps a palette tile whose pixels all have one value as that value alone.
  void narrow(size_t index, PaletteTile* tile, uint32_t paletteIndex);
};

}  // namespace Ovaq::detail
