// The page image's coordinate mapping and colour convention. Every drawing action, the row fetch of
// the page output and the shared-image conversion follow these rules, so they live in one place.
//
// Mapping: device y runs up, image rows run down from row 0 at the top of the page. The page image
// is W + 1 pixels wide and H + 1 rows high (W, H: the device's window width and height), so both
// limits are inclusive.
//
// Colours, by kind of page image:
// - 32 bits: pixel bytes red, green, blue, fourth byte (carried along). Pure black and pure white
//   are stored exchanged, so a zero pixel (new or cleared page) is white paper; the row fetch
//   exchanges them back.
// - 1 bit: a set bit prints black, a clear bit white; which colours set it depends on the device's
//   background colour (bitonal_bit).
// - 8 bits: an index into the device palette; index 0 (new or cleared page) is the background.
#pragma once

#include <cstdint>

namespace page_image {

// ---- Coordinate mapping ------------------------------------------------------------------------
// Computed in 64 bits: a far-off device position must not wrap round into the page.

// Image column of device x.
constexpr int64_t column_of(int32_t x, int32_t offset_x) { return int64_t{x} + offset_x; }

// Image row of device y, on a page of window height H.
constexpr int64_t row_of(int32_t y, int32_t window_height, int32_t offset_y) {
  return int64_t{window_height} - offset_y - y;
}

// True when (column, row) is a pixel of the page image of a W x H window: 0..W and 0..H inclusive.
constexpr bool contains(int64_t column, int64_t row, int32_t window_width, int32_t window_height) {
  return column >= 0 && row >= 0 && column <= window_width && row <= window_height;
}

// ---- 32-bit page image ---------------------------------------------------------------------------

// What a new or cleared 32-bit page holds: reads back as white paper.
inline constexpr uint32_t kPaperPixel = 0;

// A stored pixel from its four bytes (lowest first: red, green, blue, fourth byte).
constexpr uint32_t pack_rgbx(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth) {
  return uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16 | uint32_t{fourth} << 24;
}
constexpr uint8_t red_of(uint32_t pixel) { return static_cast<uint8_t>(pixel); }
constexpr uint8_t green_of(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 8); }
constexpr uint8_t blue_of(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 16); }
constexpr uint8_t fourth_of(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 24); }

// Pure black (0, 0, 0) becomes pure white (255, 255, 255) and the reverse; every other colour is
// left as it is. Applied when a colour is stored and again when it is read for printing.
constexpr void exchange_black_white(uint8_t& red, uint8_t& green, uint8_t& blue) {
  if (red == 0 && green == 0 && blue == 0) {
    red = green = blue = 255;
  } else if (red == 255 && green == 255 && blue == 255) {
    red = green = blue = 0;
  }
}

// The stored pixel of a host colour (red in bits 16 to 23, green 8 to 15, blue 0 to 7, and a top
// byte that becomes the fourth byte unchanged), black and white exchanged.
constexpr uint32_t stored_pixel(uint32_t host_color) {
  uint8_t red = static_cast<uint8_t>(host_color >> 16);
  uint8_t green = static_cast<uint8_t>(host_color >> 8);
  uint8_t blue = static_cast<uint8_t>(host_color);
  exchange_black_white(red, green, blue);
  return pack_rgbx(red, green, blue, static_cast<uint8_t>(host_color >> 24));
}

// ---- 1-bit page image ------------------------------------------------------------------------------

// The bit a colour sets on a bitonal page (1 prints black). Only the low 24 bits of either value
// count. With a black background (the default when the configuration names none) every colour but
// pure black sets the bit; with any other background only pure black does.
constexpr int32_t bitonal_bit(uint32_t color, uint32_t back_color) {
  const bool color_black = (color & 0xFFFFFFu) == 0;
  if ((back_color & 0xFFFFFFu) != 0) {
    return color_black ? 1 : 0;
  }
  return color_black ? 0 : 1;
}

}  // namespace page_image
