// The page image's coordinate mapping and colour rules.
#include <gtest/gtest.h>

#include <climits>

#include "device/page_image.h"

namespace {

TEST(PageImage, MapsDevicePositionsToColumnsAndRowsFromTheTop) {
  struct Case {
    const char* name;
    int32_t x, y, window_height, offset_x, offset_y;
    int64_t column, row;
  } const cases[] = {
      {"origin is the bottom row", 0, 0, 100, 0, 0, 0, 100},
      {"top of the window is row 0", 7, 100, 100, 0, 0, 7, 0},
      {"offsets", 7, 10, 100, 3, 5, 10, 85},
      {"far left does not wrap", INT_MIN, 0, 100, -1, 0, int64_t{INT_MIN} - 1, 100},
      {"far down does not wrap", 0, INT_MIN, INT_MAX, 0, 0, 0, int64_t{INT_MAX} - INT_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_image::column_of(c.x, c.offset_x), c.column) << c.name;
    EXPECT_EQ(page_image::row_of(c.y, c.window_height, c.offset_y), c.row) << c.name;
  }
}

TEST(PageImage, ContainsBothLimitsInclusive) {
  struct Case {
    int64_t column, row;
    bool inside;
  } const cases[] = {{0, 0, true},   {100, 50, true}, {101, 50, false}, {100, 51, false},
                     {-1, 0, false}, {0, -1, false},  {int64_t{1} << 32, 0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(page_image::contains(c.column, c.row, 100, 50), c.inside) << c.column << "," << c.row;
  }
}

TEST(PageImage, ExchangesOnlyPureBlackAndPureWhite) {
  struct Case {
    uint8_t in[3], out[3];
  } const cases[] = {
      {{0, 0, 0}, {255, 255, 255}},     {{255, 255, 255}, {0, 0, 0}},     {{255, 255, 254}, {255, 255, 254}},
      {{0, 0, 1}, {0, 0, 1}},           {{16, 32, 48}, {16, 32, 48}},     {{255, 0, 0}, {255, 0, 0}},
  };
  for (const auto& c : cases) {
    uint8_t r = c.in[0], g = c.in[1], b = c.in[2];
    page_image::exchange_black_white(r, g, b);
    EXPECT_EQ(r, c.out[0]) << int{c.in[0]} << "," << int{c.in[1]} << "," << int{c.in[2]};
    EXPECT_EQ(g, c.out[1]) << int{c.in[0]} << "," << int{c.in[1]} << "," << int{c.in[2]};
    EXPECT_EQ(b, c.out[2]) << int{c.in[0]} << "," << int{c.in[1]} << "," << int{c.in[2]};
  }
}

TEST(PageImage, StoresHostColoursRedFirstWithBlackAndWhiteExchanged) {
  struct Case {
    const char* name;
    uint32_t host, stored;
  } const cases[] = {
      {"black", 0x00000000, page_image::pack_rgbx(255, 255, 255, 0)},
      {"white", 0x00FFFFFF, 0},
      {"red", 0x00FF0000, page_image::pack_rgbx(255, 0, 0, 0)},
      {"blue", 0x000000FF, page_image::pack_rgbx(0, 0, 255, 0)},
      {"top byte carried", 0x7F102030, page_image::pack_rgbx(0x10, 0x20, 0x30, 0x7F)},
      {"top byte kept on white", 0xAAFFFFFF, page_image::pack_rgbx(0, 0, 0, 0xAA)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_image::stored_pixel(c.host), c.stored) << c.name;
  }
  const uint32_t p = page_image::pack_rgbx(1, 2, 3, 4);
  EXPECT_EQ(page_image::red_of(p), 1);
  EXPECT_EQ(page_image::green_of(p), 2);
  EXPECT_EQ(page_image::blue_of(p), 3);
  EXPECT_EQ(page_image::fourth_of(p), 4);
}

TEST(PageImage, BitonalBitDependsOnTheBackgroundColour) {
  struct Case {
    const char* name;
    uint32_t color, back;
    int32_t bit;
  } const cases[] = {
      {"black background, white dot", 0xFFFFFF, 0x000000, 1},
      {"black background, black dot", 0x000000, 0x000000, 0},
      {"black background, any colour", 0x123456, 0x000000, 1},
      {"black background, top byte only", 0xFF000000, 0x000000, 0},
      {"white background, black dot", 0x000000, 0xFFFFFF, 1},
      {"white background, white dot", 0xFFFFFF, 0xFFFFFF, 0},
      {"white background, any colour", 0x123456, 0xFFFFFF, 0},
      {"other background, black dot", 0x000000, 0x808080, 1},
      {"background top byte ignored", 0x000000, 0xFF000000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_image::bitonal_bit(c.color, c.back), c.bit) << c.name;
  }
}

}  // namespace
