// The pieces of a decoded page's pictures: the preview's shrinking against the plain mean of each
// block, PNG files written a row at a time in grey and RGB, and the parser's note of a grey page.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "host/decoder/area_scaler.h"
#include "host/decoder/png_writer.h"
#include "host/decoder/printer_stream.h"
#include "host/decoder/tests/picture_support.h"
#include "host/decoder/tests/stream_fixture.h"

namespace {

using picture_support::Png_File;
using picture_support::read_png;
using picture_support::shrunk_whole;
using printer_stream::Area_Scaler;
using printer_stream::Png_Writer;

// Feeds each picture row by row to Area_Scaler and compares with shrunk_whole over the whole
// picture; cases include factor 1, sides not multiples of the factor (9 x 7 by 2 gives 5 x 4) and
// a factor above both sides (6 x 4 by 50 gives 1 x 1).
TEST(Area_Scaler, EveryPixelIsTheMeanOfItsBlock) {
  // A fixed seed makes every run test the same pixels, so a failure repeats.
  std::mt19937 random(7);
  struct Case {
    uint32_t width, height, factor;
  } const cases[] = {
      {1, 1, 1},  {5, 3, 1},   {8, 8, 2}, {9, 7, 2},  {10, 10, 3},   {31, 17, 4},
      {64, 5, 7}, {3, 40, 16}, {7, 7, 7}, {6, 4, 50}, {129, 65, 12}, {200, 3, 18},
  };
  for (const Case& c : cases) {
    for (const uint32_t channels : {1u, 3u}) {
      SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " / " + std::to_string(c.factor) +
                   ", " + std::to_string(channels) + " channel(s)");
      // Noise, with stretches of white and black as a page has them, so that sums reach the ends.
      std::vector<uint8_t> picture(std::size_t{c.width} * c.height * channels);
      // Fills the bytes in stretches of 1 to 40, each all 255, all 0 or random, chosen by random()
      // % 3.
      for (std::size_t i = 0; i < picture.size();) {
        const uint32_t kind = random() % 3;
        const std::size_t length = 1 + random() % 40;
        for (std::size_t k = 0; k < length && i < picture.size(); ++k, ++i) {
          picture[i] = kind == 0 ? 255 : kind == 1 ? 0 : static_cast<uint8_t>(random());
        }
      }
      const std::vector<uint8_t> expected = shrunk_whole(picture, c.width, c.height, channels, c.factor);
      Area_Scaler scaler(c.width, c.height, channels, c.factor);
      const uint32_t w = (c.width + c.factor - 1) / c.factor, h = (c.height + c.factor - 1) / c.factor;
      ASSERT_EQ(scaler.width(), w);
      ASSERT_EQ(scaler.height(), h);
      std::vector<uint8_t> got;
      for (uint32_t y = 0; y < c.height; ++y) {
        const uint8_t* row = scaler.add_row(picture.data() + std::size_t{y} * c.width * channels);
        // A shrunk row is expected exactly when a block of factor rows closes or the picture ends:
        // with factor 3 and height 10, after rows 2, 5, 8 and 9.
        const bool block_ends = (y + 1) % c.factor == 0 || y + 1 == c.height;
        ASSERT_EQ(row != nullptr, block_ends) << "row " << y;
        if (row) got.insert(got.end(), row, row + std::size_t{w} * channels);
      }
      // Any row will do, as the scaler has taken all height rows.
      EXPECT_EQ(scaler.add_row(picture.data()), nullptr) << "a row beyond the picture is not taken";
      ASSERT_EQ(got.size(), expected.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(int(got[i]), int(expected[i])) << "shrunk pixel " << i / channels << ", channel " << i % channels;
      }
    }
  }
}

// Expects the smallest factor whose rounded-up longer side fits `side`: 4001 rows need 3, since
// 4001 / 2 rounds up to 2001. The last case pairs the largest uint32 width with a side of 1.
TEST(Area_Scaler, TheDefaultFactorKeepsTheLongerSideWithinTheLimit) {
  struct Case {
    uint32_t width, height, side, factor;
  } const cases[] = {
      {2000, 10, 2000, 1},
      {2001, 10, 2000, 2},
      {10, 4001, 2000, 3},
      {16670, 23672, 2000, 12},  // A1 at 720 dpi: 1390 x 1973
      {25752, 34392, 2000, 18},  // ARCH E at 720 dpi: 1431 x 1911
      {1, 1, 1, 1},
      {4294967295u, 1, 1, 4294967295u},
  };
  for (const Case& c : cases) {
    const uint32_t factor = Area_Scaler::factor_for(c.width, c.height, c.side);
    EXPECT_EQ(factor, c.factor) << c.width << " x " << c.height;
    const Area_Scaler scaler(c.width, c.height, 1, factor);
    EXPECT_LE(std::max(scaler.width(), scaler.height()), c.side);
  }
}

