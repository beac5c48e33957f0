// A plain dense image with the library's documented write and read rules, pixel by pixel: what the
// tiled image must match byte for byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <ovaq/types.h>

namespace ovaq_test {

class DenseReference {
 public:
  DenseReference(int32_t width, int32_t height, Ovaq::PixelType type, uint32_t fill)
      : m_width(width), m_height(height), m_bits(static_cast<int32_t>(type)),
        m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  size_t rowBytes(int32_t pixels) const { return (static_cast<size_t>(pixels) * m_bits + 7) / 8; }

  bool put(int32_t x, int32_t y, uint32_t value) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
      return false;
    }
    at(x, y) = m_bits == 1 ? (value != 0 ? 1u : 0u) : value;
    return true;
  }

  int32_t putRow(int32_t row, int32_t column, int32_t count, const uint8_t* data) {
    if (data == nullptr || count < 1 || row < 0 || row >= m_height) {
      return 0;
    }
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
      const int64_t x = int64_t{column} + i;
      if (x >= 0 && x < m_width) {
        at(static_cast<int32_t>(x), row) = pixelOf(data, static_cast<size_t>(i));
        ++written;
      }
    }
    return written;
  }

  int32_t putSpan(int32_t row, int32_t column, int32_t count, uint32_t value) {
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
      const int64_t x = int64_t{column} + i;
      if (x < m_width && put(static_cast<int32_t>(x), row, value)) {
        ++written;
      }
    }
    return written;
  }

  void clear(uint32_t value) { std::fill(m_pixels.begin(), m_pixels.end(), value); }

  // Pixels [x, x + count) of row y, packed as the library packs them (1-bit padding bits 0).
  std::vector<uint8_t> row(int32_t y, int32_t x, int32_t count) const {
    std::vector<uint8_t> out(rowBytes(count), 0);
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t v = m_pixels[static_cast<size_t>(y) * m_width + x + i];
      if (m_bits == 1) {
        if (v != 0) {
          out[static_cast<size_t>(i) / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
        }
      } else if (m_bits == 8) {
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
      } else {
        std::memcpy(&out[static_cast<size_t>(i) * 4], &v, 4);
      }
    }
    return out;
  }

 private:
  uint32_t& at(int32_t x, int32_t y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

  uint32_t pixelOf(const uint8_t* data, size_t i) const {
    if (m_bits == 1) {
      return (data[i / 8] >> (7 - i % 8)) & 1u;
    }
    if (m_bits == 8) {
      return data[i];
    }
    uint32_t v;
    std::memcpy(&v, data + i * 4, 4);
    return v;
  }

  int32_t m_width;
  int32_t m_height;
  int32_t m_bits;
  std::vector<uint32_t> m_pixels;
};

}  // namespace ovaq_test
