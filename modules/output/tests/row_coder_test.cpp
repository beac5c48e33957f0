// The row coder against a plain coder that walks the row one pixel at a time: the same bytes for
// rows of every kind of run, and never a byte beyond the room max_coded_row gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <zerna_output/printer_stream_format.h>
#include "modules/output/row_coder.h"

namespace {

namespace fmt = printer_stream_format;

uint32_t pixel_at(const std::vector<uint8_t>& row, uint32_t i) {
  uint32_t v;
  std::memcpy(&v, row.data() + 4 * std::size_t{i}, 4);
  return v;
}

void put_bytes(std::vector<uint8_t>& out, uint32_t v, int count) {
  for (int k = 0; k < count; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// The coding rules one pixel at a time: a run of two or more equal pixels is a run operation (a
// long run above 128, and a whole white row as one long run); other pixels are literals, at most
// 128 to an operation. Empty when a pixel's fourth byte is not 0.
std::vector<uint8_t> plain_code(const std::vector<uint8_t>& row, uint32_t width) {
  std::vector<uint8_t> body;
  const auto run = [&](uint32_t count, uint32_t v) {
    if (count >= 2 && count <= 128) {
      body.push_back(static_cast<uint8_t>(count + 0x7E));
    } else {
      body.push_back(0xFF);
      put_bytes(body, count, 4);
    }
    put_bytes(body, v, 3);
  };
  const auto literals = [&](uint32_t first, uint32_t end) {
    for (; first < end; first += 128) {
      const uint32_t n = std::min<uint32_t>(end - first, 128);
      body.push_back(static_cast<uint8_t>(n - 1));
      for (uint32_t i = first; i < first + n; ++i) put_bytes(body, pixel_at(row, i), 3);
    }
  };
  bool white = true;
  for (uint32_t i = 0; i < width; ++i) white = white && pixel_at(row, i) == 0x00FFFFFFu;
  if (white) {
    run(width, 0x00FFFFFFu);
  } else {
    uint32_t literal_start = 0;
    for (uint32_t i = 0; i < width;) {
      const uint32_t v = pixel_at(row, i);
      if ((v & 0xFF000000u) != 0) return {};
      uint32_t j = i + 1;
      while (j < width && pixel_at(row, j) == v) ++j;
      if (j - i >= 2) {
        literals(literal_start, i);
        run(j - i, v);
        literal_start = j;
      }
      i = j;
    }
    literals(literal_start, width);
  }
  std::vector<uint8_t> coded;
  put_bytes(coded, static_cast<uint32_t>(body.size()), 4);
  coded.insert(coded.end(), body.begin(), body.end());
  return coded;
}

TEST(RowCoder, GivesTheBytesOfThePlainCoder) {
  std::mt19937 random(20240611);
  const auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const uint32_t colours[] = {0x00FFFFFFu, 0x00000000u, 0x001C1CD0u, 0x00FFFFFEu, 0x00A0148Cu};
  for (int round = 0; round < 3000; ++round) {
    const uint32_t width = round % 10 == 0 ? 1 + below(40) : 1 + below(3000);
    std::vector<uint8_t> row(std::size_t{width} * 4);
    // Runs of every length, white paper most of all; now and then a pixel with its fourth byte set.
    for (uint32_t i = 0; i < width;) {
      const uint32_t kind = below(10);
      const uint32_t length = kind < 4 ? 1 + below(3) : kind < 8 ? 1 + below(40) : 1 + below(400);
      const uint32_t v = below(3) == 0 ? 0x00FFFFFFu : below(2) ? colours[below(5)] : below(0x01000000u);
      for (uint32_t k = 0; k < length && i < width; ++k, ++i) {
        // Literals inside runs, except in the longest runs now and then (long clean paper).
        const uint32_t p = kind < 9 && below(6) == 0 ? below(0x01000000u) : v;
        std::memcpy(row.data() + 4 * std::size_t{i}, &p, 4);
      }
    }
    if (round % 50 == 7) row[4 * std::size_t{below(width)} + 3] = 1;
    std::vector<uint8_t> white(std::size_t{width} * 4, 0xFF);
    for (std::size_t k = 3; k < white.size(); k += 4) white[k] = 0;
    if (round % 50 == 9) row = white;
    // Exactly the room the coder may use: any write beyond it is caught by the address sanitizer
    // or by the canary after it.
    const std::size_t room = fmt::max_coded_row(width);
    std::vector<uint8_t> out(room + 16, 0xA5);
    const std::size_t n = output_module::code_row(row.data(), width, white.data(), out.data());
    const std::vector<uint8_t> expected = plain_code(row, width);
    ASSERT_EQ(n, expected.size()) << "round " << round << ", width " << width;
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << "round " << round << ", width " << width;
    for (std::size_t k = room; k < out.size(); ++k) ASSERT_EQ(out[k], 0xA5) << "round " << round << ": byte " << k;
  }
}

}  // namespace
