// Drawing actions: clear, dots, block dots above 400 dpi, polytriangles through the host's fill,
// bitonal images, cancel and the colour-system error.
#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "rasterdraw_test_support.h"

namespace {

using namespace rasterdraw_test;
using Pixels = std::vector<std::pair<int32_t, int32_t>>;

// W and H are the largest column and row on the page, both inclusive: the dot at (W, H) still
// lands, so a page has W + 1 columns and H + 1 rows.
constexpr int32_t W = 99;
constexpr int32_t H = 49;

// Adds nothing to Draw_Test; the tests below use its page, pixel and exception helpers through
// this name.
class DotTest : public Draw_Test {};

// ---- The dot ------------------------------------------------------------------------------------

TEST_F(DotTest, DotLandsAtColumnXAndRowHMinusYOnlyOnThePage) {
  // Each case gives a device point and the pixels, as (column, row), that the page must show
  // afterwards; an empty list means nothing is written.
  struct Case {
    const char* name;
    VT_DCI_Point point;
    Pixels expected;
  };
  // A device point (x, y) lands at column x and image row H - y, so device y grows upwards while
  // image rows grow downwards; points one past any edge, and the two extreme int32 values, must
  // leave the page untouched.
  const Case cases[] = {
      {"top right corner (W, H)", {W, H, 0}, {{W, 0}}},
      {"bottom left corner (0, 0)", {0, 0, 0}, {{0, H}}},
      {"inside (7, 3)", {7, 3, 0}, {{7, H - 3}}},
      {"one right of the page (W + 1, 0)", {W + 1, 0, 0}, {}},
      {"one left of the page (-1, 0)", {-1, 0, 0}, {}},
      {"one above the page (0, H + 1)", {0, H + 1, 0}, {}},
      {"one below the page (0, -1)", {0, -1, 0}, {}},
      {"far off (INT32_MIN, INT32_MAX)", {INT32_MIN, INT32_MAX, 0}, {}},
  };
  // Each case gets a fresh page so marks do not carry over; pad makes the image wider and higher
  // than the page, so a write just past W or H would land on a pixel that is seen and fail the
  // case.
  for (const Case& c : cases) {
    make_page({.color_system = kColorSystemRgb, .width = W, .height = H, .pad = 2});
    const uint32_t red = 0x00FF0000u;
    raster_plotter_draw_dci_dot(device(), VT_Rendition(), c.point, &red);
    EXPECT_EQ(marked_pixels(), c.expected) << c.name;
  }
}

// Pure black and pure white are stored swapped, every other colour keeps its bytes, and the
// colour's top byte goes into the fourth byte; near-white 0x00FFFFFE shows that only the exact
// value is swapped.
TEST_F(DotTest, RgbDotsAreStoredWithBlackAndWhiteExchanged) {
  struct Case {
    const char* name;
    uint32_t color;
    uint32_t stored;    // red, green, blue, fourth byte, lowest first
    uint32_t reads_as;  // red, green, blue after the row fetch's exchange
  };
  // In each case reads_as equals the colour drawn, so the exchange done on reading undoes the one
  // done on storing.
  const Case cases[] = {
      {"pure black", 0x00000000u, page_image::pack_rgbx(255, 255, 255, 0), page_image::pack_rgbx(0, 0, 0, 0)},
      {"pure white", 0x00FFFFFFu, page_image::pack_rgbx(0, 0, 0, 0), page_image::pack_rgbx(255, 255, 255, 0)},
      {"red 0xFF0000", 0x00FF0000u, page_image::pack_rgbx(255, 0, 0, 0), page_image::pack_rgbx(255, 0, 0, 0)},
      {"top byte carried", 0x7F102030u, page_image::pack_rgbx(0x10, 0x20, 0x30, 0x7F),
       page_image::pack_rgbx(0x10, 0x20, 0x30, 0x7F)},
      {"almost white stays", 0x00FFFFFEu, page_image::pack_rgbx(255, 255, 254, 0),
       page_image::pack_rgbx(255, 255, 254, 0)},
  };
  for (const Case& c : cases) {
    make_page({.color_system = kColorSystemRgb});
    raster_plotter_draw_dci_dot(device(), VT_Rendition(), VT_DCI_Point{4, 5, 0}, &c.color);
    // The dot at device (4, 5) is read back at column 4, image row H - 5.
    const uint32_t stored = pixel32(4, H - 5);
    EXPECT_EQ(rgbx(stored), rgbx(c.stored)) << c.name;
    // Applies the same exchange the row fetch does, to the stored bytes, and keeps the fourth byte
    // as stored.
    uint8_t red = page_image::red_of(stored), green = page_image::green_of(stored), blue = page_image::blue_of(stored);
    page_image::exchange_black_white(red, green, blue);
    EXPECT_EQ(rgbx(page_image::pack_rgbx(red, green, blue, page_image::fourth_of(stored))), rgbx(c.reads_as)) << c.name;
  }
}

// With a null colour the dot takes the rendition's current colour on an RGB page and its colour
// index on an indexed page; an explicit colour on an indexed page uses only its low byte.
TEST_F(DotTest, WithoutAColourTheDotTakesTheRenditionsColourOrIndex) {
  VT_Rendition rendition;
  rendition.set_current_color(0x00000000u);
  rendition.set_color_index(77);

  make_page({.color_system = kColorSystemRgb});
  raster_plotter_draw_dci_dot(device(), rendition, VT_DCI_Point{1, 1, 0}, nullptr);
  // Current colour black is stored swapped, so the pixel holds 255, 255, 255.
  EXPECT_EQ(rgbx(pixel32(1, H - 1)), rgbx(page_image::pack_rgbx(255, 255, 255, 0)));

  make_page({.color_system = kColorSystemIndexed});
  raster_plotter_draw_dci_dot(device(), rendition, VT_DCI_Point{1, 1, 0}, nullptr);
  EXPECT_EQ(pixel8(1, H - 1), 77);
  const uint32_t color = 0x12345678u;  // the low byte is the index
  raster_plotter_draw_dci_dot(device(), rendition, VT_DCI_Point{2, 1, 0}, &color);
  EXPECT_EQ(pixel8(2, H - 1), 0x78);
}

// In these cases, on a white background only black sets the bit, even with the top byte set, and
// on a black background any colour other than black sets it, so black then prints white.
TEST_F(DotTest, BitonalDotSetsTheBitByTheBackgroundColour) {
  struct Case {
    const char* name;
    uint32_t back_color;
    uint32_t color;
    int bit;
  };
  const Case cases[] = {
      {"black background, white dot prints black", 0xFF000000u, 0x00FFFFFFu, 1},
      {"black background, black dot prints white", 0xFF000000u, 0x00000000u, 0},
      {"black background, red dot prints black", 0xFF000000u, 0x00FF0000u, 1},
      {"white background, black dot prints black", 0xFFFFFFFFu, 0x00000000u, 1},
      {"white background, white dot prints white", 0xFFFFFFFFu, 0x00FFFFFFu, 0},
      {"white background, top byte alone is black", 0xFFFFFFFFu, 0xFF000000u, 1},
  };
  for (const Case& c : cases) {
    make_page({.color_system = kColorSystemBitonal, .back_color = c.back_color});
    // Set the bit first, so that a dot that clears it is seen too.
    driver().m_raster.m_context->put1(3, H - 2, 1);
    raster_plotter_draw_dci_dot(device(), VT_Rendition(), VT_DCI_Point{3, 2, 0}, &c.color);
    EXPECT_EQ(bit(3, H - 2), c.bit) << c.name;
  }
}

// The region is the square 10 to 20 in device x and y, edges included; of the four dots only (15,
// 15) and (20, 20) may land.
TEST_F(DotTest, DotOutsideTheClipRegionIsDropped) {
  make_page();
  VT_Rendition rendition;
  rendition.set_clip_region(rectangle_region(10, 10, 20, 20));
  const uint32_t red = 0x00FF0000u;
  raster_plotter_draw_dci_dot(device(), rendition, VT_DCI_Point{15, 15, 0}, &red);
  raster_plotter_draw_dci_dot(device(), rendition, VT_DCI_Point{20, 20, 0}, &red);  // on the edge: inside
  raster_plotter_draw_dci_dot(device(), rendition, VT_DCI_Point{21, 15, 0}, &red);
  raster_plotter_draw_dci_dot(device(), rendition, VT_DCI_Point{5, 5, 0}, &red);
  // The expectation lists pixels row by row, so (20, H - 20), on the higher image row, comes
  // first.
  EXPECT_EQ(marked_pixels(), (Pixels{{20, H - 20}, {15, H - 15}}));
  EXPECT_EQ(rendition.clip_region()->reference_count(), 1) << "the test's reference must be given back";
}

// ---- Block dots above 400 dpi -------------------------------------------------------------------

// Columns and rows a block dot covers, as the pixels it marks.
Pixels block(int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  // Builds the pixels row by row and, within a row, column by column, the same order the
  // expectations of marked_pixels use; both ranges are inclusive and an empty range gives no
  // pixels.
  Pixels pixels;
  for (int32_t r = r0; r <= r1; ++r) {
    for (int32_t c = c0; c <= c1; ++c) pixels.emplace_back(c, r);
  }
  return pixels;
}

// The cases show the rules: at 720 dpi a point (x, y) covers 4 columns starting one left of x and
// device rows y - 1 to y + 2, with x or y at 0 starting at 0; at 600 dpi it covers x, x + 1 and y,
// y + 1. A block that would pass the right or top edge is moved back onto the page, one off the
// left is cut. For example (5, 20) at 720 dpi covers columns 4 to 7 and device rows 19 to 22.
TEST_F(DotTest, BlockDotsCoverTheirColumnsAndRowsAndStayOnThePage) {
  struct Case {
    const char* name;
    int32_t dpi;
    VT_DCI_Point point;
    Pixels expected;
  };
  const Case cases[] = {
      // 4 x 4 above 600 dpi.
      {"720: x' = 0 gives columns 0 to 3", 720, {0, 20, 0}, block(0, 3, H - 22, H - 19)},
      {"720: x' = 5 gives columns 4 to 7", 720, {5, 20, 0}, block(4, 7, H - 22, H - 19)},
      {"720: y' = 0 gives rows H - 3 to H", 720, {10, 0, 0}, block(9, 12, H - 3, H)},
      {"720: y' = H gives rows 0 to 3", 720, {10, H, 0}, block(9, 12, 0, 3)},
      {"720: x' = W is kept at the right edge", 720, {W, 20, 0}, block(W - 3, W, H - 22, H - 19)},
      {"720: far right and far up stay at the corner", 720, {INT32_MAX, INT32_MAX, 0}, block(W - 3, W, 0, 3)},
      {"720: x' = -1 is cut at the left edge", 720, {-1, 20, 0}, block(0, 2, H - 22, H - 19)},
      {"720: x' = -5 lies off the page", 720, {-5, 20, 0}, {}},
      // 2 x 2 from 401 to 600 dpi: the point's row and the row above it.
      {"600: inside", 600, {10, 20, 0}, block(10, 11, H - 21, H - 20)},
      {"600: y' = 0 gives rows H - 1 and H", 600, {10, 0, 0}, block(10, 11, H - 1, H)},
      {"600: y' = H gives rows 0 and 1", 600, {10, H, 0}, block(10, 11, 0, 1)},
      {"600: far below stays at the bottom", 600, {10, INT32_MIN, 0}, block(10, 11, H - 1, H)},
      {"600: x' = W is kept at the right edge", 600, {W, 20, 0}, block(W - 1, W, H - 21, H - 20)},
      {"600: x' = -1 is cut at the left edge", 600, {-1, 20, 0}, block(0, 0, H - 21, H - 20)},
  };
  for (const Case& c : cases) {
    // pad 3 leaves room for a whole 4-pixel block past the right or bottom edge to show if it were
    // written there.
    make_page({.color_system = kColorSystemRgb, .width = W, .height = H, .dpi = c.dpi, .pad = 3});
    const uint32_t red = 0x00FF0000u;
    raster_plotter_draw_over400dpi_dci_dot(device(), VT_Rendition(), c.point, &red);
    EXPECT_EQ(marked_pixels(), c.expected) << c.name;
  }
}

TEST_F(DotTest, BlockDotTestsEachPixelAgainstTheClipRegion) {
  make_page({.dpi = 720});
  VT_Rendition rendition;
  // Device y 20 and 21 only (image rows H - 21 and H - 20), columns 0 to 100.
  rendition.set_clip_region(rectangle_region(0, 20, 100, 21));
  const uint32_t red = 0x00FF0000u;
  raster_plotter_draw_over400dpi_dci_dot(device(), rendition, VT_DCI_Point{5, 20, 0}, &red);
  // Of the block's device rows 19 to 22 only 20 and 21 lie in the region, so just image rows H -
  // 21 and H - 20 are marked, across all four columns 4 to 7.
  EXPECT_EQ(marked_pixels(), block(4, 7, H - 21, H - 20));
}

// The same block placement holds on indexed and bitonal pages: at 720 dpi the point (10, 10)
// covers columns 9 to 12 and image rows H - 12 to H - 9, checked at two opposite corners; at 500
// dpi it is the 2 x 2 block.
TEST_F(DotTest, BlockDotWritesTheDotsValueInEveryDepth) {
  VT_Rendition rendition;
  rendition.set_color_index(9);
  make_page({.color_system = kColorSystemIndexed, .dpi = 720});
  raster_plotter_draw_over400dpi_dci_dot(device(), rendition, VT_DCI_Point{10, 10, 0}, nullptr);
  EXPECT_EQ(pixel8(9, H - 12), 9);
  EXPECT_EQ(pixel8(12, H - 9), 9);

  make_page({.color_system = kColorSystemBitonal, .dpi = 500, .back_color = 0xFFFFFFFFu});
  const uint32_t black = 0;
  // Black on a white background sets the bit, so the block's four pixels are marked.
  raster_plotter_draw_over400dpi_dci_dot(device(), rendition, VT_DCI_Point{10, 10, 0}, &black);
  EXPECT_EQ(marked_pixels(), block(10, 11, H - 11, H - 10));
}

// A clip region of one or two random polygons of a few float points over the page and beyond it
// (holes now and then).
VT_Counted_Ref<VT_Contour_Set_Data> random_region(std::mt19937& random) {
  // Gives a value from 0 to n - 1 by taking the generator's output modulo n.
  const auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  std::vector<VT_Point> points;
  std::vector<int32_t> lengths;
  // The bound is drawn again on every pass: at contour 0 it always holds and at contour 2 it never
  // does, so the region has one or two contours.
  for (int contour = 0; contour < 1 + below(2); ++contour) {
    // Each contour has 3 to 7 points.
    const int32_t n = 3 + below(5);
    lengths.push_back(n);
    for (int32_t k = 0; k < n; ++k) {
      // below(4 * W) - W runs from -W to 3W - 1, halved: with W = 99 x runs from -49.5 to 148.5 in
      // half steps, and with H = 49 y from -24.5 to 73.5, so corners reach half a page past each
      // side.
      points.push_back({static_cast<float>(below(4 * W) - W) / 2.0f, static_cast<float>(below(4 * H) - H) / 2.0f, 0});
    }
  }
  // The returned counted reference is the caller's; the contour set is built from all points, the
  // length of each contour and the contour count.
  return VT_Counted_Ref<VT_Contour_Set_Data>(new VT_Contour_Set_Data(
      points.data(), static_cast<int32_t>(points.size()), lengths.data(), static_cast<int32_t>(lengths.size())));
}

// Block dots written a whole block at a time must leave the page as the rules do pixel by pixel:
// the block at its place, each pixel kept only on the page and, with a clip region, only where the
// region's plain edge-by-edge test says it is inside, in every depth, at 600 and 720 dpi.
TEST_F(DotTest, BlockDotsLeaveThePageAsThePerPixelRulesDo) {
  // A fixed seed makes every run, and so every failure, repeat the same rounds.
  std::mt19937 random(20240611);
  const auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  // system is round % 3, dpi follows round % 2 and a clip region is used when round % 4 is 2 or 3,
  // so the 12 combinations repeat every 12 rounds and each is run 5 times in 60.
  for (int round = 0; round < 60; ++round) {
    const int32_t system = round % 3;
    const int32_t dpi = round % 2 == 0 ? 720 : 600;
    const uint32_t back = below(2) == 0 ? 0xFF000000u : 0xFFFFFFFFu;
    const int32_t pad = 3;
    make_page({.color_system = system, .width = W, .height = H, .dpi = dpi, .back_color = back, .pad = pad});
    // The image is pad pixels wider and higher than the page.
    const int32_t image_width = W + 1 + pad, image_height = H + 1 + pad;
    // The expected page: one value per pixel (a stored pixel, an index or a bit).
    std::vector<uint32_t> expected(static_cast<std::size_t>(image_width) * image_height, 0);
    VT_Rendition rendition;
    VT_Counted_Ref<VT_Contour_Set_Data> clip;
    // The test keeps its own reference in clip and also hands the region to the rendition.
    if (round % 4 >= 2) {
      clip = random_region(random);
      rendition.set_clip_region(clip.get());
    }
    // The first dot may keep this origin and only step x, so runs can start at (1, 0, 0).
    VT_DCI_Point point{};
    for (int dot = 0; dot < 400; ++dot) {
      // Mostly runs of neighbouring dots as a fill hands them on, starting anywhere on the page,
      // at its edges or beyond them.
      if (below(8) == 0) {
        // A new run starts anywhere from 5 before to 4 past each page edge, with z from 0 to 2.
        point = VT_DCI_Point{below(W + 10) - 5, below(H + 10) - 5, below(3)};
      } else {
        ++point.x;
      }
      // One colour in four is black, and one in four of the rest is white, so the swapped values
      // are met often; the rest are random 32-bit words, top byte included.
      const uint32_t color = below(4) == 0 ? 0u : below(4) == 0 ? 0x00FFFFFFu : static_cast<uint32_t>(random());
      raster_plotter_draw_over400dpi_dci_dot(device(), rendition, point, &color);

      // The value the page must hold for this dot: the colour's low byte as index, its stored RGB
      // form, or the bit chosen by the background.
      uint32_t value = 0;
      switch (system) {
        case kColorSystemIndexed: value = color & 0xFFu; break;
        case kColorSystemRgb: value = page_image::stored_pixel(color); break;
        default: value = static_cast<uint32_t>(page_image::bitonal_bit(color, back)); break;
      }
      const int64_t x = point.x, y = point.y;
      for (const auto& [c, r] : block_dot_pixels(x, y, W, H, dpi)) {
        // Only pixels with column 0 to W and row 0 to H may change; pad pixels must stay 0.
        if (c < 0 || r < 0 || c > W || r > H) continue;
        // The region is tested in device coordinates, so image row r goes back to device y H - r,
        // with the dot's own z.
        if (clip && !clip->point_inside_uncached(VT_Point{static_cast<float>(c), static_cast<float>(H - r),
                                                           static_cast<float>(point.z)})) {
          continue;
        }
        // Later dots overwrite earlier ones here just as they do on the page.
        expected[static_cast<std::size_t>(r) * image_width + static_cast<std::size_t>(c)] = value;
      }
    }
    // Every image pixel is compared, pad included, so a stray write past the page also fails;
    // ASSERT stops at the first mismatch, whose message names round, system, dpi, clip and pixel.
    for (int32_t r = 0; r < image_height; ++r) {
      for (int32_t c = 0; c < image_width; ++c) {
        const uint32_t want = expected[static_cast<std::size_t>(r) * image_width + static_cast<std::size_t>(c)];
        const uint32_t got = system == kColorSystemIndexed ? pixel8(c, r)
                             : system == kColorSystemRgb   ? pixel32(c, r)
                                                           : static_cast<uint32_t>(bit(c, r));
        ASSERT_EQ(got, want) << "round " << round << " (system " << system << ", " << dpi << " dpi"
                             << (clip ? ", clipped" : "") << "): pixel " << c << "," << r;
      }
    }
  }
}

// The single-pixel dot, with its shortened frame (current driver set only when it is not, the
// cancel asked of the plot status directly) and its one decision by colour system, must leave the
// page as the rules do: pixel (x, H - y) for a point on the page (both limits included) inside the
// clip region, tested at (x, y, z); later dots over earlier ones; in every depth.
TEST_F(DotTest, DotsLeaveThePageAsThePerPixelRulesDo) {
  std::mt19937 random(20240612);
  const auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  // Same pattern as the block test: system is round % 3 and a clip region is used when round % 4
  // is 2 or 3, so each pairing runs twice in 24 rounds.
  for (int round = 0; round < 24; ++round) {
    const int32_t system = round % 3;
    const uint32_t back = below(2) == 0 ? 0xFF000000u : 0xFFFFFFFFu;
    const int32_t pad = 3;
    make_page({.color_system = system, .width = W, .height = H, .dpi = 360, .back_color = back, .pad = pad});
    const int32_t image_width = W + 1 + pad, image_height = H + 1 + pad;
    std::vector<uint32_t> expected(static_cast<std::size_t>(image_width) * image_height, 0);
    VT_Rendition rendition;
    // Used only for dots given a null colour: RGB and bitonal pages take the colour, indexed pages
    // take index 77.
    rendition.set_current_color(0x00123456u);
    rendition.set_color_index(77);
    VT_Counted_Ref<VT_Contour_Set_Data> clip;
    if (round % 4 >= 2) {
      clip = random_region(random);
      rendition.set_clip_region(clip.get());
    }
    // Another driver is current now and then: the dot must take over.
    RASTER_Driver other;
    VT_DCI_Point point{};
    for (int dot = 0; dot < 2000; ++dot) {
      if (below(8) == 0) {
        // New runs start from 3 before to 2 past each edge, so both limits and the pixels just
        // beyond them are reached often.
        point = VT_DCI_Point{below(W + 6) - 3, below(H + 6) - 3, below(3)};
      } else {
        ++point.x;
      }
      // One dot in 50 finds the other driver current first; after every dot the page's driver must
      // be current again.
      if (below(50) == 0) g_current_driver = &other;
      const uint32_t color = below(4) == 0 ? 0u : below(4) == 0 ? 0x00FFFFFFu : static_cast<uint32_t>(random());
      // Three dots in four pass a colour, the rest pass null and fall back to the rendition.
      const bool given = below(4) != 0;
      raster_plotter_draw_dci_dot(device(), rendition, point, given ? &color : nullptr);
      ASSERT_EQ(g_current_driver, &driver()) << "round " << round << ", dot " << dot;

      // Points on either limit count as on the page.
      if (point.x < 0 || point.x > W || point.y < 0 || point.y > H) continue;
      // Unlike the block test, the region is tested at the device point itself.
      if (clip && !clip->point_inside_uncached(VT_Point{static_cast<float>(point.x), static_cast<float>(point.y),
                                                        static_cast<float>(point.z)})) {
        continue;
      }
      uint32_t value = 0;
      switch (system) {
        case kColorSystemIndexed: value = given ? color & 0xFFu : 77u; break;
        case kColorSystemRgb: value = page_image::stored_pixel(given ? color : 0x00123456u); break;
        default: value = static_cast<uint32_t>(page_image::bitonal_bit(given ? color : 0x00123456u, back)); break;
      }
      // The dot's pixel is column x, image row H - y.
      expected[static_cast<std::size_t>(H - point.y) * image_width + static_cast<std::size_t>(point.x)] = value;
    }
    for (int32_t r = 0; r < image_height; ++r) {
      for (int32_t c = 0; c < image_width; ++c) {
        const uint32_t want = expected[static_cast<std::size_t>(r) * image_width + static_cast<std::size_t>(c)];
        const uint32_t got = system == kColorSystemIndexed ? pixel8(c, r)
                             : system == kColorSystemRgb   ? pixel32(c, r)
                                                           : static_cast<uint32_t>(bit(c, r));
        ASSERT_EQ(got, want) << "round " << round << " (system " << system << (clip ? ", clipped" : "")
                             << "): pixel " << c << "," << r;
      }
    }
    if (clip) {
      // Two references remain: the test's clip and the one handed to the rendition; the 2000 dots
      // must leave the count as it was.
      EXPECT_EQ(clip->reference_count(), 2) << "the dot's references must be given back";
    }
  }
}

// ---- Colour-system error -----------------------------------------------------------------------

TEST_F(DotTest, AColourSystemOutsideZeroToTwoRaisesTheSevereErrorAndDrawsNothing) {
  struct Case {
    const char* name;
    std::function<void(VT_Renderer_Data*)> action;
    const wchar_t* location;
  };
  const uint32_t red = 0x00FF0000u;
  // Each action must report its own name as the location.
  const Case cases[] = {
      {"clear", [](VT_Renderer_Data* d) { raster_plotter_clear_drawing_buffer(d, nullptr); },
       L"raster_plotter_clear_drawing_buffer"},
      {"dot",
       [&](VT_Renderer_Data* d) {
         raster_plotter_draw_dci_dot(d, VT_Rendition(), VT_DCI_Point{1, 1, 0}, &red);
       },
       L"raster_plotter_draw_dci_dot"},
      {"block dot",
       [&](VT_Renderer_Data* d) {
         raster_plotter_draw_over400dpi_dci_dot(d, VT_Rendition(), VT_DCI_Point{1, 1, 0}, &red);
       },
       L"raster_plotter_draw_over400dpi_dci_dot"},
  };
  for (const Case& c : cases) {
    make_page({.dpi = 720});
    // A pixel written before the action lets the check below see whether the action cleared or
    // drew anything.
    driver().m_raster.m_context->put32(0, 0, 0x11223344u);
    // 3 is outside the range 0 to 2 that the test name allows.
    driver().m_color_system = 3;
    const auto caught = catch_host_exception([&] { c.action(device()); });
    ASSERT_TRUE(caught) << c.name;
    EXPECT_EQ(caught->kind, 4) << c.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, 102) << c.name;
    EXPECT_EQ(caught->location, c.location) << c.name;
    EXPECT_EQ(caught->detail, L"Invalid color system or palette depth") << c.name;
    EXPECT_EQ(caught->revision, kRevisionRasterDraw) << c.name;
    // The colour system is put back to RGB before the page is read.
    driver().m_color_system = kColorSystemRgb;
    // A dot at (1, 1) would mark column 1, row H - 1, and a clear would zero (0, 0); only (0, 0)
    // marked means neither happened.
    EXPECT_EQ(marked_pixels(), (Pixels{{0, 0}})) << c.name << ": the page must stay as it was";
  }
}

