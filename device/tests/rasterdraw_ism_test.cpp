// Shared images delivered by an image source: requests, chunks, pixel formats, transparency,
// serials, failures and cancel.
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "rasterdraw_test_support.h"

namespace {

using namespace rasterdraw_test;
using Pixels = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t H = 49;

class IsmTest : public Draw_Test {
 protected:
  // Draws the source with its bottom left corner at (x, y).
  void draw(Recording_Source& source, int32_t x, int32_t y, const VT_Rendition& rendition = VT_Rendition()) {
    raster_plotter_draw_dci_ism_image(device(), rendition, VT_DCI_Point{x, y, 0}, source.source());
  }
};

// Reads little-endian values out of a recorded request.
template <class T>
T field(const std::array<uint8_t, sizeof(Image_Source_Request)>& bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// ---- Chunks -------------------------------------------------------------------------------------------

TEST_F(IsmTest, ChunksOfAtMost512KiBFromTheTopDown) {
  struct Case {
    const char* name;
    Page_Setup page;
    int32_t width, height;
    std::vector<std::pair<int32_t, int32_t>> chunk_rows;  // lowest and highest y of each request, y0 = 100
  };
  const Case cases[] = {
      {"RGB, 1000 wide, 300 rows: 131 rows a chunk",
       {.color_system = kColorSystemRgb},
       1000,
       300,
       {{269, 399}, {138, 268}, {100, 137}}},
      {"fewer rows than a chunk holds: one chunk", {.color_system = kColorSystemRgb}, 1000, 20, {{100, 119}}},
      {"exactly two chunks", {.color_system = kColorSystemRgb}, 1000, 262, {{231, 361}, {100, 230}}},
      {"indexed, 1001 wide: rows of 1004 bytes, 522 rows a chunk",
       {.color_system = kColorSystemIndexed},
       1001,
       600,
       {{178, 699}, {100, 177}}},
      {"bitonal 1 bit, 8193 wide: rows of 1028 bytes, 510 a chunk",
       {.color_system = kColorSystemBitonal, .back_color = 0xFFFFFFFFu},
       8193,
       511,
       {{101, 610}, {100, 100}}},
      {"a row wider than 512 KiB: one row a chunk",
       {.color_system = kColorSystemRgb},
       140000,
       3,
       {{102, 102}, {101, 101}, {100, 100}}},
  };
  for (const Case& c : cases) {
    make_page(c.page);
    Recording_Source source(-5, 100, -5 + c.width - 1, 100 + c.height - 1);
    draw(source, 0, 0);
    ASSERT_EQ(source.request_records.size(), c.chunk_rows.size()) << c.name;
    for (std::size_t i = 0; i < c.chunk_rows.size(); ++i) {
      const Image_Source_Request& r = source.request_records[i];
      EXPECT_EQ(r.area.y0, c.chunk_rows[i].first) << c.name << ", chunk " << i + 1;
      EXPECT_EQ(r.area.y1, c.chunk_rows[i].second) << c.name << ", chunk " << i + 1;
      EXPECT_EQ(r.fetch_area.y0, c.chunk_rows[i].first) << c.name << ", chunk " << i + 1;
      EXPECT_EQ(r.fetch_area.y1, c.chunk_rows[i].second) << c.name << ", chunk " << i + 1;
      EXPECT_EQ(r.area.x0, -5) << c.name;
      EXPECT_EQ(r.area.x1, -5 + c.width - 1) << c.name;
      EXPECT_EQ(r.chunk_count, c.chunk_rows.size()) << c.name;
      EXPECT_EQ(r.chunk_number, i + 1) << c.name;
    }
    EXPECT_EQ(source.releases, static_cast<int>(c.chunk_rows.size())) << c.name;
  }
}

// ---- The request, byte by byte --------------------------------------------------------------------

TEST_F(IsmTest, RequestBytesForEachFormat) {
  struct Case {
    const char* name;
    Page_Setup page;
    bool clip;
    int32_t kind;
    uint16_t bits;
    std::array<uint8_t, 3> background, marker, foreground;
    int32_t serial_step;
  };
  // Background red 0x11, green 0x22, blue 0x33; foreground fields of the source 0x144, 0x155, 0x166.
  const uint32_t back = 0xFF332211u;
  const Case cases[] = {
      {"32 bits",
       {.color_system = kColorSystemRgb, .back_color = back},
       false,
       3,
       32,
       {0x11, 0x22, 0x33},
       {0x2A, 0x4E, 0x57},
       {0x44, 0x55, 0x66},
       1},
      {"8 bits",
       {.color_system = kColorSystemIndexed, .back_color = back},
       false,
       1,
       8,
       {0, 0, 0x33},
       {254, 0, 0x57},
       {9, 0, 0x66},
       2},
      {"1 bit (white background, no clip, no flag)",
       {.color_system = kColorSystemBitonal, .back_color = back},
       false,
       0,
       1,
       {0, 0, 0x33},
       {0, 0, 0x57},
       {1, 0, 0x66},
       1},
      {"2 bits (white background, clipped)",
       {.color_system = kColorSystemBitonal, .back_color = back},
       true,
       1,
       2,
       {2, 0, 0x33},
       {0, 0, 0x57},
       {1, 0, 0x66},
       2},
      {"2 bits (black background)",
       {.color_system = kColorSystemBitonal, .back_color = 0xFF000000u},
       false,
       1,
       2,
       {1, 0, 0},
       {0, 0, 0x57},
       {2, 0, 0x66},
       2},
  };
  for (const Case& c : cases) {
    make_page(c.page);
    driver().m_image_serial = 40;
    Recording_Source source(3, -7, 12, 2);  // 10 x 10
    Image_Source& s = source.source();
    s.request_tag = 0x1122334455667788u;
    s.request_code = 0x7654ABCD;
    for (std::size_t i = 0; i < sizeof s.request_block; ++i) s.request_block[i] = static_cast<uint8_t>(i + 1);
    s.foreground[0] = 0x144;
    s.foreground[1] = 0x155;
    s.foreground[2] = 0x166;
    VT_Rendition rendition;
    rendition.set_color_index(9);
    if (c.clip) rendition.set_clip_region(rectangle_region(-100, -100, 100, 100));
    draw(source, 0, 0, rendition);

    ASSERT_EQ(source.requests.size(), 1u) << c.name;
    const auto& r = source.requests[0];
    const std::string n = c.name;
    EXPECT_EQ(field<int32_t>(r, 0), 3) << n;
    EXPECT_EQ(field<int32_t>(r, 4), -7) << n;
    EXPECT_EQ(field<int32_t>(r, 8), 12) << n;
    EXPECT_EQ(field<int32_t>(r, 12), 2) << n;
    EXPECT_EQ(0, std::memcmp(r.data(), r.data() + 16, 16)) << n << ": bytes 16 to 31 repeat 0 to 15";
    EXPECT_EQ(field<uint64_t>(r, 32), 0x1122334455667788u) << n;
    EXPECT_EQ(field<int32_t>(r, 40), c.kind) << n;
    EXPECT_EQ(field<int32_t>(r, 44), 0) << n;
    EXPECT_EQ(field<uint16_t>(r, 48), 0xABCD) << n;
    EXPECT_EQ(field<uint16_t>(r, 50), c.bits) << n;
    EXPECT_EQ((std::array<uint8_t, 3>{r[52], r[53], r[54]}), c.background) << n;
    EXPECT_EQ((std::array<uint8_t, 3>{r[56], r[57], r[58]}), c.marker) << n;
    EXPECT_EQ((std::array<uint8_t, 3>{r[60], r[61], r[62]}), c.foreground) << n;
    EXPECT_EQ(field<int64_t>(r, 64), 40 + c.serial_step) << n;
    EXPECT_EQ(driver().m_image_serial, 40 + c.serial_step) << n;
    EXPECT_NE(field<const uint8_t*>(r, 72), nullptr) << n;
    EXPECT_EQ(field<uint16_t>(r, 80), 0) << n;
    EXPECT_EQ(field<double>(r, 88), 1.0) << n;
    EXPECT_EQ(0, std::memcmp(r.data() + 96, s.request_block, 72)) << n;
    EXPECT_EQ(r[168], 0) << n;
    EXPECT_EQ(field<uint64_t>(r, 176), 0u) << n;
    EXPECT_EQ(field<uint64_t>(r, 184), 0u) << n;
    EXPECT_EQ(field<const int32_t*>(r, 192) != nullptr, c.clip) << n;
    EXPECT_EQ(field<int32_t>(r, 200), c.clip ? 1 : 0) << n;
    EXPECT_EQ(field<const int32_t*>(r, 208) != nullptr, c.clip) << n;
    EXPECT_EQ(field<uint64_t>(r, 216), 0u) << n;
    EXPECT_EQ(field<int32_t>(r, 224), 0) << n;
    EXPECT_EQ(field<uint16_t>(r, 228), 1) << n;
    EXPECT_EQ(field<uint16_t>(r, 230), 1) << n;
  }
}

TEST_F(IsmTest, PaletteTableHoldsTheFormatsColours) {
  struct Case {
    const char* name;
    Page_Setup page;
    std::vector<std::array<uint8_t, 3>> entries;
  };
  const Case cases[] = {
      {"8 bits: the device palette",
       {.color_system = kColorSystemIndexed},
       {{0, 255, 0}, {1, 254, 0}, {2, 253, 1}, {254, 1, 127}, {255, 0, 127}}},
      {"1 bit: white, black",
       {.color_system = kColorSystemBitonal, .back_color = 0xFFFFFFFFu},
       {{255, 255, 255}, {0, 0, 0}}},
      {"2 bits: white, black, white, white",
       {.color_system = kColorSystemBitonal, .back_color = 0xFF000000u},
       {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {255, 255, 255}}},
  };
  for (const Case& c : cases) {
    make_page(c.page);
    Recording_Source source(0, 0, 3, 3);
    std::vector<std::array<uint8_t, 3>> seen;
    source.on_fetch = [&] {
      const uint8_t* table = source.request_records.back().palette;
      const std::size_t count = c.entries.size();
      for (std::size_t i = 0; i < count; ++i) {
        // The 8-bit cases name entries 0, 1, 2, 254 and 255.
        const std::size_t index = (count == 5 && i >= 3) ? 251 + i : i;
        seen.push_back({table[3 * index], table[3 * index + 1], table[3 * index + 2]});
      }
    };
    draw(source, 0, 0);
    EXPECT_EQ(seen, c.entries) << c.name;
  }
}

TEST_F(IsmTest, ClipPointsAreRoundedHalfAwayFromZero) {
  make_page();
  const VT_Point points[5] = {{2.5f, -2.5f, 7}, {-0.4f, 10.49f, 0}, {100.0f, 0.5f, 0}, {-3.5f, -3.6f, 0}, {1, 1, 0}};
  const int32_t lengths[2] = {3, 2};
  VT_Rendition rendition;
  rendition.set_clip_region(new VT_Contour_Set_Data(points, 5, lengths, 2));
  Recording_Source source(0, 0, 3, 3);
  std::vector<int32_t> seen;
  const int32_t* seen_lengths = nullptr;
  source.on_fetch = [&] {
    const Image_Source_Request& r = source.request_records.back();
    seen.assign(r.clip_points, r.clip_points + 10);
    seen_lengths = r.clip_contour_lengths;
  };
  draw(source, 0, 0, rendition);
  EXPECT_EQ(seen, (std::vector<int32_t>{3, -2, 0, 10, 100, 1, -3, -4, 1, 1}));
  EXPECT_EQ(seen_lengths, rendition.clip_region()->contour_lengths());
  EXPECT_EQ(source.request_records.at(0).clip_contour_count, 2);
}

// ---- Pixels -----------------------------------------------------------------------------------------

TEST_F(IsmTest, RgbPixelsAreExchangedAndTransparentOnesLeftOutWhenAsked) {
  struct Case {
    const char* name;
    bool clip;
    uint8_t flag;
    bool transparent_left_out;
  };
  const Case cases[] = {
      {"no clip, no flag: every pixel written", false, 0, false},
      {"clip region", true, 0, true},
      {"transparency flag", false, 1, true},
      {"flag 2 counts as no flag", false, 2, false},
  };
  // Pixels of row y: black, white, marker colour, top byte 0, 16/32/48.
  const uint32_t row[5] = {page_image::pack_rgbx(0, 0, 0, 255), page_image::pack_rgbx(255, 255, 255, 255),
                           page_image::pack_rgbx(0x2A, 0x4E, 0x57, 255), page_image::pack_rgbx(16, 32, 48, 0),
                           page_image::pack_rgbx(16, 32, 48, 9)};
  for (const Case& c : cases) {
    make_page();
    const uint32_t paint = page_image::pack_rgbx(7, 7, 7, 7);
    for (int32_t x = 0; x < 5; ++x) driver().m_raster.m_context->put32(x + 2, H - 4, paint);
    Recording_Source source(0, 0, 4, 0);
    source.source().transparent = c.flag;
    source.pixel = [&](int64_t j, int32_t) { return row[j]; };
    VT_Rendition rendition;
    if (c.clip) rendition.set_clip_region(rectangle_region(-100, -100, 100, 100));
    draw(source, 2, 4, rendition);
    EXPECT_EQ(rgbx(pixel32(2, H - 4)), rgbx(page_image::pack_rgbx(255, 255, 255, 255))) << c.name << ": black";
    EXPECT_EQ(rgbx(pixel32(3, H - 4)), rgbx(page_image::pack_rgbx(0, 0, 0, 255))) << c.name << ": white";
    EXPECT_EQ(rgbx(pixel32(4, H - 4)), rgbx(c.transparent_left_out ? paint : row[2])) << c.name << ": marker";
    EXPECT_EQ(rgbx(pixel32(5, H - 4)), rgbx(c.transparent_left_out ? paint : row[3])) << c.name << ": top byte 0";
    EXPECT_EQ(rgbx(pixel32(6, H - 4)), rgbx(row[4])) << c.name;
  }
}

TEST_F(IsmTest, IndexPixelsOf254AreLeftOutOnlyWhenAsked) {
  for (bool clip : {false, true}) {
    make_page({.color_system = kColorSystemIndexed});
    for (int32_t x = 0; x < 3; ++x) driver().m_raster.m_context->put8(x, H - 1, 99);
    Recording_Source source(0, 0, 2, 0);
    const uint8_t row[3] = {5, 254, 0};
    source.pixel = [&](int64_t j, int32_t) { return row[j]; };
    VT_Rendition rendition;
    if (clip) rendition.set_clip_region(rectangle_region(-100, -100, 100, 100));
    draw(source, 0, 1, rendition);
    EXPECT_EQ(pixel8(0, H - 1), 5) << "clip " << clip;
    EXPECT_EQ(pixel8(1, H - 1), clip ? 99 : 254) << "clip " << clip;
    EXPECT_EQ(pixel8(2, H - 1), 0) << "clip " << clip;
  }
}

TEST_F(IsmTest, BitonalPixelsInOneAndTwoBits) {
  // 2 bits: 1 sets, 2 and 3 clear, 0 (and anything else) leaves the pixel.
  make_page({.color_system = kColorSystemBitonal, .back_color = 0xFF000000u});
  driver().m_raster.m_context->put1(0, H, 1);
  driver().m_raster.m_context->put1(2, H, 1);
  driver().m_raster.m_context->put1(3, H, 1);
  driver().m_raster.m_context->put1(4, H, 1);
  Recording_Source two(0, 0, 4, 0);
  const uint8_t values[5] = {0, 1, 2, 3, 4};
  two.pixel = [&](int64_t j, int32_t) { return values[j]; };
  draw(two, 0, 0);
  ASSERT_EQ(two.request_records.at(0).bits_per_pixel, 2);
  EXPECT_EQ(marked_columns(H), (std::vector<int32_t>{0, 1, 4}));

  // 1 bit: rows copied as they come, cut at the page's left edge.
  make_page({.color_system = kColorSystemBitonal, .back_color = 0xFFFFFFFFu, .pad = 16});
  Recording_Source one(0, 0, 19, 0);
  one.pixel = [](int64_t j, int32_t) { return j % 3 == 0 ? 1u : 0u; };
  draw(one, -9, 0);
  ASSERT_EQ(one.request_records.at(0).bits_per_pixel, 1);
  EXPECT_EQ(marked_columns(H), (std::vector<int32_t>{0, 3, 6, 9}));
}

TEST_F(IsmTest, OneBitRowsAreWrittenOnlyIntoABitonalPageImage) {
  // The colour system says bitonal, but the page image was made for RGB: the packed rows must not
  // be read as 32-bit pixels.
  make_page({.color_system = kColorSystemRgb, .back_color = 0xFFFFFFFFu});
  driver().m_color_system = kColorSystemBitonal;
  Recording_Source source(0, 0, 15, 0);
  source.pixel = [](int64_t, int32_t) { return 1u; };
  draw(source, 0, 0);
  ASSERT_EQ(source.request_records.size(), 1u);
  EXPECT_EQ(source.request_records[0].bits_per_pixel, 1);
  EXPECT_TRUE(marked_pixels().empty());
}

TEST_F(IsmTest, PixelsOutsideThePageAreCutOff) {
  struct Case {
    const char* name;
    int32_t x, y;
    Pixels expected;
  };
  // A 3 x 3 image of non-zero pixels; the page is 100 x 50 with a pad of 4 that must stay empty.
  const Case cases[] = {
      {"bottom left corner", {-2}, {-2}, {{0, H}}},
      {"top right corner", {98}, {H}, {{98, 0}, {99, 0}}},
      {"far off", {std::numeric_limits<int32_t>::min()}, {std::numeric_limits<int32_t>::max()}, {}},
  };
  for (int32_t system : {kColorSystemRgb, kColorSystemIndexed, kColorSystemBitonal}) {
    for (const Case& c : cases) {
      make_page({.color_system = system, .back_color = 0xFF000000u, .pad = 4});
      Recording_Source source(0, 0, 2, 2);
      source.pixel = [](int64_t, int32_t) { return 0x01010101u; };
      draw(source, c.x, c.y);
      EXPECT_EQ(marked_pixels(), c.expected) << c.name << ", colour system " << system;
    }
  }
}

TEST_F(IsmTest, RowDistanceOnlyStepsFromRowToRow) {
  for (int32_t extra : {0, 3, 4096}) {
    make_page();
    Recording_Source source(0, 0, 1, 1);
    source.extra_distance = extra;
    source.pixel = [](int64_t j, int32_t y) {
      return page_image::pack_rgbx(static_cast<uint8_t>(10 * y + j + 1), 0, 0, 255);
    };
    draw(source, 0, 0);
    // Image row y1 = 1 is the top row (image row H - 1), y0 = 0 below it.
    EXPECT_EQ(page_image::red_of(pixel32(0, H - 1)), 11) << "extra " << extra;
    EXPECT_EQ(page_image::red_of(pixel32(1, H - 1)), 12) << "extra " << extra;
    EXPECT_EQ(page_image::red_of(pixel32(0, H)), 1) << "extra " << extra;
    EXPECT_EQ(page_image::red_of(pixel32(1, H)), 2) << "extra " << extra;
  }
}

// ---- Serials --------------------------------------------------------------------------------------------

TEST_F(IsmTest, EachImageGetsANewSerialThatIsNeverZero) {
  struct Case {
    const char* name;
    Page_Setup page;
    int32_t before;
    std::vector<int64_t> serials;  // of two images drawn one after the other
  };
  const Case cases[] = {
      {"RGB: by 1", {.color_system = kColorSystemRgb}, 5, {6, 7}},
      {"indexed: by 2", {.color_system = kColorSystemIndexed}, 5, {7, 9}},
      {"RGB past the top: 0 is skipped", {.color_system = kColorSystemRgb}, -1, {1, 2}},
      {"indexed past the top: 0 is skipped", {.color_system = kColorSystemIndexed}, -2, {1, 3}},
      {"RGB from the largest value",
       {.color_system = kColorSystemRgb},
       std::numeric_limits<int32_t>::max(),
       {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1}},
  };
  for (const Case& c : cases) {
    make_page(c.page);
    driver().m_image_serial = c.before;
    Recording_Source source(0, 0, 1, 300);
    draw(source, 0, 0);
    const std::size_t first_image = source.request_records.size();
    draw(source, 0, 0);
    ASSERT_GE(first_image, 1u) << c.name;
    std::vector<int64_t> serials{source.request_records.front().serial, source.request_records.back().serial};
    for (std::size_t i = 0; i < source.request_records.size(); ++i) {
      EXPECT_EQ(source.request_records[i].serial, serials[i < first_image ? 0 : 1]) << c.name << ", request " << i;
    }
    EXPECT_EQ(serials, c.serials) << c.name;
  }
}

// ---- Failures, cancel and the busy flag ------------------------------------------------------------------

TEST_F(IsmTest, BusyFlagIsSetExactlyWhileARowsRecordIsOut) {
  make_page();
  Recording_Source source(0, 0, 1000 - 1, 300 - 1);
  VT_Shared_Image image = source.shared_image();
  draw_dci_image(device(), VT_Rendition(), VT_DCI_Point{0, 0, 0}, image);
  EXPECT_EQ(source.busy_at_fetch, (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ(source.busy_at_release, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(image.record()->source().busy, 0);
}

TEST_F(IsmTest, StatusWordSetGivesOneReleaseAndNoDrawing) {
  for (int word : {0, 1}) {
    make_page();
    Recording_Source source(0, 0, 4, 4);
    source.pixel = [](int64_t, int32_t) { return 0x01010101u; };
    source.status[word] = 3;
    draw(source, 0, 4);
    EXPECT_EQ(source.requests.size(), 1u) << "status word " << word;
    EXPECT_EQ(source.releases, 1) << "status word " << word;
    EXPECT_TRUE(marked_pixels().empty()) << "status word " << word;
  }
}

TEST_F(IsmTest, ChunkNotDeliveredIsSkippedAndTheNextIsAsked) {
  make_page();
  Recording_Source source(0, 0, 999, 299);
  source.deliver = false;
  draw(source, 0, 0);
  EXPECT_EQ(source.requests.size(), 3u);
  EXPECT_EQ(source.releases, 0);
  EXPECT_EQ(source.source().busy, 0) << "nothing is out";

  Recording_Source no_fetch(0, 0, 9, 9);
  no_fetch.source().fetch = nullptr;
  draw(no_fetch, 0, 0);
  EXPECT_EQ(no_fetch.source().busy, 0);
  EXPECT_TRUE(marked_pixels().empty());
}

TEST_F(IsmTest, CancelStopsTheFetching) {
  struct Case {
    const char* name;
    int cancel_at_query;
    std::size_t fetches;
  };
  const Case cases[] = {{"before the first fetch", 1, 0}, {"before the third chunk", 3, 2}};
  for (const Case& c : cases) {
    make_page();
    VT_Plot_Status status;
    status.cancel_at_query(c.cancel_at_query);
    driver().m_plot_status = &status;
    Recording_Source source(0, 0, 999, 299);
    source.pixel = [](int64_t, int32_t) { return 0x01010101u; };
    draw(source, 0, 299);
    EXPECT_EQ(source.requests.size(), c.fetches) << c.name;
    EXPECT_EQ(source.releases, static_cast<int>(c.fetches)) << c.name;
    EXPECT_TRUE(driver().m_raster.m_image) << c.name << ": the page image stays";
    driver().m_plot_status = nullptr;
  }
}

TEST_F(IsmTest, ScratchImageThatCannotBeMadeEndsTheImageQuietly) {
  // The imaging library makes no image wider than 2^24 pixels: the scratch image of the first chunk
  // is not valid, so nothing is fetched. The four chunks (one row each) are still counted off, each
  // with its cancel query.
  make_page({.color_system = kColorSystemIndexed});
  VT_Plot_Status status;
  driver().m_plot_status = &status;
  Recording_Source source(0, 0, (1 << 24), 3);
  EXPECT_FALSE(catch_host_exception([&] { draw(source, 0, 0); }));
  EXPECT_TRUE(source.requests.empty());
  EXPECT_EQ(status.cancel_queries(), 4) << "one cancel query per chunk";
  driver().m_plot_status = nullptr;

  // Two bits use no scratch image: the same image is fetched row by row.
  make_page({.color_system = kColorSystemBitonal, .back_color = 0xFF000000u});
  Recording_Source rows(0, 0, (1 << 24), 3);
  rows.deliver = false;
  draw(rows, 0, 0);
  EXPECT_EQ(rows.requests.size(), 4u);
}

TEST_F(IsmTest, ErrorsComeBeforeAnyRequest) {
  struct Case {
    const char* name;
    int32_t color_system;
    bool clip;
    int fail_allocation;  // 0: none
    int kind, message_id, detail_id;
  };
  const Case cases[] = {
      {"colour system 3", 3, false, 0, 4, 102, 116},
      {"no memory for the clip points", kColorSystemIndexed, true, 1, 2, 100, 100},
      {"no memory for the 32-bit row buffer", kColorSystemRgb, false, 1, 2, 100, 100},
  };
  for (const Case& c : cases) {
    make_page();
    driver().m_color_system = c.color_system;
    Recording_Source source(0, 0, 9, 9);
    VT_Rendition rendition;
    if (c.clip) rendition.set_clip_region(rectangle_region(0, 0, 5, 5));
    if (c.fail_allocation) vt_fault::fail_allocation(c.fail_allocation);
    const auto caught = catch_host_exception([&] { draw(source, 0, 0, rendition); });
    vt_fault::reset();
    ASSERT_TRUE(caught) << c.name;
    EXPECT_EQ(caught->kind, c.kind) << c.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, c.message_id) << c.name;
    EXPECT_EQ(caught->location, L"raster_plotter_draw_dci_ism_image") << c.name;
    EXPECT_EQ(caught->detail,
              c.detail_id == 116 ? L"Invalid color system or palette depth" : L"INTERNAL ERROR - Memory allocation")
        << c.name;
    EXPECT_EQ(caught->revision, kRevisionRasterDraw) << c.name;
    EXPECT_TRUE(source.requests.empty()) << c.name;
  }
}

TEST_F(IsmTest, EmptyAreaAsksForNothing) {
  make_page();
  Recording_Source flat(0, 5, 9, 4);
  draw(flat, 0, 0);
  Recording_Source thin(5, 0, 4, 9);
  draw(thin, 0, 0);
  EXPECT_TRUE(flat.requests.empty());
  EXPECT_TRUE(thin.requests.empty());
}

}  // namespace
