// Round trips through put1/put8/put32/putRow and the row reader, compared byte for byte with a
// plain dense image that applies the same rules pixel by pixel.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <ovaq/image.h>

#include "dense_reference.h"
#include "test_support.h"

namespace {

using ovaq_test::DenseReference;
using ovaq_test::Depth;

struct RoundTripCase {
  Depth depth;
  int32_t tileKind;
  int32_t width, height;
  // Distinct values the writes use (0: any), so that tiles keep few colours, widen their palettes
  // and are filled whole, as drawings leave them.
  int32_t values = 0;
};

std::string caseName(const testing::TestParamInfo<RoundTripCase>& info) {
  std::string name = std::string(info.param.depth.name) + "_kind" + std::to_string(info.param.tileKind);
  if (info.param.values != 0) {
    name += "_values" + std::to_string(info.param.values);
  }
  for (char& c : name) {
    if (c == '-') {
      c = '_';
    }
  }
  return name;
}

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.depth.name << " " << c.width << " x " << c.height << ", tile kind " << c.tileKind << ", values "
      << c.values;
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The whole image, and regions at uneven origins, read as the reference reads them.
void expectSameRows(Ovaq::Image& image, const DenseReference& reference, std::mt19937& random) {
  const int32_t w = reference.width(), h = reference.height();
  std::vector<uint8_t> expected;
  for (int32_t y = 0; y < h; ++y) {
    const auto row = reference.row(y, 0, w);
    expected.insert(expected.end(), row.begin(), row.end());
  }
  ASSERT_EQ(ovaq_test::readAll(image), expected) << "whole image";
  for (const int32_t capacity : {1, 3, 1000}) {
    ASSERT_EQ(ovaq_test::readRegionWithRuns(image, {0, 0}, image.size(), capacity), expected)
        << "whole image, stretches of one value as runs, at most " << capacity << " a row";
  }
  // A row read from every column of the first tiles: reads that start inside a tile at every
  // alignment.
  const int32_t y = static_cast<int32_t>(random() % h);
  for (int32_t x = 0; x < std::min(w, 70); ++x) {
    ASSERT_EQ(ovaq_test::readRegion(image, {x, y}, {w - x, 1}), reference.row(y, x, w - x))
        << "row " << y << " from " << x;
  }
  for (int i = 0; i < 20; ++i) {
    const int32_t x = static_cast<int32_t>(random() % w), y = static_cast<int32_t>(random() % h);
    const int32_t rw = 1 + static_cast<int32_t>(random() % (w - x)), rh = 1 + static_cast<int32_t>(random() % (h - y));
    std::vector<uint8_t> region;
    for (int32_t r = y; r < y + rh; ++r) {
      const auto row = reference.row(r, x, rw);
      region.insert(region.end(), row.begin(), row.end());
    }
    ASSERT_EQ(ovaq_test::readRegion(image, {x, y}, {rw, rh}), region)
        << "region at " << x << "," << y << " of " << rw << " x " << rh;
  }
}

TEST_P(RoundTrip, RandomWritesReadBackAsTheDenseReference) {
  const RoundTripCase& c = GetParam();
  auto image = ovaq_test::makeImage(c.depth, c.width, c.height, c.tileKind);
  ASSERT_TRUE(image->isValid());
  auto context = ovaq_test::makeContext(*image);
  ASSERT_NE(context, nullptr);
  DenseReference reference(c.width, c.height, c.depth.type, 0);
  std::mt19937 random(1234);
  std::vector<uint8_t> data(static_cast<size_t>(c.width + 64) * 4);

  const auto pick = [&] {
    const uint32_t raw = c.values != 0 ? static_cast<uint32_t>(random() % c.values) * 0x9E3779B9u
                         : random() % 3 == 0 ? 0
                                             : static_cast<uint32_t>(random());
    return c.depth.type == Ovaq::PixelType::Bit1 ? raw & 1u
        : c.depth.type == Ovaq::PixelType::Byte8 ? raw & 0xFFu
                                                 : raw;
  };
  const int32_t depthBits = c.depth.bitCount;
  for (int round = 0; round < 3; ++round) {
    for (int op = 0; op < 3000; ++op) {
      const int32_t x = static_cast<int32_t>(random() % (c.width + 40)) - 20;
      const int32_t y = static_cast<int32_t>(random() % (c.height + 10)) - 5;
      const uint32_t kind = random() % 16;
      if (kind < 12) {
        const uint32_t value = pick();
        const bool written = ovaq_test::put(*context, c.depth.type, x, y, value);
        ASSERT_EQ(written, reference.put(x, y, value)) << "put at " << x << "," << y;
      } else if (kind < 14) {
        const int32_t count = static_cast<int32_t>(random() % (c.width + 40));
        if (c.values != 0) {
          // Runs of one value, which keep tiles of few values compact.
          const uint32_t value = pick();
          for (size_t i = 0; i + 4 <= data.size(); i += 4) {
            std::memcpy(&data[i], &value, 4);
          }
          if (depthBits == 8) {
            std::fill(data.begin(), data.end(), static_cast<uint8_t>(value));
          }
        } else {
          for (uint8_t& b : data) {
            b = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
          }
        }
        ASSERT_EQ(context->putRow(y, x, count, data.data()), reference.putRow(y, x, count, data.data()))
            << "putRow at " << x << "," << y << " count " << count;
      } else {
        // A rectangle of one value written span by span, often covering whole tiles.
        const uint32_t value = pick();
        const int32_t w = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(c.width / 2 + 1));
        const int32_t h = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(c.height / 2 + 1));
        for (int32_t r = y; r < y + h; ++r) {
          ASSERT_EQ(context->putSpan(r, x, w, depthBits, value), reference.putSpan(r, x, w, value))
              << "putSpan at " << x << "," << r << " count " << w;
        }
      }
    }
    expectSameRows(*image, reference, random);
    if (round == 1) {
      ASSERT_TRUE(image->clear());
      reference.clear(0);
      expectSameRows(*image, reference, random);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, RoundTrip,
    testing::Values(
        RoundTripCase{ovaq_test::kDepths[0], 3, 1300, 70}, RoundTripCase{ovaq_test::kDepths[0], 5, 4200, 70},
        RoundTripCase{ovaq_test::kDepths[1], 3, 301, 70}, RoundTripCase{ovaq_test::kDepths[1], 5, 600, 130},
        RoundTripCase{ovaq_test::kDepths[2], 3, 77, 70}, RoundTripCase{ovaq_test::kDepths[2], 5, 200, 130},
        RoundTripCase{ovaq_test::kDepths[1], 3, 301, 70, 3}, RoundTripCase{ovaq_test::kDepths[1], 5, 600, 130, 20},
        RoundTripCase{ovaq_test::kDepths[2], 3, 77, 70, 2}, RoundTripCase{ovaq_test::kDepths[2], 3, 77, 70, 5},
        RoundTripCase{ovaq_test::kDepths[2], 5, 200, 130, 2}, RoundTripCase{ovaq_test::kDepths[2], 5, 200, 130, 12},
        RoundTripCase{ovaq_test::kDepths[2], 5, 200, 130, 40}),
    caseName);

TEST(RoundTrip, OneBitRowsKeepTheirBitsAtEveryAlignment) {
  // A run of alternating bytes written at each of 16 columns, crossing a tile edge, read back
  // through readers at each of 8 origins.
  auto image = ovaq_test::makeImage(ovaq_test::kDepths[0], 1100, 16, 3);  // tiles 512 pixels wide
  auto context = ovaq_test::makeContext(*image);
  DenseReference reference(1100, 16, Ovaq::PixelType::Bit1, 0);
  const std::vector<uint8_t> bits = {0xA5, 0x3C, 0xFF, 0x01, 0x80, 0x7E, 0xC3, 0x99, 0x42, 0x5F};  // 80 bits
  for (int32_t row = 0; row < 16; ++row) {
    const int32_t column = 500 + row;
    const int32_t count = 60 + row;
    ASSERT_EQ(context->putRow(row, column, count, bits.data()), count);
    reference.putRow(row, column, count, bits.data());
  }
  for (int32_t x = 495; x < 503; ++x) {
    std::vector<uint8_t> expected;
    for (int32_t row = 0; row < 16; ++row) {
      const auto r = reference.row(row, x, 90);
      expected.insert(expected.end(), r.begin(), r.end());
    }
    EXPECT_EQ(ovaq_test::readRegion(*image, {x, 0}, {90, 16}), expected) << "reader origin " << x;
  }
}

}  // namespace

