// The pixels of one image: a table of tile pointers and the geometry that maps a pixel to its tile
// by shift and mask. Shared by the image, its write contexts and its row readers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <ovaq/data_model.h>
#include <ovaq/image.h>
#include <ovaq/types.h>

namespace Ovaq::detail {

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
  int64_t tileCount = 0;
  uint32_t clearValue = 0;
  int32_t paletteSize = 0;
  std::array<RgbColor, 256> palette{};

  ImageStore() = default;
  ~ImageStore();
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;

  // Sets the image up; false (and nothing held) when the arguments make no valid image.
  bool init(Size size, const DataModel& model, const ImagePixel& fill, int32_t tileSizeKind);
  bool valid() const { return width != 0; }
  size_t tableEntries() const { return size_t{tilesAcross} * tilesDown; }

  // Makes the missing tile `index`, filled with the fill value; null when no tile can be had.
  uint8_t* makeTile(size_t index);
  // Gives every tile back to the pool.
  void releaseTiles();
  // Makes every pixel the value, dropping all tiles.
  void setFill(uint32_t value);
  // The image is gone: give back tiles and table; every later write and read finds nothing.
  void detach();

  // Writes pixels [column, column + count) of `row`, all inside the image, from `data`, whose
  // first pixel is pixel `srcPixel` of the packed run. Answers the pixels written.
  // The slot of pixel (x, y), which must lie inside the image, in the tile table.
  size_t tileIndex(uint64_t x, uint64_t y) const { return (y >> tileRowShift) * tilesAcross + (x >> colShift); }
  // Byte offset in its tile of the byte that holds pixel (x, y) (bitsShift: log2 of its bits).
  size_t byteInTile(uint64_t x, uint64_t y) const {
    return ((y & tileRowMask) << rowBytesShift) + (((x & colMask) << bitsShift) >> 3);
  }

  int64_t writeRun(uint32_t row, uint32_t column, uint32_t count, const uint8_t* data, size_t srcPixel);
  // Writes `value` into pixels [column, column + count) of `row`, all inside the image. Answers the
  // pixels written (fewer when a tile cannot be had).
  int64_t fillRun(uint32_t row, uint32_t column, uint32_t count, uint32_t value);
  // Reads pixels [column, column + count) of `row`, all inside the image, packed into out.
  void readRun(uint32_t row, uint32_t column, uint32_t count, uint8_t* out) const;
};

}  // namespace Ovaq::detail
