// Image validity, write contexts, refused writes, clear, row readers and lifetimes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include <ovaq/image.h>
#include <ovaq/memory.h>

#include "dense_reference.h"
#include "test_support.h"

namespace {

using Ovaq::PixelType;
using ovaq_test::kDepths;
using ovaq_test::makeContext;
using ovaq_test::makeImage;

bool allZero(const std::vector<uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

TEST(Image, IsValidOnlyForOfferedArguments) {
  const Ovaq::DataModel rgbx(3, 3, 32), bad(3, 2, 16);
  const Ovaq::ImagePixel rgbxZero(PixelType::Rgbx32), byteZero(PixelType::Byte8), noneZero(PixelType::None);
  struct Case {
    const char* name;
    Ovaq::Size size;
    const Ovaq::DataModel* model;
    const Ovaq::ImagePixel* fill;
    int32_t kind;
    bool valid;
  } const cases[] = {
      {"page", {1001, 701}, &rgbx, &rgbxZero, 5, true},
      {"one pixel", {1, 1}, &rgbx, &rgbxZero, 5, true},
      {"smallest tiles", {10, 10}, &rgbx, &rgbxZero, Ovaq::kTileSizeKindMin, true},
      {"largest tiles", {10, 10}, &rgbx, &rgbxZero, Ovaq::kTileSizeKindMax, true},
      {"largest side", {Ovaq::kMaxDimension, 1}, &rgbx, &rgbxZero, 5, true},
      {"zero width", {0, 10}, &rgbx, &rgbxZero, 5, false},
      {"negative height", {10, -1}, &rgbx, &rgbxZero, 5, false},
      {"side too long", {Ovaq::kMaxDimension + 1, 1}, &rgbx, &rgbxZero, 5, false},
      {"too many tiles", {Ovaq::kMaxDimension, Ovaq::kMaxDimension}, &rgbx, &rgbxZero, 5, false},
      {"model not offered", {10, 10}, &bad, &noneZero, 5, false},
      {"fill of another type", {10, 10}, &rgbx, &byteZero, 5, false},
      {"tile kind too small", {10, 10}, &rgbx, &rgbxZero, Ovaq::kTileSizeKindMin - 1, false},
      {"tile kind too large", {10, 10}, &rgbx, &rgbxZero, Ovaq::kTileSizeKindMax + 1, false},
  };
  for (const auto& c : cases) {
    Ovaq::Image image(c.size, *c.model, *c.fill, c.kind);
    EXPECT_EQ(image.isValid(), c.valid) << c.name;
    if (!c.valid) {
      EXPECT_EQ(image.createContext(Ovaq::kAccessWrite, Ovaq::kContextRevision), nullptr) << c.name;
      EXPECT_EQ(image.createRowReader({1, 1}, {0, 0}, 0), nullptr) << c.name;
      EXPECT_FALSE(image.clear()) << c.name;
      EXPECT_EQ(image.size().width, 0) << c.name;
    }
  }
}

TEST(Image, TileSizeKindFiveIsSixteenKibibyteTiles) {
  struct Case {
    ovaq_test::Depth depth;
    Ovaq::Size tile;
  };
  for (const Case& c : {Case{kDepths[0], {2048, 64}}, Case{kDepths[1], {256, 64}}, Case{kDepths[2], {64, 64}}}) {
    auto image = makeImage(c.depth, 5000, 5000);
    EXPECT_EQ(image->tileSize().width, c.tile.width) << c.depth.name;
    EXPECT_EQ(image->tileSize().height, c.tile.height) << c.depth.name;
    auto context = makeContext(*image);
    ASSERT_TRUE(ovaq_test::put(*context, c.depth.type, 4999, 4999, 1));
    if (c.depth.type == Ovaq::PixelType::Bit1) {
      EXPECT_EQ(image->tileBytes(), 16384) << c.depth.name;
      continue;
    }
    // Two values: the tile keeps a palette of 1 bit a pixel. Seventeen: it holds every pixel whole.
    EXPECT_LE(image->tileBytes() * 7, 16384) << c.depth.name;
    for (uint32_t v = 2; v <= 17; ++v) {
      const auto k = static_cast<int32_t>(v);
      ASSERT_TRUE(ovaq_test::put(*context, c.depth.type, 4999 - k % 8, 4999 - k / 8, v));
    }
    EXPECT_EQ(image->tileBytes(), 16384) << c.depth.name;
    EXPECT_EQ(image->tileCount(), 1) << c.depth.name;
  }
}

TEST(Image, CreateContextOffersWriteAccessAtRevisionFourOnly) {
  auto image = makeImage(kDepths[2], 4, 4);
  struct Case {
    int32_t access, revision;
    bool made;
  } const cases[] = {{1, 4, true}, {0, 4, false}, {2, 4, false}, {1, 3, false}, {1, 5, false}};
  for (const Case& c : cases) {
    std::unique_ptr<Ovaq::ImageContext> context(image->createContext(c.access, c.revision));
    EXPECT_EQ(context != nullptr, c.made) << "access " << c.access << " revision " << c.revision;
  }
}

TEST(ImageContext, RefusesWritesOutsideTheImageAndOfAnotherDepth) {
  const int32_t w = 70, h = 65;  // one pixel past a tile edge at 32 bits
  struct Position {
    int32_t x, y;
  } const outside[] = {{-1, 0}, {0, -1}, {w, 0}, {0, h}, {w, h}, {INT_MIN, 0}, {0, INT_MIN},
                       {INT_MAX, INT_MAX}, {-w, -h}};
  for (const auto& depth : kDepths) {
    auto image = makeImage(depth, w, h);
    auto context = makeContext(*image);
    for (const Position& p : outside) {
      EXPECT_FALSE(ovaq_test::put(*context, depth.type, p.x, p.y, 1)) << depth.name << " at " << p.x << "," << p.y;
    }
    for (const auto& other : kDepths) {
      if (other.type != depth.type) {
        EXPECT_FALSE(ovaq_test::put(*context, other.type, 0, 0, 1)) << other.name << " write into " << depth.name;
      }
    }
    const uint8_t row[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(context->putRow(-1, 0, 1, row), 0) << depth.name;
    EXPECT_EQ(context->putRow(h, 0, 1, row), 0) << depth.name;
    EXPECT_EQ(context->putRow(0, w, 1, row), 0) << depth.name;
    EXPECT_EQ(context->putRow(0, -1, 1, row), 0) << depth.name;
    EXPECT_EQ(context->putRow(0, INT_MIN, INT_MAX, row), 0) << depth.name;
    EXPECT_EQ(context->putRow(0, 0, 0, row), 0) << depth.name;
    EXPECT_EQ(context->putRow(0, 0, 1, nullptr), 0) << depth.name;
    EXPECT_EQ(image->tileCount(), 0) << depth.name;
    EXPECT_TRUE(allZero(ovaq_test::readAll(*image))) << depth.name;
  }
}

// The same refusals once every tile exists, so that a write finds a tile at its place: the inline
// writes of tile kind 5 must refuse them as the general path (kind 3) does.
TEST(ImageContext, RefusesWritesOutsideTheImageAndOfAnotherDepthWhenTilesExist) {
  const int32_t w = 70, h = 65;
  struct Position {
    int32_t x, y;
  } const outside[] = {{-1, 0}, {0, -1}, {w, 0}, {0, h}, {w, h}, {w + 1, 1}, {INT_MIN, 0}, {0, INT_MIN}, {-w, -h}};
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(0x5A ^ i);
  for (const int32_t tileKind : {5, 3}) {
    for (const auto& depth : kDepths) {
      auto image = makeImage(depth, w, h, tileKind);
      auto context = makeContext(*image);
      for (int32_t y = 0; y < h; ++y) ASSERT_EQ(context->putRow(y, 0, w, row.data()), w) << depth.name;
      const int64_t tiles = image->tileCount();
      const std::vector<uint8_t> before = ovaq_test::readAll(*image);
      for (const Position& p : outside) {
        EXPECT_FALSE(ovaq_test::put(*context, depth.type, p.x, p.y, 0xFFFFFFFFu))
            << depth.name << ", tile kind " << tileKind << ", at " << p.x << "," << p.y;
      }
      for (const auto& other : kDepths) {
        if (other.type == depth.type) continue;
        for (const Position inside : {Position{0, 0}, Position{w - 1, h - 1}, Position{3, 40}}) {
          EXPECT_FALSE(ovaq_test::put(*context, other.type, inside.x, inside.y, 0xFFFFFFFFu))
              << other.name << " write into " << depth.name << ", tile kind " << tileKind << ", at " << inside.x
              << "," << inside.y;
        }
      }
      EXPECT_EQ(image->tileCount(), tiles) << depth.name << ", tile kind " << tileKind;
      EXPECT_TRUE(ovaq_test::readAll(*image) == before)
          << depth.name << ", tile kind " << tileKind << ": a refused write changed the image";
    }
  }
}

TEST(ImageContext, PutRowCutsTheRunToTheImage) {
  for (const auto& depth : kDepths) {
    const int32_t w = 20;
    auto image = makeImage(depth, w, 3);
    auto context = makeContext(*image);
    std::vector<uint8_t> ones(64, 0xFF);
    EXPECT_EQ(context->putRow(1, -5, 8, ones.data()), 3) << depth.name << ": left edge";
    EXPECT_EQ(context->putRow(1, w - 2, 8, ones.data()), 2) << depth.name << ": right edge";
    EXPECT_EQ(context->putRow(2, INT_MAX - 1, 8, ones.data()), 0) << depth.name << ": far right";
    ovaq_test::DenseReference reference(w, 3, depth.type, 0);
    reference.putRow(1, -5, 8, ones.data());
    reference.putRow(1, w - 2, 8, ones.data());
    EXPECT_EQ(ovaq_test::readRegion(*image, {0, 1}, {w, 1}), reference.row(1, 0, w)) << depth.name;
  }
}

TEST(Image, NewAndClearedImagesReadZeroWithoutTouchingTiles) {
  for (const auto& depth : kDepths) {
    auto image = makeImage(depth, 3000, 200);
    EXPECT_TRUE(allZero(ovaq_test::readAll(*image))) << depth.name;
    EXPECT_EQ(image->tileCount(), 0) << depth.name << ": reading made tiles";
    EXPECT_TRUE(image->isBlank()) << depth.name;

    auto context = makeContext(*image);
    for (int32_t i = 0; i < 200; ++i) {
      ovaq_test::put(*context, depth.type, i * 13, i, 0xFFFFFFFF);
    }
    EXPECT_GT(image->tileCount(), 0);
    EXPECT_FALSE(image->isBlank()) << depth.name;
    EXPECT_FALSE(allZero(ovaq_test::readAll(*image))) << depth.name;
    ASSERT_TRUE(image->clear());
    EXPECT_EQ(image->tileCount(), 0) << depth.name;
    EXPECT_TRUE(image->isBlank()) << depth.name;
    EXPECT_TRUE(allZero(ovaq_test::readAll(*image))) << depth.name;
    // The context still writes after a clear.
    EXPECT_TRUE(ovaq_test::put(*context, depth.type, 5, 5, 1)) << depth.name;
    EXPECT_EQ(image->tileCount(), 1) << depth.name;
    EXPECT_FALSE(image->isBlank()) << depth.name;
  }
}

// Rows written all over with one value leave tiles of one value, which hold no memory: the image
// is no longer blank all the same.
TEST(Image, AnImageOfTilesOfOneValueIsNotBlank) {
  for (const auto& depth : kDepths) {
    auto image = makeImage(depth, 300, 300);
    auto context = makeContext(*image);
    const std::vector<uint8_t> ones(300 * 4, 0xFF);
    for (int32_t y = 0; y < 300; ++y) ASSERT_EQ(context->putRow(y, 0, 300, ones.data()), 300) << depth.name;
    EXPECT_FALSE(image->isBlank()) << depth.name << " with " << image->tileCount() << " tiles";
    ASSERT_TRUE(image->clear());
    EXPECT_TRUE(image->isBlank()) << depth.name;
  }
  const Ovaq::DataModel bad(3, 2, 16);
  EXPECT_FALSE(Ovaq::Image({10, 10}, bad, Ovaq::ImagePixel(PixelType::Rgbx32), 5).isBlank()) << "not valid";
}

TEST(Image, WritingTheFillValueIntoAMissingTileMakesNoTile) {
  for (const auto& depth : kDepths) {
    auto image = makeImage(depth, 500, 500);
    auto context = makeContext(*image);
    EXPECT_TRUE(ovaq_test::put(*context, depth.type, 10, 10, 0)) << depth.name;
    const std::vector<uint8_t> zeros(500 * 4, 0);
    EXPECT_EQ(context->putRow(20, 0, 500, zeros.data()), 500) << depth.name;
    EXPECT_EQ(image->tileCount(), 0) << depth.name;
  }
}

TEST(Image, ClearGivesEveryPixelTheClearValue) {
  struct Case {
    ovaq_test::Depth depth;
    uint32_t value;
  } const cases[] = {{kDepths[0], 1}, {kDepths[1], 0x5A}, {kDepths[2], 0x11223344}};
  for (const Case& c : cases) {
    const int32_t w = 150, h = 70;
    auto image = makeImage(c.depth, w, h, 3);
    auto context = makeContext(*image);
    ovaq_test::put(*context, c.depth.type, 3, 3, 0xFFFFFFFF);
    Ovaq::ImagePixel value(c.depth.type);
    value.setValue(c.value);
    ASSERT_TRUE(image->setClearValue(value));
    EXPECT_FALSE(image->setClearValue(Ovaq::ImagePixel(PixelType::None))) << c.depth.name;
    ASSERT_TRUE(image->clear());
    ovaq_test::DenseReference reference(w, h, c.depth.type, c.value);
    // A write into a tile made after the clear keeps the clear value around it.
    ovaq_test::put(*context, c.depth.type, 100, 60, 0);
    reference.put(100, 60, 0);
    std::vector<uint8_t> expected;
    for (int32_t y = 0; y < h; ++y) {
      const auto row = reference.row(y, 0, w);
      expected.insert(expected.end(), row.begin(), row.end());
    }
    EXPECT_EQ(ovaq_test::readAll(*image), expected) << c.depth.name;
    EXPECT_EQ(image->tileCount(), 1) << c.depth.name;
  }
}

TEST(RowReader, ReadsTheRegionCutToTheImageFromTheTopDown) {
  auto image = makeImage(kDepths[1], 10, 6);
  auto context = makeContext(*image);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      context->put8(x, y, static_cast<uint8_t>(y * 16 + x));
    }
  }
  std::unique_ptr<Ovaq::RowReader> reader(image->createRowReader({100, 100}, {7, 2}, 0));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->size().width, 3);
  EXPECT_EQ(reader->size().height, 4);
  EXPECT_EQ(reader->rowBytes(), 3u);
  Ovaq::DataBuffer buffer;  // empty: the reader makes it large enough
  for (int32_t r = 0; r < 4; ++r) {
    EXPECT_EQ(reader->rowsRemaining(), 4 - r);
    const uint8_t* row = reader->nextRow(buffer);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row, buffer.data());
    EXPECT_EQ(row[0], (r + 2) * 16 + 7) << "row " << r;
    EXPECT_EQ(row[2], (r + 2) * 16 + 9) << "row " << r;
  }
  EXPECT_EQ(reader->rowsRemaining(), 0);
  EXPECT_EQ(reader->nextRow(buffer), nullptr);
  EXPECT_FALSE(reader->skipRow());

  // Rows stepped over are not read; the next row read is the one after them.
  std::unique_ptr<Ovaq::RowReader> skipping(image->createRowReader({100, 100}, {7, 2}, 0));
  ASSERT_TRUE(skipping->skipRow());
  ASSERT_TRUE(skipping->skipRow());
  EXPECT_EQ(skipping->rowsRemaining(), 2);
  const uint8_t* row = skipping->nextRow(buffer);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row[0], 4 * 16 + 7);
  EXPECT_TRUE(skipping->skipRow());
  EXPECT_FALSE(skipping->skipRow());
  EXPECT_EQ(skipping->rowsRemaining(), 0);
}