namespace {

// Whole tiles filled span by span with one value each keep that value alone (no memory), and a
// row through neighbouring tiles of different values reads each tile's own value.
TEST(RoundTrip, TilesFilledWholeKeepOneValueAndReadBackAsIt) {
  const Depth& depth = ovaq_test::kDepths[2];
  auto image = ovaq_test::makeImage(depth, 64 * 4, 64 * 2);
  auto context = ovaq_test::makeContext(*image);
  DenseReference reference(64 * 4, 64 * 2, depth.type, 0);
  const uint32_t values[4] = {0x11223344u, 0x55667788u, 0u, 0x11223344u};  // tile 2 back to paper
  for (int32_t tile = 0; tile < 4; ++tile) {
    for (int32_t row = 0; row < 64; ++row) {
      ASSERT_EQ(context->putSpan(row, tile * 64, 64, 32, values[tile]), 64);
      reference.putSpan(row, tile * 64, 64, values[tile]);
    }
  }
  EXPECT_EQ(image->tileBytes(), 0) << "tiles of one value hold no memory";
  std::mt19937 random(7);
  expectSameRows(*image, reference, random);
}

// A span that brings a tile's seventeenth value makes the tile full and writes the whole span.
TEST(RoundTrip, ASpanBeyondSixteenValuesWritesEveryPixelOfAFullTile) {
  for (const Depth& depth : {ovaq_test::kDepths[1], ovaq_test::kDepths[2]}) {
    auto image = ovaq_test::makeImage(depth, 300, 70);
    auto context = ovaq_test::makeContext(*image);
    DenseReference reference(300, 70, depth.type, 0);
    for (uint32_t v = 1; v <= 15; ++v) {
      const auto x = static_cast<int32_t>(v);
      ASSERT_TRUE(ovaq_test::put(*context, depth.type, x, 3, v));
      reference.put(x, 3, v);
    }
    ASSERT_EQ(context->putSpan(5, 2, 40, depth.bitCount, 200), 40);
    reference.putSpan(5, 2, 40, 200);
    std::mt19937 random(8);
    expectSameRows(*image, reference, random);
  }
}

}  // namespace
