// Row coding. The white-row test is one memcmp, so a blank row costs one pass over its bytes;
// other rows are walked run by run: the end of a run is looked for eight pixels at a time, then,
// for white, sixty-four at a time against the white row (memcmp), then sixteen at a time with
// vector compares, and found in its step from the bits that differ. Literals are copied four bytes
// a pixel.
#include "modules/output/row_coder.h"

#include <cstring>

#include <zerna_output/printer_stream_format.h>

namespace output_module {
namespace {

namespace fmt = printer_stream_format;

constexpr uint32_t kPadMask = 0xFF000000u;
constexpr uint32_t kWhite = 0x00FFFFFFu;

inline uint32_t load_pixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline uint8_t* put_pixel(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  return out + 3;
}

inline uint8_t* put_u32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
  return out + 4;
}

inline uint8_t* put_run(uint8_t* out, uint32_t count, uint32_t v) {
  if (count >= fmt::kMinRun && count <= fmt::kMaxShortRun) {
    *out++ = static_cast<uint8_t>(count + 0x7E);
  } else {
    *out++ = fmt::kLongRunOp;
    out = put_u32(out, count);
  }
  return put_pixel(out, v);
}

// Literal pixels [first, end) in chunks of at most 128. Each pixel is stored as four bytes, the
// next pixel overwriting the fourth (0 in every pixel that reaches here): one byte beyond the
// literal is written, which max_coded_row leaves room for.
inline uint8_t* put_literals(uint8_t* out, const uint8_t* pixels, uint32_t first, uint32_t end) {
  while (first < end) {
    const uint32_t n = end - first < fmt::kMaxLiteral ? end - first : fmt::kMaxLiteral;
    *out++ = static_cast<uint8_t>(n - 1);
    const uint8_t* from = pixels + 4 * std::size_t{first};
    for (uint32_t i = 0; i < n; ++i, from += 4, out += 3) {
      std::memcpy(out, from, 4);
    }
    first += n;
  }
  return out;
}

inline uint64_t load_pair(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Four pixels as the lanes of one vector.
using Lanes = uint32_t __attribute__((vector_size(16)));

inline Lanes load_lanes(const uint8_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Index (0 to 7) of the first of eight pixels at `at` that differs from the pair pattern, or 8.
inline uint32_t first_difference(const uint8_t* at, uint64_t pair) {
  for (uint32_t k = 0; k < 8; k += 2) {
    const uint64_t d = load_pair(at + 4 * k) ^ pair;
    if (d != 0) {
      return k + (static_cast<uint32_t>(d) == 0 ? 1 : 0);  // the lower pixel lies in the low half
    }
  }
  return 8;
}

// First index at or after `from` whose pixel differs from `v`. Long runs (white paper above all)
// are stepped over sixteen pixels at a time; the step that differs is narrowed down eight and then
// two pixels at a time.
inline uint32_t run_end(const uint8_t* pixels, uint32_t from, uint32_t width, uint32_t v, const uint8_t* white) {
  const uint64_t pair = uint64_t{v} | (uint64_t{v} << 32);
  uint32_t j = from;
  if (j + 8 <= width) {
    // Most runs are short: the first eight pixels first.
    const uint32_t k = first_difference(pixels + 4 * std::size_t{j}, pair);
    if (k < 8) {
      return j + k;
    }
    j += 8;
    if (v == kWhite) {
      // Paper: sixty-four pixels at a time against the white row, with the library's widest compare.
      while (j + 64 <= width && std::memcmp(pixels + 4 * std::size_t{j}, white + 4 * std::size_t{j}, 256) == 0) {
        j += 64;
      }
    }
    const Lanes pattern = {v, v, v, v};
    while (j + 16 <= width) {
      const uint8_t* at = pixels + 4 * std::size_t{j};
      const Lanes any = (load_lanes(at) ^ pattern) | (load_lanes(at + 16) ^ pattern) | (load_lanes(at + 32) ^ pattern) |
                        (load_lanes(at + 48) ^ pattern);
      uint64_t halves[2];
      std::memcpy(halves, &any, sizeof halves);
      if ((halves[0] | halves[1]) != 0) {
        break;
      }
      j += 16;
    }
    while (j + 8 <= width) {
      const uint32_t d = first_difference(pixels + 4 * std::size_t{j}, pair);
      if (d < 8) {
        return j + d;
      }
      j += 8;
    }
  }
  while (j < width && load_pixel(pixels + 4 * std::size_t{j}) == v) {
    ++j;
  }
  return j;
}

}  // namespace

std::size_t code_row(const uint8_t* pixels, uint32_t width, const uint8_t* white, uint8_t* out) {
  uint8_t* const start = out;
  uint8_t* p = out + 4;  // the coded length goes first
  if (std::memcmp(pixels, white, std::size_t{width} * 4) == 0) {
    p = put_run(p, width, kWhite);
  } else {
    uint32_t literalStart = 0;
    uint32_t i = 0;
    while (i < width) {
      const uint32_t v = load_pixel(pixels + 4 * std::size_t{i});
      if ((v & kPadMask) != 0) {
        return 0;
      }
      const uint32_t j = run_end(pixels, i + 1, width, v, white);
      if (j - i >= fmt::kMinRun) {
        p = put_literals(p, pixels, literalStart, i);
        p = put_run(p, j - i, v);
        literalStart = j;
      }
      i = j;
    }
    p = put_literals(p, pixels, literalStart, width);
  }
  put_u32(start, static_cast<uint32_t>(p - start - 4));
  return static_cast<std::size_t>(p - start);
}

}  // namespace output_module
