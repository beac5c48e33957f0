// Images held in tiles, their write contexts and row readers.
//
// Pixels live in tiles that are made on the first write into them. A new or cleared image holds no
// tile; every pixel of a missing tile has the image's fill value. Tiles come from a process-wide
// pool (memory.h) and go back to it when the image is cleared or destroyed.
//
// Write contexts and row readers may outlive their image: once it is destroyed they still answer,
// but write nothing and read nothing. None of these objects may be used from two threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "data_model.h"
#include "export.h"
#include "types.h"

namespace Ovaq {

namespace detail {
struct ImageStore;

// What the inline writes of ImageContext read: the tile table of an image and its limits for the
// fast path. The fast path knows the geometry of tile size kind 5 (64 rows of 256 bytes), the kind
// page images are made with, as constants; the limits of an image of another tile kind, and of the
// depths an image does not have, are 0, so the same bounds test sends every such write to the
// out-of-line path, which also refuses what lies outside the image. All limits are 0 when the image
// is not valid or is gone.
struct PixelMap {
  static constexpr int32_t kFastTileKind = 5;
  static constexpr uint64_t kRowShift = 6;       // 64 rows per tile
  static constexpr uint64_t kRowMask = 63;
  static constexpr uint64_t kRowBytesShift = 8;  // 256 bytes per tile row
  static constexpr uint64_t kColShift32 = 6;     // 64 pixels per tile row at 32 bits
  static constexpr uint64_t kColShift8 = 8;      // 256 at 8 bits
  static constexpr uint64_t kColShift1 = 11;     // 2048 at 1 bit

  uint64_t fastLimit1 = 0;   // width when the image has 1-bit pixels and tiles of kind 5, else 0
  uint64_t fastLimit8 = 0;   // the same for 8-bit pixels
  uint64_t fastLimit32 = 0;  // the same for 32-bit pixels
  uint64_t rowLimit = 0;     // height
  uint64_t tilesAcross = 0;
  uint8_t** tiles = nullptr;  // row-major, tilesAcross x tilesDown; null for a missing tile

  // The tile of pixel (x, y) of a kind 5 image, which must lie inside it, and the byte offset of
  // its tile row.
  uint8_t* fastTile(uint64_t x, uint64_t y, uint64_t colShift) const {
    return tiles[(y >> kRowShift) * tilesAcross + (x >> colShift)];
  }
  static uint64_t fastRowOffset(uint64_t y) { return (y & kRowMask) << kRowBytesShift; }
};
}  // namespace detail

class ImageContext;
class RowReader;

// A block of bytes that a row reader fills.
class OVAQ_API DataBuffer {
 public:
  static constexpr size_t kMaxSize = size_t{1} << 30;

  DataBuffer();
  ~DataBuffer();
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // Makes the buffer `bytes` long, keeping the bytes it held up to that length. On failure (no
  // memory, or more than kMaxSize) answers false and leaves the buffer as it was.
  bool setSize(size_t bytes);
  size_t size() const { return m_size; }
  // Start of the bytes; null while the size is 0.
  uint8_t* data() { return m_data.get(); }
  const uint8_t* data() const { return m_data.get(); }

 private:
  std::unique_ptr<uint8_t[]> m_data;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

class OVAQ_API Image {
 public:
  // Makes an image of `size` pixels stored as `model` says, with every pixel set to `fill`. The
  // image copies what it needs of the model (the palette too), so the caller may delete the model
  // at once. The image is not valid (isValid) when the model is not offered, `fill` is of another
  // pixel type, the size or tile size kind is out of range, or the tile table cannot be had.
  Image(Size size, const DataModel& model, const ImagePixel& fill, int32_t tileSizeKind);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  bool isValid() const;
  Size size() const;
  PixelType pixelType() const;
  int32_t paletteSize() const;
  // Palette colour i of the model the image was made from; all zero out of range or without palette.
  RgbColor paletteColor(int32_t index) const;

