// The page image buffer: life cycle, the kinds of page image, index rows and the page's corners.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include <ovaq/memory.h>

#include "device/page_image.h"
#include "device/raster_buffer.h"

namespace {

// Every row of the page image, as the page output reads them.
std::vector<uint8_t> read_rows(Raster_Buffer& buffer, int32_t first_row = 0, int32_t rows = INT_MAX) {
  std::unique_ptr<Ovaq::RowReader> reader(
      buffer.m_image->createRowReader({buffer.m_width, rows}, {0, first_row}, 0));
  std::vector<uint8_t> all;
  if (!reader) {
    return all;
  }
  Ovaq::DataBuffer data;
  data.setSize(static_cast<size_t>(reader->size().width) * 4);
  while (reader->rowsRemaining() > 0) {
    const uint8_t* row = reader->nextRow(data);
    all.insert(all.end(), row, row + reader->rowBytes());
  }
  return all;
}

bool all_zero(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) {
    if (b != 0) {
      return false;
    }
  }
  return !bytes.empty();
}

bool is_empty(const Raster_Buffer& buffer) {
  return !buffer.m_image && !buffer.m_context && !buffer.m_data_model;
}

std::vector<Ovaq::RgbColor> grey_palette() {
  std::vector<Ovaq::RgbColor> palette(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    palette[static_cast<size_t>(i)] = {v, v, v, 255};
  }
  return palette;
}