TEST(RowReader, IsRefusedForRegionsOutsideTheImage) {
  auto image = makeImage(kDepths[2], 10, 6);
  struct Case {
    const char* name;
    Ovaq::Size size;
    Ovaq::Point origin;
    int32_t flags;
  } const cases[] = {
      {"origin right of the image", {1, 1}, {10, 0}, 0}, {"origin below the image", {1, 1}, {0, 6}, 0},
      {"negative origin", {5, 5}, {-1, 0}, 0},           {"empty width", {0, 1}, {0, 0}, 0},
      {"negative height", {1, -3}, {0, 0}, 0},           {"flags", {1, 1}, {0, 0}, 1},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Ovaq::RowReader> reader(image->createRowReader(c.size, c.origin, c.flags));
    EXPECT_EQ(reader, nullptr) << c.name;
  }
}

TEST(Image, ContextsAndReadersOutliveTheirImageHarmlessly) {
  for (const auto& depth : kDepths) {
    auto image = makeImage(depth, 100, 100);
    auto context = makeContext(*image);
    ASSERT_TRUE(ovaq_test::put(*context, depth.type, 1, 1, 1));
    std::unique_ptr<Ovaq::RowReader> reader(image->createRowReader({100, 100}, {0, 0}, 0));
    const int64_t inUse = Ovaq::TilePool::statistics().tilesInUse;
    image.reset();
    EXPECT_EQ(Ovaq::TilePool::statistics().tilesInUse, inUse - 1) << depth.name << ": tile not given back";
    EXPECT_FALSE(ovaq_test::put(*context, depth.type, 1, 1, 1)) << depth.name;
    const uint8_t row[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(context->putRow(0, 0, 1, row), 0) << depth.name;
    Ovaq::DataBuffer buffer;
    EXPECT_EQ(reader->rowsRemaining(), 0) << depth.name;
    EXPECT_EQ(reader->nextRow(buffer), nullptr) << depth.name;
    EXPECT_FALSE(reader->skipRow()) << depth.name;
  }
}

TEST(DataBuffer, GrowsKeepingItsBytesAndRefusesAbsurdSizes) {
  Ovaq::DataBuffer buffer;
  EXPECT_EQ(buffer.data(), nullptr);
  ASSERT_TRUE(buffer.setSize(4));
  buffer.data()[3] = 42;
  ASSERT_TRUE(buffer.setSize(1000));
  EXPECT_EQ(buffer.data()[3], 42);
  EXPECT_FALSE(buffer.setSize(Ovaq::DataBuffer::kMaxSize + 1));
  EXPECT_EQ(buffer.size(), 1000u);
}

}  // namespace
