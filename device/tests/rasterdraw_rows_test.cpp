// Image-row actions (8-bit and 32-bit rows, colour substitution) and the placing of shared images.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "rasterdraw_test_support.h"

namespace {

using namespace rasterdraw_test;
using Pixels = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t H = 49;

// A host pixel in memory: blue, green, red, top byte.
std::vector<uint8_t> host_pixels(std::initializer_list<uint32_t> colors) {
  std::vector<uint8_t> bytes;
  for (uint32_t color : colors) {
    bytes.push_back(static_cast<uint8_t>(color));
    bytes.push_back(static_cast<uint8_t>(color >> 8));
    bytes.push_back(static_cast<uint8_t>(color >> 16));
    bytes.push_back(static_cast<uint8_t>(color >> 24));
  }
  return bytes;
}

Raster_Rgb_Bytes rgb(uint8_t red, uint8_t green, uint8_t blue) { return Raster_Rgb_Bytes{red, green, blue}; }

class RowsTest : public Draw_Test {
 public:
  // Substitution rows as a binding leaves them: on, with compare and replacement colours.
  void set_row(std::size_t k, Raster_Rgb_Bytes compare, Raster_Rgb_Bytes swap) {
    driver().m_change_color = 1;
    driver().m_convert_color[k] = 1;
    driver().m_compare_rgb[k] = compare;
    driver().m_swap_rgb[k] = swap;
  }
};

// ---- 32-bit rows --------------------------------------------------------------------------------------

TEST_F(RowsTest, RgbRowStoresHostColoursInThePageConvention) {
  make_page();
  const std::vector<uint8_t> row = host_pixels({0x00000000u, 0x00FFFFFFu, 0x00102030u});
  raster_plotter_draw_rgb32_image(device(), VT_Rendition(), VT_DCI_Point{4, 6, 0}, VT_DCI_Point{6, 6, 0}, 0,
                                  row.data());
  EXPECT_EQ(rgbx(pixel32(4, H - 6)), rgbx(page_image::pack_rgbx(255, 255, 255, 0))) << "black";
  EXPECT_EQ(rgbx(pixel32(5, H - 6)), rgbx(page_image::pack_rgbx(0, 0, 0, 0))) << "white";
  EXPECT_EQ(rgbx(pixel32(6, H - 6)), rgbx(page_image::pack_rgbx(16, 32, 48, 0))) << "16, 32, 48";
  EXPECT_EQ(marked_pixels(), (Pixels{{4, H - 6}, {6, H - 6}})) << "white is stored as zero, like paper";
}

TEST_F(RowsTest, RgbSubstitutionRules) {
  struct Case {
    const char* name;
    std::function<void(RowsTest&)> settings;
    uint32_t host;    // host colour (red in bits 16-23, top byte carried)
    uint32_t stored;  // stored pixel
  };
  const auto red = rgb(255, 0, 0), blue = rgb(0, 0, 255), green = rgb(0, 255, 0);
  const auto to_black = [](RowsTest& t) {
    t.driver().m_change_color = 1;
    t.driver().m_draw_to_black = 1;
  };
  const auto red_blue_then_red_green = [=](RowsTest& t) {
    t.set_row(0, red, blue);
    t.set_row(1, red, green);
  };
  const auto black_to_green = [=](RowsTest& t) { t.set_row(0, rgb(0, 0, 0), green); };
  const auto red_to_black = [=](RowsTest& t) { t.set_row(0, red, rgb(0, 0, 0)); };        // 0xFFFFFF, held 0, 0, 0
  const auto red_to_white = [=](RowsTest& t) { t.set_row(0, red, rgb(255, 255, 255)); };  // 0x000000
  const Case cases[] = {
      {"convert all to black: white", to_black, 0x00FFFFFFu, page_image::pack_rgbx(255, 255, 255, 0)},
      {"convert all to black: red, top byte kept", to_black, 0x5AFF0000u, page_image::pack_rgbx(255, 255, 255, 0x5A)},
      {"convert all to black: black", to_black, 0x00000000u, page_image::pack_rgbx(255, 255, 255, 0)},
      {"red named in rows 1 and 2: row 1 wins", red_blue_then_red_green, 0x00FF0000u,
       page_image::pack_rgbx(0, 0, 255, 0)},
      {"other colours pass rows 1 and 2", red_blue_then_red_green, 0x00102030u, page_image::pack_rgbx(16, 32, 48, 0)},
      {"black compare colour: black is replaced", black_to_green, 0x00000000u, page_image::pack_rgbx(0, 255, 0, 0)},
      {"black compare colour: white is not", black_to_green, 0x00FFFFFFu, page_image::pack_rgbx(0, 0, 0, 0)},
      {"replacement 0xFFFFFF is stored 255, 255, 255", red_to_black, 0x00FF0000u,
       page_image::pack_rgbx(255, 255, 255, 0)},
      {"replacement 0x000000 is stored 0, 0, 0", red_to_white, 0x00FF0000u, page_image::pack_rgbx(0, 0, 0, 0)},
      {"row that is off",
       [=](RowsTest& t) {
         t.set_row(0, red, blue);
         t.driver().m_convert_color[0] = 0;
       },
       0x00FF0000u, page_image::pack_rgbx(255, 0, 0, 0)},
      {"substitution on, nothing selected", [](RowsTest& t) { t.driver().m_change_color = 1; }, 0x00FF0000u,
       page_image::pack_rgbx(255, 0, 0, 0)},
      {"row 3 alone", [=](RowsTest& t) { t.set_row(2, red, blue); }, 0x7FFF0000u,
       page_image::pack_rgbx(0, 0, 255, 0x7F)},
  };
  for (const Case& c : cases) {
    make_page();
    c.settings(*this);
    const std::vector<uint8_t> row = host_pixels({c.host});
    raster_plotter_draw_rgb32_image(device(), VT_Rendition(), VT_DCI_Point{1, 1, 0}, VT_DCI_Point{1, 1, 0}, 0,
                                    row.data());
    EXPECT_EQ(rgbx(pixel32(1, H - 1)), rgbx(c.stored)) << c.name;
  }
}

TEST_F(RowsTest, RgbRowLengthGivesThePixelsPerRow) {
  struct Case {
    const char* name;
    VT_DCI_Point start, end;
    int32_t row_length;
    int32_t pixels_in_row;  // marked pixels of the first row
  };
  const Case cases[] = {
      {"row length 0: the rectangle's width", {10, 5, 0}, {19, 5, 0}, 0, 10},
      {"negative row length: the rectangle's width", {10, 5, 0}, {19, 5, 0}, -8, 10},
      {"row length 400: 100 pixels", {10, 5, 0}, {19, 5, 0}, 400, 100},
      {"row length 400 on a rectangle of 1", {10, 5, 0}, {10, 5, 0}, 400, 100},
      {"row length 1", {10, 5, 0}, {19, 5, 0}, 1, 0},
      {"row length 2", {10, 5, 0}, {19, 5, 0}, 2, 0},
      {"row length 3", {10, 5, 0}, {19, 5, 0}, 3, 0},
      {"row length 7: one pixel", {10, 5, 0}, {19, 5, 0}, 7, 1},
      {"row length beyond the page: cut at W", {150, 5, 0}, {150, 5, 0}, 400, 50},
  };
  std::vector<uint8_t> data(4 * 200, 0x40);
  for (const Case& c : cases) {
    make_page({.width = 199, .pad = 8});
    raster_plotter_draw_rgb32_image(device(), VT_Rendition(), c.start, c.end, c.row_length, data.data());
    const std::vector<int32_t> marked = marked_columns(H - 5);
    EXPECT_EQ(static_cast<int32_t>(marked.size()), c.pixels_in_row) << c.name;
    if (!marked.empty()) {
      EXPECT_EQ(marked.front(), c.start.x) << c.name;
    }
    EXPECT_EQ(marked_pixels().size(), marked.size()) << c.name << ": one row only";
  }
}

TEST_F(RowsTest, RowLengthSetsTheDistanceBetweenSourceRows) {
  make_page();
  // Rows of 3 pixels (12 bytes) drawn over a rectangle 1 pixel wide and 2 rows high.
  const std::vector<uint8_t> data = host_pixels({0x00010101u, 0x00020202u, 0x00030303u,  //
                                                 0x00040404u, 0x00050505u, 0x00060606u});
  raster_plotter_draw_rgb32_image(device(), VT_Rendition(), VT_DCI_Point{0, 10, 0}, VT_DCI_Point{0, 9, 0}, 12,
                                  data.data());
  EXPECT_EQ(rgbx(pixel32(2, H - 10)), rgbx(page_image::pack_rgbx(3, 3, 3, 0)));
  EXPECT_EQ(rgbx(pixel32(0, H - 9)), rgbx(page_image::pack_rgbx(4, 4, 4, 0)));
  EXPECT_EQ(marked_pixels().size(), 6u);
}

TEST_F(RowsTest, CornersInAnyOrderGiveTheSameRectangleFirstRowOnTop) {
  const std::vector<uint8_t> rgb_data = host_pixels({0x00010101u, 0x00020202u, 0x00030303u, 0x00040404u});
  const uint8_t index_data[4] = {1, 2, 3, 4};
  const std::pair<VT_DCI_Point, VT_DCI_Point> corners[] = {
      {{5, 10, 0}, {6, 9, 0}}, {{6, 9, 0}, {5, 10, 0}}, {{6, 10, 0}, {5, 9, 0}}, {{5, 9, 0}, {6, 10, 0}}};
  for (const auto& [start, end] : corners) {
    make_page();
    raster_plotter_draw_rgb32_image(device(), VT_Rendition(), start, end, 0, rgb_data.data());
    EXPECT_EQ(rgbx(pixel32(5, H - 10)), rgbx(page_image::pack_rgbx(1, 1, 1, 0))) << "32-bit, start " << start.x;
    EXPECT_EQ(rgbx(pixel32(6, H - 9)), rgbx(page_image::pack_rgbx(4, 4, 4, 0))) << "32-bit, start " << start.x;

    make_page({.color_system = kColorSystemIndexed});
    raster_plotter_draw_index8_image(device(), VT_Rendition(), start, end, 2, index_data);
    EXPECT_EQ(pixel8(5, H - 10), 1) << "8-bit, start " << start.x;
    EXPECT_EQ(pixel8(6, H - 10), 2) << "8-bit, start " << start.x;
    EXPECT_EQ(pixel8(5, H - 9), 3) << "8-bit, start " << start.x;
    EXPECT_EQ(pixel8(6, H - 9), 4) << "8-bit, start " << start.x;
  }
}

TEST_F(RowsTest, RowsAreCutAtThePageOnlyTheStartPointIsTested) {
  struct Case {
    const char* name;
    VT_DCI_Point start, end;
    std::size_t marked;
  };
  // A 4 x 4 rectangle of non-zero pixels; rows 4 pixels apart.
  const Case cases[] = {
      {"inside", {10, 10, 0}, {13, 7, 0}, 16},
      {"end past the right edge", {98, 10, 0}, {101, 7, 0}, 8},
      {"end below the page", {10, 1, 0}, {13, -2, 0}, 8},
      {"end above the page", {10, H, 0}, {13, H + 3, 0}, 4},
      {"end left of the page", {1, 10, 0}, {-2, 7, 0}, 8},
      {"start right of the page", {100, 10, 0}, {97, 7, 0}, 0},
      {"start below the page", {10, -1, 0}, {13, 2, 0}, 0},
  };
  std::vector<uint8_t> rgb_data(4 * 16);
  std::vector<uint8_t> index_data(16);
  for (std::size_t i = 0; i < 16; ++i) {
    rgb_data[4 * i] = static_cast<uint8_t>(i + 1);
    index_data[i] = static_cast<uint8_t>(i + 1);
  }
  for (const Case& c : cases) {
    make_page({.pad = 6});
    raster_plotter_draw_rgb32_image(device(), VT_Rendition(), c.start, c.end, 16, rgb_data.data());
    EXPECT_EQ(marked_pixels().size(), c.marked) << "32-bit " << c.name;
    make_page({.color_system = kColorSystemIndexed, .pad = 6});
    raster_plotter_draw_index8_image(device(), VT_Rendition(), c.start, c.end, 4, index_data.data());
    EXPECT_EQ(marked_pixels().size(), c.marked) << "8-bit " << c.name;
  }
  // The pixel that comes from data row 3, column 3 of a rectangle cut at the top left corner.
  make_page({.color_system = kColorSystemIndexed, .pad = 6});
  raster_plotter_draw_index8_image(device(), VT_Rendition(), VT_DCI_Point{0, H, 0}, VT_DCI_Point{-3, H + 3, 0}, 4,
                                   index_data.data());
  EXPECT_EQ(marked_pixels(), (Pixels{{0, 0}}));
  EXPECT_EQ(pixel8(0, 0), 16);
}

// ---- 8-bit rows ---------------------------------------------------------------------------------------

TEST_F(RowsTest, IndexSubstitutionRules) {
  struct Case {
    const char* name;
    std::function<void(RASTER_Driver&)> settings;
    std::vector<uint8_t> written;  // what the row 0, 5, 7, 44, 200 becomes
  };
  const Case cases[] = {
      {"substitution off", [](RASTER_Driver&) {}, {0, 5, 7, 44, 200}},
      {"convert all to black keeps 0",
       [](RASTER_Driver& d) {
         d.m_change_color = 1;
         d.m_draw_to_black = 1;
         d.m_black_index = 0x107;  // its low byte is written
       },
       {0, 7, 7, 7, 7}},
      {"rows 1 and 2 on the same index: row 1 wins",
       [](RASTER_Driver& d) {
         d.m_change_color = 1;
         d.m_convert_color = {1, 1, 0};
         d.m_compare_index = {5, 5, -1};
         d.m_swap_index = {9, 10, -1};
       },
       {0, 9, 7, 44, 200}},
      {"compare colour not in the palette",
       [](RASTER_Driver& d) {
         d.m_change_color = 1;
         d.m_convert_color = {1, 0, 0};
         d.m_compare_index = {-1, -1, -1};
         d.m_swap_index = {3, -1, -1};
       },
       {0, 5, 7, 44, 200}},
      {"index compared by its low byte, row 3",
       [](RASTER_Driver& d) {
         d.m_change_color = 1;
         d.m_convert_color = {0, 0, 1};
         d.m_compare_index = {-1, -1, 300};
         d.m_swap_index = {-1, -1, 1};
       },
       {0, 5, 7, 1, 200}},
      {"substitution on, nothing selected: written unchanged",
       [](RASTER_Driver& d) { d.m_change_color = 1; },
       {0, 5, 7, 44, 200}},
  };
  const uint8_t row[5] = {0, 5, 7, 44, 200};
  for (const Case& c : cases) {
    make_page({.color_system = kColorSystemIndexed});
    c.settings(driver());
    // Mark the page first, so that a 0 that is written can be told from a pixel left alone.
    for (int32_t x = 0; x < 5; ++x) driver().m_raster.m_context->put8(x, H - 3, 99);
    raster_plotter_draw_index8_image(device(), VT_Rendition(), VT_DCI_Point{0, 3, 0}, VT_DCI_Point{4, 3, 0}, 5, row);
    std::vector<uint8_t> written;
    for (int32_t x = 0; x < 5; ++x) written.push_back(pixel8(x, H - 3));
    EXPECT_EQ(written, c.written) << c.name;
  }
}

TEST_F(RowsTest, IndexRowsStepByTheStride) {
  make_page({.color_system = kColorSystemIndexed});
  // Two rows of 2 pixels, 5 bytes apart; the bytes between are not read.
  const uint8_t data[7] = {1, 2, 0xEE, 0xEE, 0xEE, 3, 4};
  raster_plotter_draw_index8_image(device(), VT_Rendition(), VT_DCI_Point{0, 10, 0}, VT_DCI_Point{1, 9, 0}, 5, data);
  EXPECT_EQ(marked_columns(H - 10), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(pixel8(0, H - 9), 3);
  EXPECT_EQ(pixel8(1, H - 9), 4);
}

// ---- A row buffer that cannot be had ------------------------------------------------------------------

TEST_F(RowsTest, NoRowBufferRaisesTheSevereErrorBeforeAnyRowIsWritten) {
  struct Case {
    const char* name;
    int32_t color_system;
    std::function<void(VT_Renderer_Data*)> action;
    const wchar_t* location;
  };
  static const std::vector<uint8_t> data(64, 0x55);
  const Case cases[] = {
      {"8-bit rows with substitution", kColorSystemIndexed,
       [](VT_Renderer_Data* d) {
         raster_plotter_draw_index8_image(d, VT_Rendition(), VT_DCI_Point{0, 3, 0}, VT_DCI_Point{3, 0, 0}, 4,
                                          data.data());
       },
       L"raster_plotter_draw_index8_image"},
      {"32-bit rows", kColorSystemRgb,
       [](VT_Renderer_Data* d) {
         raster_plotter_draw_rgb32_image(d, VT_Rendition(), VT_DCI_Point{0, 3, 0}, VT_DCI_Point{3, 0, 0}, 0,
                                         data.data());
       },
       L"raster_plotter_draw_rgb32_image"},
  };
  for (const Case& c : cases) {
    make_page({.color_system = c.color_system});
    driver().m_change_color = 1;
    driver().m_draw_to_black = 1;
    vt_fault::fail_allocation(1);
    const auto caught = catch_host_exception([&] { c.action(device()); });
    vt_fault::reset();
    ASSERT_TRUE(caught) << c.name;
    EXPECT_EQ(caught->kind, 4) << c.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, 102) << c.name;
    EXPECT_EQ(caught->location, c.location) << c.name;
    EXPECT_EQ(caught->detail, L"INTERNAL ERROR - Memory allocation") << c.name;
    EXPECT_EQ(caught->revision, kRevisionRasterDraw) << c.name;
    EXPECT_TRUE(marked_pixels().empty()) << c.name;
  }
  // Without substitution the 8-bit rows need no buffer.
  make_page({.color_system = kColorSystemIndexed});
  vt_fault::fail_allocation(1);
  raster_plotter_draw_index8_image(device(), VT_Rendition(), VT_DCI_Point{0, 3, 0}, VT_DCI_Point{3, 0, 0}, 4,
                                   data.data());
  vt_fault::reset();
  EXPECT_EQ(marked_pixels().size(), 16u);
}

// ---- Placing shared images -----------------------------------------------------------------------------

TEST_F(RowsTest, SourceImagesAreConvertedWithTheirBottomLeftCorner) {
  make_page();
  Recording_Source source(0, 0, 2, 2);  // 3 x 3
  source.pixel = [](int64_t, int32_t) { return page_image::pack_rgbx(1, 2, 3, 255); };
  draw_dci_image(device(), VT_Rendition(), VT_DCI_Point{10, 20, 0}, source.shared_image());
  ASSERT_EQ(source.requests.size(), 1u);
  // The top left corner (10, 20) is the top row H - 20; the image goes down from there.
  EXPECT_EQ(marked_pixels(), (Pixels{{10, H - 20},
                                     {11, H - 20},
                                     {12, H - 20},
                                     {10, H - 19},
                                     {11, H - 19},
                                     {12, H - 19},
                                     {10, H - 18},
                                     {11, H - 18},
                                     {12, H - 18}}));
}

TEST_F(RowsTest, OtherImagesGoToTheHostsRoutineWithThePointUnchanged) {
  make_page();
  // A 2 x 2 image of 32-bit pixels; the host draws it through the device's 32-bit row action.
  const std::vector<uint8_t> pixels = host_pixels({0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00102030u});
  VT_Shared_Image image(VT_Image_Record::create_pixels(VT_Image_Kind_RGB32, 2, 2, 8, pixels.data()));
  draw_dci_image(device(), VT_Rendition(), VT_DCI_Point{10, 20, 0}, image);
  EXPECT_EQ(marked_pixels(), (Pixels{{10, H - 20}, {11, H - 20}, {10, H - 19}, {11, H - 19}}));
  EXPECT_EQ(rgbx(pixel32(11, H - 19)), rgbx(page_image::pack_rgbx(16, 32, 48, 0)));
}

TEST_F(RowsTest, FloatPointIsTruncatedTowardZero) {
  const auto drawn = [this](const std::function<void(const VT_Shared_Image&)>& place) {
    make_page();
    Recording_Source source(0, 0, 1, 1);
    source.pixel = [](int64_t j, int32_t y) {
      return page_image::pack_rgbx(static_cast<uint8_t>(j + 1), static_cast<uint8_t>(y + 1), 0, 255);
    };
    place(source.shared_image());
    Pixels pixels = marked_pixels();
    std::vector<uint32_t> values;
    for (const auto& [c, r] : pixels) values.push_back(pixel32(c, r));
    return std::make_pair(pixels, values);
  };
  const auto at_float = drawn([&](const VT_Shared_Image& image) {
    draw_dc_image(device(), VT_Rendition(), VT_Point{10.9f, -0.5f, 0.0f}, image);
  });
  const auto at_integer = drawn([&](const VT_Shared_Image& image) {
    draw_dci_image(device(), VT_Rendition(), VT_DCI_Point{10, 0, 0}, image);
  });
  EXPECT_EQ(at_float, at_integer);
  EXPECT_EQ(at_float.first, (Pixels{{10, H}, {11, H}})) << "the bottom row lies below the page";

  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), 3e9f, -3e9f, std::numeric_limits<float>::infinity()};
  for (float v : bad) {
    const auto nothing = drawn([&](const VT_Shared_Image& image) {
      draw_dc_image(device(), VT_Rendition(), VT_Point{v, 5.0f, 0.0f}, image);
    });
    EXPECT_TRUE(nothing.first.empty()) << v;
  }
}

}  // namespace