// The off-page point is dropped before the colour system is looked at, so system 7 raises nothing
// here.
TEST_F(DotTest, DotOffThePageMeetsNoColourSystemError) {
  make_page();
  driver().m_color_system = 7;
  const uint32_t red = 0x00FF0000u;
  EXPECT_FALSE(catch_host_exception([&] {
    raster_plotter_draw_dci_dot(device(), VT_Rendition(), VT_DCI_Point{-1, 0, 0}, &red);
  }));
}

// ---- Clear, cancel, current driver -----------------------------------------------------------------

TEST_F(DotTest, ClearMakesEveryPixelZeroAndDoesNothingOnceTheImageIsGone) {
  // Black is stored swapped on RGB pages, so the black dot marks a pixel there too, and the direct
  // writes add marks in other depths; after the clear none may be left.
  for (int32_t system : {kColorSystemIndexed, kColorSystemRgb, kColorSystemBitonal}) {
    make_page({.color_system = system});
    const uint32_t black = 0;
    raster_plotter_draw_dci_dot(device(), VT_Rendition(), VT_DCI_Point{3, 3, 0}, &black);
    driver().m_raster.m_context->put8(4, 4, 5);
    driver().m_raster.m_context->put1(4, 4, 1);
    raster_plotter_clear_drawing_buffer(device(), nullptr);
    EXPECT_TRUE(marked_pixels().empty()) << "colour system " << system;

    // With the image released, a second clear must not create a new image.
    driver().m_raster.release();
    raster_plotter_clear_drawing_buffer(device(), nullptr);
    EXPECT_FALSE(driver().m_raster.m_image) << "colour system " << system;
  }
}