  // Sets the value that clear() gives every pixel. False (nothing changed) when the pixel is of
  // another type than the image's.
  bool setClearValue(const ImagePixel& value);
  // Gives every pixel the clear value (the fill value until setClearValue is called): all tiles go
  // back to the pool. False when the image is not valid.
  bool clear();

  // Makes a context that writes this image, owned by the caller. Access kind kAccessWrite and
  // revision kContextRevision are offered; anything else, or an invalid image, gives null.
  ImageContext* createContext(int32_t accessKind, int32_t revision);

  // Makes a reader of the rows of the region of `regionSize` pixels whose top left pixel is
  // `origin`, owned by the caller. The region is cut to the image. Null when the image is not
  // valid, the origin lies outside the image, either size is below 1, or flags is not 0.
  RowReader* createRowReader(Size regionSize, Point origin, int32_t flags);

  // Tile accounting: tiles the image holds, their bytes, the bytes of its tile table, and the
  // pixel size of one tile.
  int64_t tileCount() const;
  int64_t tileBytes() const;
  int64_t tableBytes() const;
  Size tileSize() const;
  // What the image costs in memory: tiles plus tile table.
  int64_t memoryBytes() const { return tileBytes() + tableBytes(); }
  // True when every pixel still has the fill value (the clear value after a clear): nothing has
  // been written since, not even a value into a tile of one value. False when the image is not valid.
  bool isBlank() const;

 private:
  std::shared_ptr<detail::ImageStore> m_store;
};

// Writes pixels of one image. Every write takes image coordinates (row 0 at the top); a pixel
// outside the image, or a write of another depth than the image's, is refused (false / 0 pixels)
// and leaves the image unchanged. A write also answers false when the tile it needs cannot be had.
//
// The single-pixel writes are inline: a bounds test, the tile by shift and mask, and a store; no
// call is made while the tile exists. Everything else goes to an out-of-line path.
class OVAQ_API ImageContext {
 public:
  ~ImageContext();
  ImageContext(const ImageContext&) = delete;
  ImageContext& operator=(const ImageContext&) = delete;

  // 1-bit images: a non-zero value sets the pixel's bit, zero clears it.
  bool put1(int32_t column, int32_t row, int32_t value) {
    const detail::PixelMap& m = *m_map;
    const uint64_t x = static_cast<uint32_t>(column);
    const uint64_t y = static_cast<uint32_t>(row);
    uint8_t* tile;
    if (x >= m.fastLimit1 || y >= m.rowLimit ||
        (tile = m.fastTile(x, y, detail::PixelMap::kColShift1)) == nullptr) [[unlikely]] {
      return put1Slow(column, row, value);
    }
    uint8_t& byte = tile[detail::PixelMap::fastRowOffset(y) + ((x & 2047) >> 3)];
    const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
    byte = value != 0 ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
    return true;
  }

  // 8-bit images.
  bool put8(int32_t column, int32_t row, uint8_t value) {
    const detail::PixelMap& m = *m_map;
    const uint64_t x = static_cast<uint32_t>(column);
    const uint64_t y = static_cast<uint32_t>(row);
    uint8_t* tile;
    if (x >= m.fastLimit8 || y >= m.rowLimit ||
        (tile = m.fastTile(x, y, detail::PixelMap::kColShift8)) == nullptr) [[unlikely]] {
      return put8Slow(column, row, value);
    }
    tile[detail::PixelMap::fastRowOffset(y) + (x & 255)] = value;
    return true;
  }

  // 32-bit images: the value's bytes, lowest first, are stored in that order.
  bool put32(int32_t column, int32_t row, uint32_t value) {
    const detail::PixelMap& m = *m_map;
    const uint64_t x = static_cast<uint32_t>(column);
    const uint64_t y = static_cast<uint32_t>(row);
    uint8_t* tile;
    if (x >= m.fastLimit32 || y >= m.rowLimit ||
        (tile = m.fastTile(x, y, detail::PixelMap::kColShift32)) == nullptr) [[unlikely]] {
      return put32Slow(column, row, value);
    }
    // A typed store (pixels are 4-byte aligned in their tile): unlike a byte copy it cannot alias
    // the map, whose fields may then stay in registers across writes.
    *reinterpret_cast<uint32_t*>(tile + detail::PixelMap::fastRowOffset(y) + ((x & 63) << 2)) = value;
    return true;
  }