TEST(RasterBuffer, ReleasingAnEmptyBufferOrReleasingTwiceDoesNothing) {
  Raster_Buffer buffer;
  EXPECT_TRUE(is_empty(buffer));
  EXPECT_EQ(buffer.m_width, 0);
  buffer.release();
  buffer.release();
  EXPECT_TRUE(is_empty(buffer));

  buffer.create(10, 5, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
  ASSERT_TRUE(buffer.m_image);
  buffer.release();
  buffer.release();
  EXPECT_TRUE(is_empty(buffer));
  EXPECT_EQ(buffer.m_width, 10) << "release keeps the size";
  EXPECT_EQ(buffer.m_height, 5);
}

TEST(RasterBuffer, MakesEachKindOfPageImageAllZero) {
  struct Case {
    const char* name;
    int32_t kind;  // -1: create_indexed
    Ovaq::PixelType type;
  } const cases[] = {
      {"rgb", kRasterKindRgb, Ovaq::PixelType::Rgbx32},
      {"bitonal", kRasterKindBitonal, Ovaq::PixelType::Bit1},
      {"byte", kRasterKindByte, Ovaq::PixelType::Byte8},
      {"indexed", -1, Ovaq::PixelType::Byte8},
  };
  const auto palette = grey_palette();
  for (const Case& c : cases) {
    Raster_Buffer buffer;
    if (c.kind < 0) {
      buffer.create_indexed(301, 77, palette.data());
    } else {
      buffer.create(301, 77, c.kind, c.kind, kRasterImageDataType);
    }
    ASSERT_TRUE(buffer.m_image) << c.name;
    EXPECT_TRUE(buffer.m_image->isValid()) << c.name;
    EXPECT_TRUE(buffer.m_context) << c.name;
    EXPECT_FALSE(buffer.m_data_model) << c.name << ": the model is dropped once the image exists";
    EXPECT_EQ(buffer.m_image->pixelType(), c.type) << c.name;
    EXPECT_EQ(buffer.m_image->size().width, 301) << c.name;
    EXPECT_EQ(buffer.m_image->size().height, 77) << c.name;
    EXPECT_TRUE(all_zero(read_rows(buffer))) << c.name << ": a new page is not all zero";
    EXPECT_EQ(buffer.m_image->tileCount(), 0) << c.name;
  }
}

TEST(RasterBuffer, IndexedImageKeepsTheDevicePalette) {
  auto palette = grey_palette();
  palette[0] = {12, 34, 56, 255};
  Raster_Buffer buffer;
  buffer.create_indexed(8, 8, palette.data());
  palette[0].red = 0;  // the image holds its own copy
  ASSERT_TRUE(buffer.m_image);
  EXPECT_EQ(buffer.m_image->paletteSize(), 256);
  EXPECT_EQ(buffer.m_image->paletteColor(0).red, 12);
  EXPECT_EQ(buffer.m_image->paletteColor(200).green, 200);
}

TEST(RasterBuffer, OtherKindsAndNullPaletteLeaveTheBufferEmpty) {
  for (int32_t kind : {2, 4, -1, 32, INT_MIN}) {
    Raster_Buffer buffer;
    buffer.create(50, 50, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
    buffer.m_context->put32(1, 1, 0xFFFFFFFF);
    const int64_t in_use = Ovaq::TilePool::statistics().tilesInUse;
    buffer.create(40, 30, kind, kind, kRasterImageDataType);
    EXPECT_TRUE(is_empty(buffer)) << "kind " << kind;
    EXPECT_EQ(Ovaq::TilePool::statistics().tilesInUse, in_use - 1) << "kind " << kind << ": old image kept";
  }
  Raster_Buffer buffer;
  buffer.create_indexed(40, 30, nullptr);
  EXPECT_TRUE(is_empty(buffer));
}

TEST(RasterBuffer, OtherDataTypeGivesAnInvalidImageAndNoContext) {
  Raster_Buffer buffer;
  buffer.create(40, 30, kRasterKindRgb, kRasterKindRgb, 2);
  ASSERT_TRUE(buffer.m_image);
  EXPECT_FALSE(buffer.m_image->isValid());
  EXPECT_FALSE(buffer.m_context);
}

TEST(RasterBuffer, MakingAnImageFreesTheOldOneBeforeTheNewOneExists) {
  // An ARCH E page at 720 dpi: its tile table alone is large enough to show in the peak.
  Raster_Buffer buffer;
  buffer.create(25920, 34560, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
  ASSERT_TRUE(buffer.m_context);
  for (int32_t i = 0; i < 100; ++i) {
    buffer.m_context->put32(i * 250, i * 340, 0xFF00FF00);
  }
  const Ovaq::MemoryStatistics before = Ovaq::TilePool::statistics();
  const int64_t in_use = before.tileBytesInUse + before.tableBytesInUse;
  Ovaq::TilePool::resetPeak();

  buffer.create(25920, 34560, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
  EXPECT_EQ(Ovaq::TilePool::statistics().peakBytesInUse, in_use) << "two pages were held at once";
  ASSERT_TRUE(buffer.m_context);
  EXPECT_TRUE(all_zero(read_rows(buffer, 0, 400)));

  const auto palette = grey_palette();
  Ovaq::TilePool::resetPeak();
  buffer.create_indexed(25920, 34560, palette.data());
  EXPECT_LE(Ovaq::TilePool::statistics().peakBytesInUse, in_use) << "two pages were held at once";
}

TEST(RasterBuffer, PutIndexRowWritesExactlyCountPixelsFromX) {
  const int32_t width = 300;  // 8-bit tiles are 256 pixels wide: runs cross a tile edge
  struct Case {
    const char* name;
    int32_t x, count;
  } const cases[] = {
      {"count 0", 5, 0},           {"count 1", 5, 1},           {"count n", 250, 10},
      {"to the right edge", 290, 10}, {"past the right edge", 297, 6}, {"from left of the image", -3, 6},
      {"negative count", 5, -4},
  };
  std::vector<uint8_t> bytes(16);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(i + 1);
  }
  const auto palette = grey_palette();
  for (const Case& c : cases) {
    Raster_Buffer buffer;
    buffer.create_indexed(width, 3, palette.data());
    buffer.put_index_row(c.x, 1, c.count, bytes.data());
    std::vector<uint8_t> expected(static_cast<size_t>(width) * 3, 0);
    for (int32_t i = 0; i < c.count; ++i) {
      const int32_t column = c.x + i;
      if (column >= 0 && column < width) {
        expected[static_cast<size_t>(width + column)] = bytes[static_cast<size_t>(i)];
      }
    }
    EXPECT_EQ(read_rows(buffer), expected) << c.name;
    // The same as one byte write per value.
    Raster_Buffer per_byte;
    per_byte.create_indexed(width, 3, palette.data());
    for (int32_t i = 0; i < c.count; ++i) {
      per_byte.m_context->put8(c.x + i, 1, bytes[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(read_rows(buffer), read_rows(per_byte)) << c.name;
  }
}

TEST(RasterBuffer, PutIndexRowWritesNothingWithoutAnEightBitImage) {
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Raster_Buffer empty;
  empty.put_index_row(0, 0, 8, bytes);  // no image: nothing happens
  for (int32_t kind : {kRasterKindRgb, kRasterKindBitonal}) {
    Raster_Buffer buffer;
    buffer.create(16, 2, kind, kind, kRasterImageDataType);
    buffer.put_index_row(0, 0, 8, bytes);
    EXPECT_TRUE(all_zero(read_rows(buffer))) << "kind " << kind;
  }
  const auto palette = grey_palette();
  Raster_Buffer buffer;
  buffer.create_indexed(16, 2, palette.data());
  buffer.put_index_row(0, 0, 8, nullptr);
  buffer.put_index_row(0, 2, 8, bytes);  // below the image
  EXPECT_TRUE(all_zero(read_rows(buffer)));
}

TEST(RasterBuffer, TheCornerPixelExistsAndOneFurtherDoesNot) {
  // begin_picture makes the page W + 1 by H + 1 pixels; device (W, H) is column W, row 0.
  const int32_t W = 130, H = 70;
  struct Probe {
    const char* name;
    int32_t x, y;
    bool inside;
  } const probes[] = {
      {"top right corner", W, H, true},  {"bottom left corner", 0, 0, true},
      {"one further right", W + 1, H, false}, {"one further up", W, H + 1, false},
      {"one further left", -1, 0, false},    {"one further down", 0, -1, false},
  };
  for (int32_t kind : {kRasterKindRgb, kRasterKindBitonal, kRasterKindByte}) {
    Raster_Buffer buffer;
    buffer.create(W + 1, H + 1, kind, kind, kRasterImageDataType);
    ASSERT_TRUE(buffer.m_context);
    for (const Probe& p : probes) {
      const int64_t column = page_image::column_of(p.x, 0);
      const int64_t row = page_image::row_of(p.y, H, 0);
      EXPECT_EQ(page_image::contains(column, row, W, H), p.inside) << p.name;
      const auto c = static_cast<int32_t>(column), r = static_cast<int32_t>(row);
      const bool written = kind == kRasterKindRgb       ? buffer.m_context->put32(c, r, 0xFFFFFFFF)
                           : kind == kRasterKindByte    ? buffer.m_context->put8(c, r, 9)
                                                        : buffer.m_context->put1(c, r, 1);
      EXPECT_EQ(written, p.inside) << p.name << ", kind " << kind;
    }
    EXPECT_EQ(page_image::row_of(H, H, 0), 0);
  }
}

TEST(RasterBuffer, StoredColoursReadBackAsTheHostDrewThem) {
  // The 32-bit convention end to end: stored exchanged, read back, exchanged again for printing.
  struct Case {
    const char* name;
    uint32_t host;
    uint8_t stored[3];
  } const cases[] = {
      {"pure black", 0x000000, {255, 255, 255}},
      {"pure white", 0xFFFFFF, {0, 0, 0}},
      {"almost white", 0xFFFFFE, {255, 255, 254}},
      {"red", 0xFF0000, {255, 0, 0}},
  };
  Raster_Buffer buffer;
  buffer.create(8, 1, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
  for (size_t i = 0; i < std::size(cases); ++i) {
    buffer.m_context->put32(static_cast<int32_t>(i), 0, page_image::stored_pixel(cases[i].host));
  }
  const std::vector<uint8_t> row = read_rows(buffer);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    uint8_t red = row[i * 4], green = row[i * 4 + 1], blue = row[i * 4 + 2];
    EXPECT_EQ(red, c.stored[0]) << c.name;
    EXPECT_EQ(green, c.stored[1]) << c.name;
    EXPECT_EQ(blue, c.stored[2]) << c.name;
    page_image::exchange_black_white(red, green, blue);
    EXPECT_EQ(uint32_t{red} << 16 | uint32_t{green} << 8 | blue, c.host) << c.name << ": printed colour";
  }
  uint8_t red = row[7 * 4], green = row[7 * 4 + 1], blue = row[7 * 4 + 2];  // never drawn
  page_image::exchange_black_white(red, green, blue);
  EXPECT_EQ(red & green & blue, 255) << "a new pixel prints as white paper";
}

TEST(RasterBuffer, DestructorReleasesThePage) {
  const int64_t in_use = Ovaq::TilePool::statistics().tilesInUse;
  {
    Raster_Buffer buffer;
    buffer.create(1000, 1000, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
    buffer.m_context->put32(999, 999, 1);
    EXPECT_EQ(Ovaq::TilePool::statistics().tilesInUse, in_use + 1);
  }
  EXPECT_EQ(Ovaq::TilePool::statistics().tilesInUse, in_use);
}

}  // namespace
