// Tile accounting, measured by the library's own counters: an ARCH E page at 720 dpi costs nothing
// until drawn on, a thin frame costs the tiles it crosses, and tiles go back to the pool for reuse.
#include <gtest/gtest.h>

#include <memory>

#include <ovaq/image.h>
#include <ovaq/memory.h>

#include "test_support.h"

namespace {

constexpr int32_t kArchEWidth = 25920;   // 36 inches at 720 dpi
constexpr int32_t kArchEHeight = 34560;  // 48 inches
constexpr int64_t kMiB = 1 << 20;

const ovaq_test::Depth& rgbx() { return ovaq_test::kDepths[2]; }

void drawFrame(Ovaq::ImageContext& context, int32_t width, int32_t height) {
  for (int32_t x = 0; x < width; ++x) {
    context.put32(x, 0, 0xFF0000FF);
    context.put32(x, height - 1, 0xFF0000FF);
  }
  for (int32_t y = 0; y < height; ++y) {
    context.put32(0, y, 0xFF0000FF);
    context.put32(width - 1, y, 0xFF0000FF);
  }
}

TEST(TileMemory, ArchEPageCreatedAndClearedTakesUnder64MB) {
  auto image = ovaq_test::makeImage(rgbx(), kArchEWidth, kArchEHeight);
  ASSERT_TRUE(image->isValid());
  ASSERT_TRUE(image->clear());
  EXPECT_EQ(image->tileCount(), 0);
  EXPECT_LT(image->memoryBytes(), 64 * kMiB) << "got " << image->memoryBytes() << " bytes";
}

TEST(TileMemory, ThinFrameTakesTheTilesItCrosses) {
  auto image = ovaq_test::makeImage(rgbx(), kArchEWidth, kArchEHeight);
  auto context = ovaq_test::makeContext(*image);
  drawFrame(*context, kArchEWidth, kArchEHeight);
  const int64_t across = (kArchEWidth + 63) / 64, down = (kArchEHeight + 63) / 64;
  const int64_t frameTiles = 2 * across + 2 * (down - 2);
  EXPECT_EQ(image->tileCount(), frameTiles);
  // A frame tile holds two values (paper and the frame's colour): a palette of 1 bit a pixel, not
  // the 16 KiB of a full tile.
  EXPECT_LE(image->tileBytes(), frameTiles * 1024);
  EXPECT_LT(image->memoryBytes(), 64 * kMiB) << "got " << image->memoryBytes() << " bytes";

  // A frame half as large crosses about half the tiles: memory goes with the frame, not the page.
  auto half = ovaq_test::makeImage(rgbx(), kArchEWidth, kArchEHeight);
  auto halfContext = ovaq_test::makeContext(*half);
  drawFrame(*halfContext, kArchEWidth / 2, kArchEHeight / 2);
  EXPECT_NEAR(static_cast<double>(half->tileBytes()) / static_cast<double>(image->tileBytes()), 0.5, 0.01);
}

TEST(TileMemory, ClearedTilesGoBackToThePoolAndAreReused) {
  auto image = ovaq_test::makeImage(rgbx(), kArchEWidth, kArchEHeight);
  auto context = ovaq_test::makeContext(*image);
  drawFrame(*context, kArchEWidth, kArchEHeight);
  const int64_t tiles = image->tileCount();
  const Ovaq::MemoryStatistics drawn = Ovaq::TilePool::statistics();
  ASSERT_TRUE(image->clear());
  const Ovaq::MemoryStatistics cleared = Ovaq::TilePool::statistics();
  EXPECT_EQ(cleared.tilesInUse, drawn.tilesInUse - tiles);
  EXPECT_EQ(cleared.freeTiles, drawn.freeTiles + tiles);

  // The next page draws the same frame from the pool, without taking memory from the system, and
  // its reused tiles read as new ones.
  image = ovaq_test::makeImage(rgbx(), kArchEWidth, kArchEHeight);
  context = ovaq_test::makeContext(*image);
  drawFrame(*context, kArchEWidth, kArchEHeight);
  const Ovaq::MemoryStatistics redrawn = Ovaq::TilePool::statistics();
  EXPECT_EQ(redrawn.bytesReserved, cleared.bytesReserved);
  EXPECT_EQ(redrawn.freeTiles, cleared.freeTiles - tiles);
  const auto row = ovaq_test::readRegion(*image, {0, 1}, {kArchEWidth, 1});
  ASSERT_EQ(row.size(), static_cast<size_t>(kArchEWidth) * 4);
  EXPECT_EQ(row[4], 0) << "a reused tile kept an old pixel";
  EXPECT_EQ(row[0], 0xFF);
}

TEST(TileMemory, AWriteThatFindsNoMemoryIsRefusedAndChangesNothing) {
  // Tiles of kind 8 (1 MiB) are used by no other test, so the pool holds none given back.
  auto image = ovaq_test::makeImage(rgbx(), 512 * 64, 512, 8);
  auto context = ovaq_test::makeContext(*image);
  const Ovaq::MemoryStatistics before = Ovaq::TilePool::statistics();
  Ovaq::TilePool::setReserveLimit(before.bytesReserved);
  int32_t refusedAt = -1;
  for (int32_t tile = 0; tile < 64 && refusedAt < 0; ++tile) {
    if (!context->put32(tile * 512, 0, 0xFFFFFFFF)) {
      refusedAt = tile * 512;
    }
  }
  Ovaq::TilePool::setReserveLimit(-1);
  ASSERT_GE(refusedAt, 0) << "the reserve limit was not kept";
  EXPECT_GT(Ovaq::TilePool::statistics().allocationFailures, before.allocationFailures);
  const auto row = ovaq_test::readRegion(*image, {refusedAt, 0}, {1, 1});
  EXPECT_EQ(row, std::vector<uint8_t>(4, 0));
  EXPECT_TRUE(context->put32(refusedAt, 0, 0xFFFFFFFF)) << "writes work again once memory is there";
}

}  // namespace
