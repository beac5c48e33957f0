// The row fetch of the page output: one page-image row at a time into a line of the band buffer,
// as the pixels the output module takes (red, green, blue, 0).
//
// A CAD page is mostly untouched paper, which the imaging library hands out as zero bytes. Those
// stretches are found eight pixels (or 64 bitonal pixels) at a time and written as blocks; every
// other pixel goes through the per-pixel rule. Both give the same bytes.
#include <algorithm>
#include <array>
#include <cstring>

#include "device/raster.h"
#include "device/raster_output.h"

namespace {

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// `n` copies of one pixel word, 64 bytes at a time.
inline void fill_pixels(uint8_t* out, std::size_t n, uint32_t word) {
  uint8_t block[64];
  for (std::size_t k = 0; k < 16; ++k) store32(block + 4 * k, word);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) std::memcpy(out + 4 * i, block, 64);
  for (; i < n; ++i) store32(out + 4 * i, word);
}

// Pixels from `i` on that are zero (untouched paper), counted in groups of eight: 32 bytes are
// tested at a time.
inline std::size_t zero_run_rgb32(const uint8_t* src, std::size_t i, std::size_t n) {
  std::size_t j = i;
  while (j + 8 <= n) {
    const uint8_t* p = src + 4 * j;
    if ((load64(p) | load64(p + 8) | load64(p + 16) | load64(p + 24)) != 0) break;
    j += 8;
  }
  return j - i;
}

inline uint32_t pixel_word(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }

// The per-pixel rule of a 32-bit page: black and white exchanged, then grey levels when asked.
inline uint32_t convert_rgb32(uint32_t stored, bool grey) {
  uint8_t red = static_cast<uint8_t>(stored);
  uint8_t green = static_cast<uint8_t>(stored >> 8);
  uint8_t blue = static_cast<uint8_t>(stored >> 16);
  swap_black_white(red, green, blue);
  if (grey && !(red == green && green == blue)) {
    const auto level = static_cast<uint8_t>((30 * red + 59 * green + 11 * blue) / 100);
    red = green = blue = level;
  }
  return pixel_word(red, green, blue);
}

void convert_rgb32_row(const uint8_t* src, std::size_t n, bool grey, uint8_t* out) {
  std::size_t i = 0;
  // The last stored value and what it became: lines and fills repeat one colour.
  uint32_t last_stored = 0;
  uint32_t last_word = kBandWhite;
  while (i < n) {
    if (const std::size_t run = zero_run_rgb32(src, i, n); run > 0) {
      fill_pixels(out + 4 * i, run, kBandWhite);
      i += run;
      continue;
    }
    const std::size_t end = std::min(n, i + 8);
    for (; i < end; ++i) {
      const uint32_t stored = load32(src + 4 * i);
      if (stored != last_stored) {
        last_stored = stored;
        last_word = convert_rgb32(stored, grey);
      }
      store32(out + 4 * i, last_word);
    }
  }
}

void convert_index8_row(const uint8_t* src, std::size_t n, uint8_t* out) {
  std::array<uint32_t, kPaletteRgbEntries> table;
  for (std::size_t k = 0; k < kPaletteRgbEntries; ++k) {
    const Raster_Palette_Rgb& c = g_palette_rgb[k];
    table[k] = pixel_word(static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green), static_cast<uint8_t>(c.blue));
  }
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 0;
    while (i + run + 8 <= n && load64(src + i + run) == 0) run += 8;
    if (run > 0) {
      fill_pixels(out + 4 * i, run, table[0]);
      i += run;
      continue;
    }
    const std::size_t end = std::min(n, i + 8);
    for (; i < end; ++i) store32(out + 4 * i, table[src[i]]);
  }
}

void convert_bitonal_row(const uint8_t* src, std::size_t n, uint8_t* out) {
  constexpr uint32_t kBlack = 0;
  std::size_t i = 0;  // pixel
  while (i < n) {
    const std::size_t byte = i / 8;  // i is a multiple of 8 here
    std::size_t run = 0;
    while (i + run + 64 <= n && load64(src + byte + run / 8) == 0) run += 64;
    if (run > 0) {
      fill_pixels(out + 4 * i, run, kBandWhite);
      i += run;
      continue;
    }
    const uint8_t bits = src[byte];
    const std::size_t end = std::min(n, i + 8);
    for (int bit = 7; i < end; ++i, --bit) {
      store32(out + 4 * i, (bits >> bit) & 1 ? kBlack : kBandWhite);
    }
  }
}

}  // namespace

void swap_black_white(uint8_t& red, uint8_t& green, uint8_t& blue) {
  if (red == 255 && green == 255 && blue == 255) {
    red = green = blue = 0;
  } else if (red == 0 && green == 0 && blue == 0) {
    red = green = blue = 255;
  }
}

void convert_band_row(const uint8_t* source, int32_t source_pixels, int32_t depth, int32_t grey, int32_t count,
                      uint8_t* line) {
  const std::size_t total = count > 0 ? static_cast<std::size_t>(count) : 0;
  std::size_t n = source != nullptr && source_pixels > 0 ? static_cast<std::size_t>(source_pixels) : 0;
  n = std::min(n, total);
  switch (depth) {
    case 24: convert_rgb32_row(source, n, grey != 0, line); break;
    case 8: convert_index8_row(source, n, line); break;
    case 1: convert_bitonal_row(source, n, line); break;
    default: n = 0; break;
  }
  // The row is narrower than asked: the rest is paper.
  fill_pixels(line + 4 * n, total - n, kBandWhite);
}

bool fetch_band_row(Raster_Fetch_Context& context, int32_t depth, int32_t grey, int32_t count, uint8_t* line) {
  if (context.reader == nullptr || context.buffer == nullptr || line == nullptr) return false;
  if (context.reader->rowsRemaining() < 1) return false;
  const uint8_t* row = context.reader->nextRow(*context.buffer);
  if (row == nullptr) return false;
  convert_band_row(row, context.reader->size().width, depth, grey, count, line);
  return true;
}
