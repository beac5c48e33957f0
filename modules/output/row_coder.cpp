// Row coding. The white-row test is one memcmp, so a blank row costs one pass over its bytes;
// other rows are walked pixel by pixel, runs of equal pixels eight at a time.
#include "modules/output/row_coder.h"

#include <cstring>

#include "modules/output/printer_stream_format.h"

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

// Literal pixels [first, end) in chunks of at most 128.
inline uint8_t* put_literals(uint8_t* out, const uint8_t* pixels, uint32_t first, uint32_t end) {
  while (first < end) {
    const uint32_t n = end - first < fmt::kMaxLiteral ? end - first : fmt::kMaxLiteral;
    *out++ = static_cast<uint8_t>(n - 1);
    for (uint32_t i = 0; i < n; ++i) {
      out = put_pixel(out, load_pixel(pixels + 4 * std::size_t{first + i}));
    }
    first += n;
  }
  return out;
}

// First index at or after `from` whose pixel differs from `v`: eight pixels per step while they
// all match, then one by one.
inline uint32_t run_end(const uint8_t* pixels, uint32_t from, uint32_t width, uint32_t v) {
  const uint64_t pair = uint64_t{v} | (uint64_t{v} << 32);
  uint32_t j = from;
  while (j + 8 <= width) {
    uint64_t w[4];
    std::memcpy(w, pixels + 4 * std::size_t{j}, sizeof w);
    if (((w[0] ^ pair) | (w[1] ^ pair) | (w[2] ^ pair) | (w[3] ^ pair)) != 0) {
      break;
    }
    j += 8;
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
      const uint32_t j = run_end(pixels, i + 1, width, v);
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
