// Plain value types of the imaging library and the numbers its callers pass.
#pragma once

#include <cstdint>

namespace Ovaq {

// Width and height in pixels.
struct Size {
  int32_t width = 0;
  int32_t height = 0;
};

// A pixel position: column x from the left, row y from the top (row 0 is the top row).
struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

// One palette colour, four bytes in this order.
struct RgbColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;
};
static_assert(sizeof(RgbColor) == 4);

// How the pixels of an image are stored; None marks a data model the library does not offer.
enum class PixelType : int32_t {
  None = 0,
  Bit1 = 1,     // one bit per pixel, rows packed most significant bit first
  Byte8 = 8,    // one byte per pixel: a grey value or a palette index
  Rgbx32 = 32,  // four bytes per pixel: red, green, blue, then a byte carried along unchanged
};

// Data type: pixels are unsigned integer samples packed one after the other. The only one offered.
inline constexpr int32_t kDataTypePackedUnsigned = 3;

// Bits-per-pixel kinds (a data model pairs each with its bit count).
inline constexpr int32_t kBitsKindBilevel = 0;  // bit count 1
inline constexpr int32_t kBitsKindByte = 1;     // bit count 8
inline constexpr int32_t kBitsKindRgbx = 3;     // bit count 32

// Tile size kinds: a tile of kind k holds 2^(k+1) rows of 2^(k+3) bytes each. Kind 5 is 64 rows of
// 256 bytes (16 KiB): 64 x 64 pixels at 32 bits, 256 x 64 at 8 bits, 2048 x 64 at 1 bit.
inline constexpr int32_t kTileSizeKindMin = 3;
inline constexpr int32_t kTileSizeKindMax = 8;

// Access kinds of Image::createContext. Only write contexts are offered.
inline constexpr int32_t kAccessWrite = 1;
// Revision of the context interface this library offers; callers pass the revision they expect.
inline constexpr int32_t kContextRevision = 4;

// Largest width or height of an image, and largest number of tiles in one image.
inline constexpr int32_t kMaxDimension = 1 << 24;
inline constexpr int64_t kMaxTiles = int64_t{1} << 24;

}  // namespace Ovaq