TEST_F(DotTest, ACancelReleasesThePageImageAndDrawsNothing) {
  struct Case {
    const char* name;
    std::function<void(VT_Renderer_Data*)> action;
  };
  const uint32_t red = 0x00FF0000u;
  // Static storage lets the lambdas with empty capture lists use these arrays.
  static const VT_DCI_Point strip[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
  static const uint8_t bits[2] = {0xFF, 0xFF};
  static const uint8_t bytes[4] = {1, 2, 3, 4};
  const Case cases[] = {
      {"dot",
       [&](VT_Renderer_Data* d) {
         raster_plotter_draw_dci_dot(d, VT_Rendition(), VT_DCI_Point{1, 1, 0}, &red);
       }},
      {"block dot",
       [&](VT_Renderer_Data* d) {
         raster_plotter_draw_over400dpi_dci_dot(d, VT_Rendition(), VT_DCI_Point{1, 1, 0}, &red);
       }},
      {"polytriangle", [](VT_Renderer_Data* d) { draw_polytriangle(d, VT_Rendition(), 4, strip); }},
      {"bitonal image",
       [](VT_Renderer_Data* d) {
         draw_bitonal_image(d, VT_Rendition(), VT_DCI_Point{0, 1, 0}, VT_DCI_Point{7, 0, 0}, 1, bits,
                            VT_Bitonal_Set_Not_Black);
       }},
      {"8-bit rows",
       [](VT_Renderer_Data* d) {
         raster_plotter_draw_index8_image(d, VT_Rendition(), VT_DCI_Point{0, 0, 0}, VT_DCI_Point{3, 0, 0}, 4, bytes);
       }},
      {"32-bit rows",
       [](VT_Renderer_Data* d) {
         raster_plotter_draw_rgb32_image(d, VT_Rendition(), VT_DCI_Point{0, 0, 0}, VT_DCI_Point{0, 0, 0}, 4, bytes);
       }},
  };
  for (const Case& c : cases) {
    make_page();
    VT_Plot_Status status;
    status.set_cancelled(true);
    // A plot status already cancelled: each action must give up the page image and context before
    // drawing, and still make its driver current.
    driver().m_plot_status = &status;
    c.action(device());
    EXPECT_FALSE(driver().m_raster.m_image) << c.name << ": the page image must be released";
    EXPECT_FALSE(driver().m_raster.m_context) << c.name;
    EXPECT_EQ(g_current_driver, &driver()) << c.name;
    // Later actions find no page and draw nothing.
    c.action(device());
    raster_plotter_clear_drawing_buffer(device(), nullptr);
    // status lives only for this pass, so the driver must not keep its address into the next.
    driver().m_plot_status = nullptr;
  }
}

TEST_F(DotTest, EveryActionMakesItsDriverTheCurrentOne) {
  make_page();
  const uint32_t red = 0x00FF0000u;
  const std::vector<std::pair<const char*, std::function<void()>>> actions = {
      {"clear", [&] { raster_plotter_clear_drawing_buffer(device(), nullptr); }},
      {"dot off the page",
       [&] {
         raster_plotter_draw_dci_dot(device(), VT_Rendition(), VT_DCI_Point{-9, 0, 0}, &red);
       }},
      {"block dot", [&] { raster_plotter_draw_over400dpi_dci_dot(device(), VT_Rendition(), VT_DCI_Point{}, &red); }},
      {"polytriangle", [&] { draw_polytriangle(device(), VT_Rendition(), 0, nullptr); }},
      {"image", [&] { draw_dci_image(device(), VT_Rendition(), VT_DCI_Point{}, VT_Shared_Image()); }},
      {"image at a float point", [&] { draw_dc_image(device(), VT_Rendition(), VT_Point{}, VT_Shared_Image()); }},
  };
  for (const auto& [name, action] : actions) {
    // Clearing the current driver first shows that each action sets it, even those with nothing to
    // draw: an off-page dot, no triangle points and empty images.
    g_current_driver = nullptr;
    action();
    EXPECT_EQ(g_current_driver, &driver()) << name;
  }
}

// ---- Polytriangles through the host's fill -----------------------------------------------------------

TEST_F(DotTest, PolytriangleStripIsFilledThroughTheDotAction) {
  make_page();
  VT_Rendition rendition;
  rendition.set_current_color(0x00FF0000u);
  // Two triangles making the square from (2, 2) to (6, 6): the fill covers x 2..5, y 2..5.
  const VT_DCI_Point strip[4] = {{2, 2, 0}, {6, 2, 0}, {2, 6, 0}, {6, 6, 0}};
  // Four strip points make two triangles; the square covers image rows H - 5 to H - 2 and columns
  // 2 to 5.
  draw_polytriangle(device(), rendition, 4, strip);
  EXPECT_EQ(marked_pixels(), block(2, 5, H - 5, H - 2));
  for (const auto& [c, r] : marked_pixels()) {
    // Red is not one of the swapped values, so every filled pixel stores its bytes unchanged.
    EXPECT_EQ(rgbx(pixel32(c, r)), rgbx(page_image::pack_rgbx(255, 0, 0, 0)));
  }

  make_page();
  // With two points no triangle is formed and nothing is drawn.
  draw_polytriangle(device(), rendition, 2, strip);
  EXPECT_TRUE(marked_pixels().empty()) << "two points make no triangle";
}

// ---- Bitonal images --------------------------------------------------------------------------------

TEST_F(DotTest, BitonalRowsOfTheDevicesFormatAreCopiedFirstRowOnTop) {
  // Two rows of 12 pixels: 1010 0000 1111 and 0000 0000 0001.
  const uint8_t data[] = {0xA0, 0xF0, 0x00, 0x10};
  // Each pair names the same rectangle, columns 5 to 16 and device rows 9 and 10, from a different
  // corner; in every order the first data row goes to the top, device row 10.
  const std::pair<VT_DCI_Point, VT_DCI_Point> corners[] = {
      {{5, 10, 0}, {16, 9, 0}},  // start top left
      {{16, 9, 0}, {5, 10, 0}},  // start bottom right
      {{16, 10, 0}, {5, 9, 0}},  // start top right
      {{5, 9, 0}, {16, 10, 0}},  // start bottom left
  };
  for (const auto& [start, end] : corners) {
    make_page({.color_system = kColorSystemBitonal});
    draw_bitonal_image(device(), VT_Rendition(), start, end, 2, data, VT_Bitonal_Set_Not_Black);
    // Row one, 1010 0000 1111, sets bits 0, 2 and 8 to 11, which are columns 5, 7 and 13 to 16;
    // row two sets only bit 11, column 16.
    EXPECT_EQ(marked_columns(H - 10), (std::vector<int32_t>{5, 7, 13, 14, 15, 16}))
        << "start (" << start.x << ", " << start.y << ")";
    EXPECT_EQ(marked_columns(H - 9), (std::vector<int32_t>{16})) << "start (" << start.x << ", " << start.y << ")";
  }
}

TEST_F(DotTest, BitonalRowsAreCutAtThePageAndAtTheirRowLength) {
  struct Case {
    const char* name;
    VT_DCI_Point start, end;
    int32_t row_bytes;
    std::vector<uint8_t> data;
    Pixels expected;
  };
  const std::vector<uint8_t> ones(6, 0xFF);
  // The rectangle's left column takes the row's first bit, so with start 2 and end -13 the row
  // starts at column -13, the 13 off-page bits are dropped and columns 0 to 2 take bits 13 to 15.
  // With end above the page the top data row sits at device row H + 2, so data row 2 lands on
  // device row H, image row 0.
  const Case cases[] = {
      {"end past the right edge", {W - 2, 5, 0}, {W + 13, 5, 0}, 2, ones, block(W - 2, W, H - 5, H - 5)},
      {"end below the page", {3, 1, 0}, {3, -1, 0}, 2, ones, block(3, 3, H - 1, H)},
      // Bits 13 to 15 of 1111 1111 1111 1010 are 0, 1, 0.
      {"end left of the page: 13 bits cut", {2, 5, 0}, {-13, 5, 0}, 2, {0xFF, 0xFA}, {{1, H - 5}}},
      {"end above the page: data row 2 on row 0", {0, H, 0}, {0, H + 2, 0}, 2, {0, 0, 0, 0, 0x80, 0}, {{0, 0}}},
      {"rectangle wider than the row", {0, 5, 0}, {40, 5, 0}, 1, ones, block(0, 7, H - 5, H - 5)},
      {"start off the page", {W + 1, 5, 0}, {W - 5, 5, 0}, 2, ones, {}},
      {"row length 0", {0, 5, 0}, {7, 5, 0}, 0, ones, {}},
  };
  for (const Case& c : cases) {
    // pad 20 leaves room for rows that run up to 13 pixels past the right edge to show if they
    // were written there.
    make_page({.color_system = kColorSystemBitonal, .pad = 20});
    draw_bitonal_image(device(), VT_Rendition(), c.start, c.end, c.row_bytes, c.data.data(), VT_Bitonal_Set_Not_Black);
    EXPECT_EQ(marked_pixels(), c.expected) << c.name;
  }
}

TEST_F(DotTest, BitonalRowsAreWrittenOnlyIntoABitonalPageImage) {
  // An RGB page whose options still carry the bitonal format of an earlier binding: the packed row
  // must not be read as 32-bit pixels.
  for (int32_t system : {kColorSystemRgb, kColorSystemIndexed}) {
    make_page({.color_system = system});
    // The options carry the bitonal format although the page holds 8- or 32-bit pixels.
    driver().current_renderer_options().set_bitonal_format(VT_Bitonal_Set_Black);
    const std::vector<uint8_t> row(2, 0xFF);
    draw_bitonal_image(device(), VT_Rendition(), VT_DCI_Point{0, 5, 0}, VT_DCI_Point{15, 5, 0}, 2, row.data(),
                       VT_Bitonal_Set_Black);
    EXPECT_TRUE(marked_pixels().empty()) << "colour system " << system;
  }
}

TEST_F(DotTest, BitonalRowsOfAnotherFormatAreConvertedByTheHost) {
  // The host turns format 1 rows into the device's format 3 (inverted bits) and hands them back.
  make_page({.color_system = kColorSystemBitonal, .back_color = 0xFFFFFFFFu});
  const uint8_t data[] = {0x0F};
  draw_bitonal_image(device(), VT_Rendition(), VT_DCI_Point{0, 5, 0}, VT_DCI_Point{7, 5, 0}, 1, data,
                     VT_Bitonal_Set_Not_Black);
  // After conversion the row's first four bits are set, so columns 0 to 3 of device row 5 are
  // marked.
  EXPECT_EQ(marked_columns(H - 5), (std::vector<int32_t>{0, 1, 2, 3}));
}

}  // namespace