  // Writes `count` pixels of `data` (packed in the image's own format: 1-bit pixels most
  // significant bit first, 8-bit one byte, 32-bit four bytes each) into `row` from `column` on.
  // The part of the run that lies outside the image is cut off. Answers the pixels written; 0 for
  // a null `data`, a count below 1, or a run wholly outside.
  int32_t putRow(int32_t row, int32_t column, int32_t count, const uint8_t* data);

  // Writes `count` pixels of one value into `row` from `column` on, as that many single-pixel
  // writes of the image's depth would (1 bit: a non-zero value sets; 8 bits: the low byte). The
  // part of the run outside the image is cut off. Answers the pixels written: 0 for another depth
  // than `depth` (1, 8 or 32), a count below 1 or a run wholly outside; fewer when a tile cannot
  // be had.
  int32_t putSpan(int32_t row, int32_t column, int32_t count, int32_t depth, uint32_t value);

 private:
  friend class Image;
  explicit ImageContext(std::shared_ptr<detail::ImageStore> store);

  // Every write the inline path does not finish: refusals (outside the image, another depth, the
  // image gone), images of another tile kind, and pixels whose tile does not exist yet (a pixel
  // that already holds the value needs no tile; otherwise the tile is made, false when it cannot).
  bool put1Slow(int32_t column, int32_t row, int32_t value);
  bool put8Slow(int32_t column, int32_t row, uint8_t value);
  bool put32Slow(int32_t column, int32_t row, uint32_t value);

  const detail::PixelMap* m_map;  // the map of the store m_keep holds
  detail::ImageStore* m_store;    // the same store, without the indirection
  std::shared_ptr<detail::ImageStore> m_keep;
};

// A stretch of a row whose pixels all have one value: pixels [first, first + count) of the row,
// counted from the reader's first column.
struct RowRun {
  int32_t first = 0;
  int32_t count = 0;
  uint32_t value = 0;
};

// Hands out the rows of a region of an image, from the top down, one per call.
class OVAQ_API RowReader {
 public:
  ~RowReader();
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  // The region's size after it was cut to the image; width is the row width in pixels.
  Size size() const { return m_size; }
  // Bytes of one row in the image's packed format.
  size_t rowBytes() const { return m_rowBytes; }
  // Rows not yet handed out (0 once the image is gone).
  int32_t rowsRemaining() const;
  // Reads the next row into `buffer` (made larger when it is too small) and answers its data
  // address. Bits of a 1-bit row beyond the region's width are 0. Null, with nothing consumed, when
  // no row remains or the buffer cannot be made large enough.
  const uint8_t* nextRow(DataBuffer& buffer);
  // As nextRow, but for 8- and 32-bit images the stretches of one value the reader finds without
  // looking at pixels (whole tile segments of one value, at least kMinRun pixels long) are given in
  // `runs`, in column order, at most `capacity` of them, and their bytes in the buffer are left as
  // they were. `runCount` receives the number given (0 for 1-bit images). Nothing else differs.
  static constexpr int32_t kMinRun = 64;
  const uint8_t* nextRow(DataBuffer& buffer, RowRun* runs, int32_t capacity, int32_t* runCount);
  // Steps over the next row without reading it; false, with nothing consumed, when no row remains.
  bool skipRow();

 private:
  friend class Image;
  RowReader(std::shared_ptr<detail::ImageStore> store, Size size, Point origin);

  std::shared_ptr<detail::ImageStore> m_store;
  Size m_size;
  Point m_origin;
  size_t m_rowBytes;
  int32_t m_nextRow = 0;
};

}  // namespace Ovaq