class Png_Writer_Test : public ::testing::Test {
 protected:
  // Each test gets its own directory, named with the run's seed and the test's name, cleared
  // before and removed after.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("png_writer_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// Writes a 7 x 5 picture in each colour a row at a time, reads it back with libpng and expects the
// same colour type, size and bytes.
TEST_F(Png_Writer_Test, GreyAndRgbPicturesReadBackAsWritten) {
  for (const auto colour : {Png_Writer::Colour::grey, Png_Writer::Colour::rgb}) {
    const uint32_t channels = colour == Png_Writer::Colour::grey ? 1 : 3;
    const uint32_t width = 7, height = 5;
    std::vector<uint8_t> pixels(std::size_t{width} * height * channels);
    // i * 37 kept to 8 bits makes neighbouring bytes differ, so a row in the wrong place shows up.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
    const std::filesystem::path file = dir_ / (channels == 1 ? "grey.png" : "rgb.png");
    Png_Writer writer;
    ASSERT_EQ(writer.open(file.string(), width, height, colour), "");
    for (uint32_t y = 0; y < height; ++y) {
      ASSERT_EQ(writer.write_row(pixels.data() + std::size_t{y} * width * channels), "");
    }
    ASSERT_EQ(writer.finish(), "");
    Png_File back;
    ASSERT_TRUE(read_png(file, back));
    EXPECT_EQ(back.colour, channels == 3);
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    EXPECT_EQ(back.pixels, pixels);
  }
}

TEST_F(Png_Writer_Test, AWrongNumberOfRowsOrNoFileIsReported) {
  const std::vector<uint8_t> row(4, 9);
  Png_Writer missing;
  // The directory "none" is never created, so open fails, and the writer then refuses rows.
  EXPECT_NE(missing.open((dir_ / "none" / "x.png").string(), 4, 2, Png_Writer::Colour::grey), "");
  EXPECT_NE(missing.write_row(row.data()), "") << "a writer that did not open takes no rows";

  Png_Writer short_of_rows;
  ASSERT_EQ(short_of_rows.open((dir_ / "short.png").string(), 4, 2, Png_Writer::Colour::grey), "");
  ASSERT_EQ(short_of_rows.write_row(row.data()), "");
  EXPECT_EQ(short_of_rows.finish(), "the picture ends after 1 of 2 rows");

  Png_Writer too_many;
  ASSERT_EQ(too_many.open((dir_ / "long.png").string(), 4, 1, Png_Writer::Colour::grey), "");
  ASSERT_EQ(too_many.write_row(row.data()), "");
  EXPECT_EQ(too_many.write_row(row.data()), "more rows than the picture's 1");
}

// A page is grey when every pixel has red = green = blue, wherever a pixel that is not lies in the
// coded rows: in a literal, a short run or a long run, on the first or the last row.
TEST(Grey_Pages, TheParserTellsAGreyPageFromAColourOne) {
  using namespace module_harness;
  const Output_Module module{ZERNA_OUTPUT_MODULE_PATH};
  struct Case {
    const char* name;
    int32_t x0, x1, y;  // the pixels x0 .. x1 - 1 of row y are red (none when x0 == x1)
    bool grey;
  } const cases[] = {
      {"grey levels only", 0, 0, 0, true},
      {"one pixel among grey noise", 40, 41, 1, false},
      {"a short run", 100, 110, 2, false},
      {"a long run", 0, 600, 4, false},
      {"the last pixel of the last row", 599, 600, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same page: grey levels in row 1, a run of grey 90 in row 3, then
    // its red pixels, which "a long run" lays over all of row 4.
    const int32_t width = 600, height = 5;
    std::vector<uint8_t> page = white_page(width, height);
    for (int32_t x = 0; x < width; ++x) {
      // x * 7 kept to 8 bits: x 37 gives 259, stored as 3.
      const auto level = static_cast<uint8_t>(x * 7);
      set_pixel(page, width, x, 1, level, level, level);  // literals of greys
    }
    for (int32_t x = 0; x < 300; ++x) set_pixel(page, width, x, 3, 90, 90, 90);  // a run of grey
    for (int32_t x = c.x0; x < c.x1; ++x) set_pixel(page, width, x, c.y, 255, 0, 0);
    const std::vector<uint8_t> bytes = stream_fixture::one_page_stream(module, page, width, height);
    ASSERT_FALSE(bytes.empty());
    // parse checks the whole stream; grey comes from its only job's only page.
    EXPECT_EQ(printer_stream::parse(bytes).jobs[0].pages[0].grey, c.grey);
  }
}

}  // namespace
