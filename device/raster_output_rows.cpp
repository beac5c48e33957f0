// The row fetch of the page output: one page-image row at a time into a line of the band buffer,
// as the pixels the output module takes (red, green, blue, 0).
//
// 32-bit rows are converted four pixels at a time, the per-pixel rule on the lanes of a vector
// (untouched paper, zero, becomes white by the same exchange). 8-bit and bitonal rows find their
// untouched stretches, zero bytes, eight bytes at a time and write them as blocks; every other
// pixel goes through the per-pixel rule. All give the bytes of the per-pixel rule.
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

// Four pixels at a time, without a branch per pixel: the same rule on the lanes of a vector.
using Lanes = uint32_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 4;

inline Lanes lanes_of(uint32_t v) { return Lanes{v, v, v, v}; }

template <bool Grey>
inline Lanes convert_rgb32_lanes(Lanes stored) {
  const Lanes rgb = stored & lanes_of(0x00FFFFFFu);
  // Comparisons give all ones in a lane where they hold.
  const Lanes exchange = reinterpret_cast<Lanes>((rgb == lanes_of(0)) | (rgb == lanes_of(0x00FFFFFFu)));
  const Lanes swapped = rgb ^ (exchange & lanes_of(0x00FFFFFFu));
  if constexpr (!Grey) {
    return swapped;
  } else {
    const Lanes red = swapped & lanes_of(0xFFu);
    const Lanes green = (swapped >> 8) & lanes_of(0xFFu);
    const Lanes blue = swapped >> 16;
    const Lanes equal = reinterpret_cast<Lanes>((red == green) & (green == blue));
    // (30 r + 59 g + 11 b) / 100: the sum is at most 25500, for which x * 5243 >> 19 is x / 100.
    const Lanes level = ((lanes_of(30) * red + lanes_of(59) * green + lanes_of(11) * blue) * lanes_of(5243)) >> 19;
    const Lanes grey = level | level << 8 | level << 16;
    return (swapped & equal) | (grey & ~equal);
  }
}

inline Lanes load_lanes(const uint8_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store_lanes(uint8_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

template <bool Grey>
void convert_rgb32_row_with(const uint8_t* src, std::size_t n, uint8_t* out) {
  std::size_t i = 0;
  for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
    const uint8_t* from = src + 4 * i;
    uint8_t* to = out + 4 * i;
    const Lanes a = load_lanes(from), b = load_lanes(from + 16), c = load_lanes(from + 32), d = load_lanes(from + 48);
    store_lanes(to, convert_rgb32_lanes<Grey>(a));
    store_lanes(to + 16, convert_rgb32_lanes<Grey>(b));
    store_lanes(to + 32, convert_rgb32_lanes<Grey>(c));
    store_lanes(to + 48, convert_rgb32_lanes<Grey>(d));
  }
  for (; i < n; ++i) store32(out + 4 * i, convert_rgb32(load32(src + 4 * i), Grey));
}

void convert_rgb32_row(const uint8_t* src, std::size_t n, bool grey, uint8_t* out) {
  if (grey) {
    convert_rgb32_row_with<true>(src, n, out);
  } else {
    convert_rgb32_row_with<false>(src, n, out);
  }
}

using Index_Table = std::array<uint32_t, kPaletteRgbEntries>;

// The band pixel of every palette index: g_palette_rgb as it is now.
Index_Table index_table() {
  Index_Table table;
  for (std::size_t k = 0; k < kPaletteRgbEntries; ++k) {
    const Raster_Palette_Rgb& c = g_palette_rgb[k];
    table[k] = pixel_word(static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green), static_cast<uint8_t>(c.blue));
  }
  return table;
}

void convert_index8_row(const uint8_t* src, std::size_t n, const Index_Table& table, uint8_t* out) {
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
    case 8: convert_index8_row(source, n, index_table(), line); break;
    case 1: convert_bitonal_row(source, n, line); break;
    default: n = 0; break;
  }
  // The row is narrower than asked: the rest is paper.
  fill_pixels(line + 4 * n, total - n, kBandWhite);
}

void convert_band_row(const uint8_t* source, int32_t source_pixels, const Ovaq::RowRun* runs, int32_t run_count,
                      int32_t depth, int32_t grey, int32_t count, uint8_t* line) {
  if (run_count <= 0 || (depth != 24 && depth != 8)) {
    convert_band_row(source, source_pixels, depth, grey, count, line);
    return;
  }
  const std::size_t total = count > 0 ? static_cast<std::size_t>(count) : 0;
  std::size_t n = source != nullptr && source_pixels > 0 ? static_cast<std::size_t>(source_pixels) : 0;
  n = std::min(n, total);
  Index_Table table{};
  if (depth == 8) table = index_table();
  // The pixels between runs as the row holds them, each run as its one value.
  const auto convert = [&](std::size_t from, std::size_t to) {
    if (depth == 24) {
      convert_rgb32_row(source + 4 * from, to - from, grey != 0, line + 4 * from);
    } else {
      convert_index8_row(source + from, to - from, table, line + 4 * from);
    }
  };
  std::size_t done = 0;
  for (int32_t k = 0; k < run_count && done < n; ++k) {
    const std::size_t first = std::min(n, static_cast<std::size_t>(std::max(runs[k].first, 0)));
    const std::size_t end = std::min(n, first + static_cast<std::size_t>(std::max(runs[k].count, 0)));
    if (first < done) continue;  // runs come in column order
    convert(done, first);
    const uint32_t word = depth == 24 ? convert_rgb32(runs[k].value, grey != 0) : table[runs[k].value & 0xFFu];
    fill_pixels(line + 4 * first, end - first, word);
    done = end;
  }
  convert(done, n);
  fill_pixels(line + 4 * n, total - n, kBandWhite);
}

bool fetch_band_row(Raster_Fetch_Context& context, int32_t depth, int32_t grey, int32_t count, uint8_t* line) {
  if (context.reader == nullptr || context.buffer == nullptr || line == nullptr) return false;
  if (context.reader->rowsRemaining() < 1) return false;
  int32_t runs = 0;
  const uint8_t* row = context.reader->nextRow(*context.buffer, context.runs, context.run_capacity, &runs);
  if (row == nullptr) return false;
  convert_band_row(row, context.reader->size().width, context.runs, runs, depth, grey, count, line);
  return true;
}
