/*
 * Tests how images and bitonal rows reach a device: the drawing functions hand whole rows to the
 * device's row actions, or draw one dot per pixel when a clip region is set or rows cannot be
 * used. Recording_Device keeps both kinds of call, and its pixels() map of final page values lets
 * a test compare the two paths. make_image builds 5 x 3 images over kPalette in each kind,
 * clipped_to gives a rendition with a rectangular clip region, used here to force dots, and
 * device() makes a 20 x 20 recording device in a given colour system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <vorla/vorla.h>

#include "recording_device.h"

namespace {

// Host colour word to the bytes of a 32-bit image pixel (blue, green, red, top byte).
void push_pixel(std::vector<uint8_t>& v, uint32_t word) {
  // Low byte first: 0xFFFF0000 pushes 0x00, 0x00, 0xFF, 0xFF.
  for (int k = 0; k < 4; ++k) v.push_back(static_cast<uint8_t>(word >> (8 * k)));
}

// Index i of an Index8 image, and of the indexed system's output, means entry i here.
const std::vector<uint32_t> kPalette = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00};

// A 5 x 3 test image of each kind: black, white, red, blue, green in varying order.
VT_Shared_Image make_image(int32_t kind, VT_Bitonal_Format format = VT_Bitonal_None) {
  const int order[3][5] = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}};
  std::vector<uint8_t> bytes;
  for (const auto& row : order) {
    if (kind == VT_Image_Kind_RGB32) {
      for (int i : row) push_pixel(bytes, kPalette[static_cast<size_t>(i)]);
    } else if (kind == VT_Image_Kind_Index8) {
      for (int i : row) bytes.push_back(static_cast<uint8_t>(i));
    } else {
      // A bitonal row keeps only each index's parity, packed high bit first: row 0 gives 01010,
      // shifted left 3 to 0x50, so white and blue are the set bits.
      unsigned bits = 0;
      for (int i : row) bits = bits << 1 | (i % 2);
      bytes.push_back(static_cast<uint8_t>(bits << 3));
    }
  }
  // Rows all have the same size, so the stride is one row's bytes: 20, 5 or 1.
  const int32_t stride = static_cast<int32_t>(bytes.size() / 3);
  return VT_Shared_Image(VT_Image_Record::create_pixels(kind, 5, 3, stride, bytes.data(), format));
}

VT_Rendition clipped_to(float x0, float y0, float x1, float y1) {
  const VT_Point square[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  const int32_t length = 4;
  VT_Rendition r;
  r.set_clip_region(new VT_Contour_Set_Data(square, 4, &length, 1));
  return r;
}

std::unique_ptr<Recording_Device> device(int32_t system, VT_Bitonal_Format format = VT_Bitonal_Set_Black,
                                         bool own_rows = true) {
  // StandardRowsTest passes own_rows false and gets dots from the row actions it calls; the other
  // tests keep true and get row calls.
  auto d = std::make_unique<Recording_Device>(20, 20, system, own_rows, format);
  d->set_palette(kPalette);
  return d;
}

TEST(ImageTest, RGBImageGoesRowByRowThroughTheRowAction) {
  auto d = device(1);
  const VT_Shared_Image image = make_image(VT_Image_Kind_RGB32);
  // The position is the image's top-left pixel: rows go down from y 10 to 8 and span x 2 to 6, 5
  // pixels of 4 bytes, length 20.
  VD_Standard_Draw_DCI_Image(d.get(), VT_Rendition(), {2, 10, 0}, image);
  ASSERT_EQ(d->rows.size(), 3u);
  EXPECT_TRUE(d->dots.empty());
  for (int i = 0; i < 3; ++i) {
    const Row_Call& c = d->rows[static_cast<size_t>(i)];
    EXPECT_EQ(c.kind, Row_Call::RGB32);
    EXPECT_EQ(c.start.x, 2);
    EXPECT_EQ(c.start.y, 10 - i) << "image row " << i << " lies below the one before";
    EXPECT_EQ(c.end.x, 6);
    EXPECT_EQ(c.end.y, 10 - i);
    EXPECT_EQ(c.length, 20);
    const uint8_t* src = image.record()->pixels() + i * image.record()->stride();
    EXPECT_EQ(c.rows[0], std::vector<uint8_t>(src, src + 20)) << "row " << i;
  }
}

TEST(ImageTest, RowsAreCutToTheWindow) {
  auto d = device(1);
  const VT_Shared_Image image = make_image(VT_Image_Kind_RGB32);
  // At (-2, 21) row 0 lies above the 0 to 20 window and columns -2 and -1 are cut, so the first
  // row handed on starts 8 bytes into image row 1 and keeps 3 pixels, 12 bytes.
  VD_Standard_Draw_DCI_Image(d.get(), VT_Rendition(), {-2, 21, 0}, image);
  ASSERT_EQ(d->rows.size(), 2u) << "the top row lies above the window";
  EXPECT_EQ(d->rows[0].start.x, 0);
  EXPECT_EQ(d->rows[0].start.y, 20);
  EXPECT_EQ(d->rows[0].end.x, 2);
  const uint8_t* src = image.record()->pixels() + image.record()->stride() + 2 * 4;
  EXPECT_EQ(d->rows[0].rows[0], std::vector<uint8_t>(src, src + 12));

  auto far = device(1);
  // A position near both ends of the 32-bit range is expected to draw no row and no dot.
  VD_Standard_Draw_DCI_Image(far.get(), VT_Rendition(), {INT32_MAX - 1, INT32_MIN + 1, 0}, image);
  EXPECT_TRUE(far->rows.empty() && far->dots.empty());
}

// Rows (no clip region) and dots (a clip region around everything) must put the same values on
// the page for every colour system and image kind.
TEST(ImageTest, RowsAndDotsAgreeForEverySystemAndKind) {
  struct Case {
    const char* name;
    int32_t system;
    VT_Bitonal_Format device_format;
    int32_t kind;
    VT_Bitonal_Format image_format;
  };
  // System 0 is indexed, 1 RGB and 2 bitonal, as the names say; each case draws one image through
  // rows on one device and through dots on the other.
  const Case cases[] = {
      {"indexed, RGB image", 0, VT_Bitonal_None, VT_Image_Kind_RGB32, VT_Bitonal_None},
      {"indexed, index image", 0, VT_Bitonal_None, VT_Image_Kind_Index8, VT_Bitonal_None},
      {"indexed, bitonal image", 0, VT_Bitonal_None, VT_Image_Kind_Bitonal, VT_Bitonal_Set_Black},
      {"RGB, RGB image", 1, VT_Bitonal_None, VT_Image_Kind_RGB32, VT_Bitonal_None},
      {"RGB, index image", 1, VT_Bitonal_None, VT_Image_Kind_Index8, VT_Bitonal_None},
      {"RGB, bitonal image", 1, VT_Bitonal_None, VT_Image_Kind_Bitonal, VT_Bitonal_Set_Not_Black},
      {"bitonal 3, RGB image", 2, VT_Bitonal_Set_Black, VT_Image_Kind_RGB32, VT_Bitonal_None},
      {"bitonal 1, RGB image", 2, VT_Bitonal_Set_Not_Black, VT_Image_Kind_RGB32, VT_Bitonal_None},
      {"bitonal 3, index image", 2, VT_Bitonal_Set_Black, VT_Image_Kind_Index8, VT_Bitonal_None},
      {"bitonal 3, bitonal image 1", 2, VT_Bitonal_Set_Black, VT_Image_Kind_Bitonal, VT_Bitonal_Set_Not_Black},
      {"bitonal 1, bitonal image 1", 2, VT_Bitonal_Set_Not_Black, VT_Image_Kind_Bitonal, VT_Bitonal_Set_Not_Black},
  };
  for (const Case& c : cases) {
    const VT_Shared_Image image = make_image(c.kind, c.image_format);
    auto rows = device(c.system, c.device_format);
    auto dots = device(c.system, c.device_format);
    VD_Standard_Draw_DCI_Image(rows.get(), VT_Rendition(), {3, 7, 0}, image);
    // A clip region far wider than the image forces dots but cuts nothing, so both devices should
    // end with the same 15 pixels.
    VD_Standard_Draw_DCI_Image(dots.get(), clipped_to(-100, -100, 100, 100), {3, 7, 0}, image);
    EXPECT_EQ(rows->rows.size(), 3u) << c.name;
    EXPECT_TRUE(rows->dots.empty()) << c.name;
    EXPECT_EQ(dots->dots.size(), 15u) << c.name;
    EXPECT_TRUE(dots->rows.empty()) << c.name;
    EXPECT_EQ(rows->pixels(), dots->pixels()) << c.name;
    for (const Row_Call& r : rows->rows) {
      // Bitonal rows are handed on in the device's own format.
      if (r.kind == Row_Call::Bitonal) {
        EXPECT_EQ(r.format, c.device_format) << c.name;
      }
    }
  }
}

TEST(ImageTest, ConversionsGiveTheExpectedValues) {
  // Row 0 of the test image is black, white, red, blue, green.
  struct Case {
    const char* name;
    int32_t system;
    VT_Bitonal_Format format;
    std::vector<uint32_t> row0;
  };
  // Set_Black sets the bit for black only, Set_Not_Black for every other colour.
  const Case cases[] = {
      {"indexed: nearest palette entries", 0, VT_Bitonal_None, {0, 1, 2, 3, 4}},
      {"RGB: the colours", 1, VT_Bitonal_None, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00}},
      {"bitonal 3: black sets the bit", 2, VT_Bitonal_Set_Black, {1, 0, 0, 0, 0}},
      {"bitonal 1: every other colour sets it", 2, VT_Bitonal_Set_Not_Black, {0, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    auto d = device(c.system, c.format);
    VD_Standard_Draw_DCI_Image(d.get(), VT_Rendition(), {0, 10, 0}, make_image(VT_Image_Kind_RGB32));
    const Pixel_Map p = d->pixels();
    for (int j = 0; j < 5; ++j) EXPECT_EQ(p.at({j, 10}), c.row0[static_cast<size_t>(j)]) << c.name << ", pixel " << j;
  }
  // A colour between palette entries takes the nearest one.
  auto d = device(0);
  std::vector<uint8_t> px;
  push_pixel(px, 0xFFF01010);
  push_pixel(px, 0xFF1010C0);
  VD_Standard_Draw_DCI_Image(d.get(), VT_Rendition(), {0, 0, 0},
                             VT_Shared_Image(VT_Image_Record::create_pixels(VT_Image_Kind_RGB32, 2, 1, 8, px.data())));
  ASSERT_EQ(d->rows.size(), 1u);
  EXPECT_EQ(d->rows[0].rows[0], (std::vector<uint8_t>{2, 3}));
}

TEST(ImageTest, ImagesThatAreNotDrawnHere) {
  auto d = device(1);
  Image_Source source = {};
  source.area = {0, 0, 9, 9};
  // A source image, an empty handle and a bitonal image with no format each draw nothing.
  VD_Standard_Draw_DCI_Image(d.get(), VT_Rendition(), {0, 10, 0},
                             VT_Shared_Image(VT_Image_Record::create_source(source)));
  VD_Standard_Draw_DCI_Image(d.get(), VT_Rendition(), {0, 10, 0}, VT_Shared_Image());
  VD_Standard_Draw_DCI_Image(d.get(), VT_Rendition(), {0, 10, 0}, make_image(VT_Image_Kind_Bitonal, VT_Bitonal_None));
  EXPECT_TRUE(d->rows.empty());
  EXPECT_TRUE(d->dots.empty());
  const uint8_t byte = 0;
  // create_pixels returns null for an unknown kind or a stride too short for a row: 2 RGB32 pixels
  // need 8 bytes, not 7.
  EXPECT_EQ(VT_Image_Record::create_pixels(2, 1, 1, 1, &byte), nullptr) << "unknown kind";
  EXPECT_EQ(VT_Image_Record::create_pixels(VT_Image_Kind_RGB32, 2, 1, 7, &byte), nullptr) << "stride too short";
  source.area = {5, 5, 4, 9};
  EXPECT_EQ(VT_Image_Record::create_source(source), nullptr) << "empty area";
}

TEST(ImageTest, FloatingPointPositionsAreTruncated) {
  auto a = device(1), b = device(1);
  const VT_Shared_Image image = make_image(VT_Image_Kind_RGB32);
  // Float positions are truncated toward zero, 10.9 to 10 and -0.5 to 0, so the page matches one
  // drawn at (10, 0).
  VD_Standard_Draw_DC_Image(a.get(), VT_Rendition(), {10.9f, -0.5f, 0.0f}, image);
  VD_Standard_Draw_DCI_Image(b.get(), VT_Rendition(), {10, 0, 0}, image);
  EXPECT_EQ(a->pixels(), b->pixels());
  auto c = device(1);
  // NaN and 3e9, beyond the 32-bit range, have no integer position, and nothing is drawn.
  VD_Standard_Draw_DC_Image(c.get(), VT_Rendition(), {std::nanf(""), 3, 0}, image);
  VD_Standard_Draw_DC_Image(c.get(), VT_Rendition(), {3e9f, 3, 0}, image);
  EXPECT_TRUE(c->rows.empty());
}

// ---- Bitonal rows --------------------------------------------------------------------------

const uint8_t kBits[2][2] = {{0xF0, 0x0F}, {0x81, 0xC3}};  // two rows of 16 pixels

// Rectangle (0,5) to (15,4): 16 pixels by 2 rows at 2 bytes a row. In the device's other format
// each byte is inverted: 0xF0 0x0F becomes 0x0F 0xF0 and 0x81 0xC3 becomes 0x7E 0x3C.
TEST(BitonalTest, OtherFormatIsInvertedAndHandedOnRowByRow) {
  auto d = device(2, VT_Bitonal_Set_Black);
  VD_Standard_Draw_DCI_Bitonal_Image(d.get(), VT_Rendition(), {0, 5, 0}, {15, 4, 0}, 2, &kBits[0][0],
                                     VT_Bitonal_Set_Not_Black);
  ASSERT_EQ(d->rows.size(), 2u);
  EXPECT_EQ(d->rows[0].start.y, 5) << "the first data row goes on the top row";
  EXPECT_EQ(d->rows[0].format, VT_Bitonal_Set_Black);
  EXPECT_EQ(d->rows[0].rows[0], (std::vector<uint8_t>{0x0F, 0xF0}));
  EXPECT_EQ(d->rows[1].start.y, 4);
  EXPECT_EQ(d->rows[1].rows[0], (std::vector<uint8_t>{0x7E, 0x3C}));

  // Corners given the other way round cover the same rectangle, first data row on top.
  auto swapped = device(2, VT_Bitonal_Set_Black);
  VD_Standard_Draw_DCI_Bitonal_Image(swapped.get(), VT_Rendition(), {15, 4, 0}, {0, 5, 0}, 2, &kBits[0][0],
                                     VT_Bitonal_Set_Not_Black);
  EXPECT_EQ(swapped->pixels(), d->pixels());

  // The same format passes unchanged.
  auto same = device(2, VT_Bitonal_Set_Not_Black);
  VD_Standard_Draw_DCI_Bitonal_Image(same.get(), VT_Rendition(), {0, 5, 0}, {15, 4, 0}, 2, &kBits[0][0],
                                     VT_Bitonal_Set_Not_Black);
  EXPECT_EQ(same->rows[0].rows[0], (std::vector<uint8_t>{0xF0, 0x0F}));
}

TEST(BitonalTest, ColumnsAndRowsOutsideTheWindowAreCut) {
  auto d = device(2, VT_Bitonal_Set_Black);
  // Starts 3 pixels left of the window; its top row lies above it.
  VD_Standard_Draw_DCI_Bitonal_Image(d.get(), VT_Rendition(), {-3, 21, 0}, {12, 20, 0}, 2, &kBits[0][0],
                                     VT_Bitonal_Set_Black);
  // From (-3, 21) to (12, 20): the row at y 21 is above the window, leaving data row 1 at y 20,
  // and three columns are cut on the left, leaving x 0 to 12.
  ASSERT_EQ(d->rows.size(), 1u);
  EXPECT_EQ(d->rows[0].start.x, 0);
  EXPECT_EQ(d->rows[0].end.x, 12);
  EXPECT_EQ(d->rows[0].start.y, 20);
  // Row 1 (0x81 0xC3) from its fourth bit: 0000 1110 0001 1 -> 0x0E 0x18.
  EXPECT_EQ(d->rows[0].rows[0], (std::vector<uint8_t>{0x0E, 0x18}));

  // No more pixels are read from a row than its length holds.
  auto short_rows = device(2, VT_Bitonal_Set_Black);
  // One byte a row holds 8 pixels, so a rectangle reaching x 19 stops at x 7.
  VD_Standard_Draw_DCI_Bitonal_Image(short_rows.get(), VT_Rendition(), {0, 5, 0}, {19, 5, 0}, 1, &kBits[0][0],
                                     VT_Bitonal_Set_Black);
  ASSERT_EQ(short_rows->rows.size(), 1u);
  EXPECT_EQ(short_rows->rows[0].end.x, 7);
}

TEST(BitonalTest, DotsWhenRowsCannotBeUsed) {
  auto rows = device(2, VT_Bitonal_Set_Black);
  VD_Standard_Draw_DCI_Bitonal_Image(rows.get(), VT_Rendition(), {0, 5, 0}, {15, 4, 0}, 2, &kBits[0][0],
                                     VT_Bitonal_Set_Not_Black);
  auto clipped = device(2, VT_Bitonal_Set_Black);
  VD_Standard_Draw_DCI_Bitonal_Image(clipped.get(), clipped_to(-50, -50, 50, 50), {0, 5, 0}, {15, 4, 0}, 2,
                                     &kBits[0][0], VT_Bitonal_Set_Not_Black);
  EXPECT_TRUE(clipped->rows.empty());
  // A clip region forces dots: 16 x 2 = 32, on the same pixels the row path painted.
  EXPECT_EQ(clipped->dots.size(), 32u);
  EXPECT_EQ(clipped->pixels(), rows->pixels());

  // An RGB device has no bitonal format: the bits become black and white dots.
  auto rgb = device(1, VT_Bitonal_None);
  VD_Standard_Draw_DCI_Bitonal_Image(rgb.get(), VT_Rendition(), {0, 5, 0}, {15, 5, 0}, 2, &kBits[0][0],
                                     VT_Bitonal_Set_Black);
  ASSERT_EQ(rgb->dots.size(), 16u);
  // Row 0 starts 0xF0: its first four bits are set, black under Set_Black; bit 4 is clear, white.
  EXPECT_EQ(rgb->dots[0].value, 0xFF000000u) << "a set bit of format 3 is black";
  EXPECT_EQ(rgb->dots[4].value, 0xFFFFFFFFu);

  auto nothing = device(2, VT_Bitonal_Set_Black);
  // A cast format value, a row size of 0 and null data each draw nothing.
  VD_Standard_Draw_DCI_Bitonal_Image(nothing.get(), VT_Rendition(), {0, 5, 0}, {15, 5, 0}, 2, &kBits[0][0],
                                     static_cast<VT_Bitonal_Format>(2));
  VD_Standard_Draw_DCI_Bitonal_Image(nothing.get(), VT_Rendition(), {0, 5, 0}, {15, 5, 0}, 0, &kBits[0][0],
                                     VT_Bitonal_Set_Black);
  VD_Standard_Draw_DCI_Bitonal_Image(nothing.get(), VT_Rendition(), {0, 5, 0}, {15, 5, 0}, 2, nullptr,
                                     VT_Bitonal_Set_Black);
  EXPECT_TRUE(nothing->rows.empty() && nothing->dots.empty());
}

// A device whose bitonal action always hands its rows back to the host in the other format.
int g_bounces = 0;
// Hands each row straight back with the format flipped, counting the calls.
void bounce(VT_Renderer_Data* device, const VT_Rendition& r, const VT_DCI_Point& s, const VT_DCI_Point& e,
            int32_t row_bytes, const uint8_t* data, VT_Bitonal_Format format) {
  ++g_bounces;
  VD_Standard_Draw_DCI_Bitonal_Image(device, r, s, e, row_bytes, data,
                                     format == VT_Bitonal_Set_Black ? VT_Bitonal_Set_Not_Black : VT_Bitonal_Set_Black);
}

TEST(BitonalTest, ADeviceThatHandsRowsBackGetsDots) {
  auto d = device(2, VT_Bitonal_Set_Black);
  d->actions().draw_bitonal_image = vt_action_record<VT_Bitonal_Image_Action>(d.get(), &bounce);
  g_bounces = 0;
  VD_Standard_Draw_DCI_Bitonal_Image(d.get(), VT_Rendition(), {0, 5, 0}, {15, 5, 0}, 2, &kBits[0][0],
                                     VT_Bitonal_Set_Black);
  // One bounce and 16 dots: a row handed back is drawn as dots, not passed to the row action
  // again.
  EXPECT_EQ(g_bounces, 1);
  EXPECT_EQ(d->dots.size(), 16u);
}

// ---- Standard row actions (dot by dot) -------------------------------------------------------

TEST(StandardRowsTest, IndexRowsBecomeDots) {
  auto d = device(1, VT_Bitonal_None, false);
  const uint8_t data[2][4] = {{0, 1, 2, 3}, {4, 3, 2, 1}};
  // Rectangle (5,5) to (7,4), 3 x 2, stride 4 bytes; on the RGB system each index becomes its
  // palette colour.
  vt_call_action(d->actions().draw_index8_image, VT_Rendition(), VT_DCI_Point{5, 5, 0}, VT_DCI_Point{7, 4, 0}, 4,
                 &data[0][0]);
  ASSERT_EQ(d->dots.size(), 6u);
  const Pixel_Map p = d->pixels();
  EXPECT_EQ(p.at({5, 5}), 0xFF000000u);
  EXPECT_EQ(p.at({7, 5}), 0xFFFF0000u);
  EXPECT_EQ(p.at({5, 4}), 0xFF00FF00u) << "the next row is `stride` bytes on";

  auto indexed = device(0, VT_Bitonal_None, false);
  vt_call_action(indexed->actions().draw_index8_image, VT_Rendition(), VT_DCI_Point{5, 5, 0},
                 VT_DCI_Point{7, 5, 0}, 4, &data[0][0]);
  EXPECT_EQ(indexed->pixels().at({7, 5}), 2u) << "the indexed system takes the index itself";
}

TEST(StandardRowsTest, RGBRowLengthDecidesThePixelsPerRow) {
  std::vector<uint8_t> data;
  // Pixel i holds value i, so a dot's value shows which source pixel it came from.
  for (int i = 0; i < 200; ++i) push_pixel(data, 0xFF000000u | static_cast<uint32_t>(i));
  struct Case {
    const char* name;
    int32_t row_length;
    size_t dots;
  };
  // The rectangle is 3 x 2 pixels; the window is 21 wide, so 100 pixels per row are cut to 16.
  const Case cases[] = {{"0: the rectangle's width", 0, 6}, {"400: 100 pixels a row", 400, 32},
                        {"1 to 3: nothing", 3, 0}, {"8: two pixels a row", 8, 4}};
  // row_length is bytes per row: 0 uses the rectangle's width, 3 pixels; 3 bytes hold no whole
  // pixel; 8 bytes hold 2, so the second row starts at pixel 2.
  for (const Case& c : cases) {
    auto d = device(1, VT_Bitonal_None, false);
    vt_call_action(d->actions().draw_rgb32_image, VT_Rendition(), VT_DCI_Point{5, 5, 0},
                   VT_DCI_Point{7, 4, 0}, c.row_length, data.data());
    EXPECT_EQ(d->dots.size(), c.dots) << c.name;
    if (c.row_length == 8) {
      EXPECT_EQ(d->pixels().at({5, 4}), 0xFF000002u) << "rows 8 bytes apart";
    }
  }
}

}  // namespace
