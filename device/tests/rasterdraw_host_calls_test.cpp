// What the drawing actions hand to the host's routines. This program links its own recording
// versions of the host routines in place of the graphics system's, so every argument can be seen.
#include <vector>

#include "rasterdraw_test_support.h"

namespace {

struct Fill_Call {
  VT_Renderer_Data* device;
  const VT_Rendition* rendition;
  int32_t count;
  const VT_DCI_Point* points;
  int32_t fill_rule, width;
  bool wide, outline;
};
struct Strip_Call {
  VT_Renderer_Data* device;
  const VT_Rendition* rendition;
  int32_t count;
  const VT_DCI_Point* points;
};
struct Bitonal_Call {
  VT_DCI_Point start, end;
  int32_t row_bytes;
  const uint8_t* data;
  VT_Bitonal_Format format;
};
struct Image_Call {
  VT_DCI_Point point;
  VT_Image_Record* record;
};

std::vector<Fill_Call> g_fills;
std::vector<Strip_Call> g_strips;
std::vector<Bitonal_Call> g_bitonal;
std::vector<Image_Call> g_images;

}  // namespace

void VD_Fill_2DI_Polygon(VT_Renderer_Data* device, const VT_Rendition& rendition, int32_t count,
                         const VT_DCI_Point* points, int32_t fill_rule, int32_t width, bool wide, bool outline) {
  g_fills.push_back({device, &rendition, count, points, fill_rule, width, wide, outline});
}

void VD_Standard_Draw_DCI_Polytriangle(VT_Renderer_Data* device, const VT_Rendition& rendition, int32_t count,
                                       const VT_DCI_Point* points) {
  g_strips.push_back({device, &rendition, count, points});
}

void VD_Standard_Draw_DCI_Bitonal_Image(VT_Renderer_Data*, const VT_Rendition&, const VT_DCI_Point& start,
                                        const VT_DCI_Point& end, int32_t row_bytes, const uint8_t* data,
                                        VT_Bitonal_Format format) {
  g_bitonal.push_back({start, end, row_bytes, data, format});
}

void VD_Standard_Draw_DCI_Image(VT_Renderer_Data*, const VT_Rendition&, const VT_DCI_Point& point,
                                const VT_Shared_Image& image) {
  g_images.push_back({point, image.record()});
}

namespace {

using namespace rasterdraw_test;

class HostCallsTest : public Draw_Test {
 protected:
  void SetUp() override {
    Draw_Test::SetUp();
    g_fills.clear();
    g_strips.clear();
    g_bitonal.clear();
    g_images.clear();
  }
};

TEST_F(HostCallsTest, PolytriangleFillsEachTriangleOfTheStripInOrder) {
  make_page({.dpi = 720});
  VT_Rendition rendition;
  // Triangles 0 and 2 are wider than tall, triangle 1 is as wide as tall (not wide).
  const VT_DCI_Point strip[5] = {{0, 0, 0}, {10, 0, 0}, {0, 4, 0}, {0, 10, 0}, {-20, 4, 0}};
  draw_polytriangle(device(), rendition, 5, strip);
  ASSERT_EQ(g_fills.size(), 3u);
  const bool wide[3] = {true, false, true};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(g_fills[k].device, device()) << "triangle " << k;
    EXPECT_EQ(g_fills[k].rendition, &rendition) << "triangle " << k;
    EXPECT_EQ(g_fills[k].count, 3) << "triangle " << k;
    EXPECT_EQ(g_fills[k].points, strip + k) << "triangle " << k;
    EXPECT_EQ(g_fills[k].fill_rule, 1) << "triangle " << k;
    EXPECT_EQ(g_fills[k].width, 72) << "triangle " << k;
    EXPECT_EQ(g_fills[k].wide, wide[k]) << "triangle " << k;
    EXPECT_FALSE(g_fills[k].outline) << "triangle " << k;
  }
  EXPECT_TRUE(g_strips.empty());

  g_fills.clear();
  draw_polytriangle(device(), rendition, 2, strip);
  draw_polytriangle(device(), rendition, -1, strip);
  draw_polytriangle(device(), rendition, 3, nullptr);
  EXPECT_TRUE(g_fills.empty());
}

TEST_F(HostCallsTest, PenWidthIsATenthOfTheResolutionTimesTheScale) {
  struct Case {
    const char* name;
    int32_t dpi;
    float scale;
    int32_t width;
  };
  const Case cases[] = {
      {"720 dpi, scale 1", 720, 1.0f, 72},
      {"720 dpi, scale 0 counts as 1", 720, 0.0f, 72},
      {"720 dpi, negative scale counts as 1", 720, -3.0f, 72},
      {"720 dpi, scale 0.01: 0.72 is raised to 1", 720, 0.01f, 1},
      {"360 dpi, scale 2.5", 360, 2.5f, 90},
      {"360 dpi, scale 0.1: 3.6 truncated", 360, 0.1f, 3},
      {"huge scale stays within 32 bits", 720, 1e30f, 2147483647},
      {"no resolution", 0, 1.0f, 1},
  };
  const VT_DCI_Point strip[3] = {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}};
  for (const Case& c : cases) {
    make_page({.dpi = c.dpi});
    VT_Rendition rendition;
    rendition.set_scale(c.scale);
    g_fills.clear();
    draw_polytriangle(device(), rendition, 3, strip);
    ASSERT_EQ(g_fills.size(), 1u) << c.name;
    EXPECT_EQ(g_fills[0].width, c.width) << c.name;
  }
}

TEST_F(HostCallsTest, ClipRegionOrMode64LeavesThePolytriangleToTheHost) {
  const VT_DCI_Point strip[4] = {{0, 0, 0}, {10, 0, 0}, {0, 4, 0}, {4, 4, 0}};
  for (bool clip : {false, true}) {
    make_page();
    VT_Rendition rendition;
    if (clip) {
      rendition.set_clip_region(rectangle_region(0, 0, 5, 5));
    } else {
      rendition.set_mode(64);
    }
    g_strips.clear();
    g_fills.clear();
    draw_polytriangle(device(), rendition, 4, strip);
    ASSERT_EQ(g_strips.size(), 1u) << "clip " << clip;
    EXPECT_EQ(g_strips[0].device, device());
    EXPECT_EQ(g_strips[0].rendition, &rendition);
    EXPECT_EQ(g_strips[0].count, 4);
    EXPECT_EQ(g_strips[0].points, strip);
    EXPECT_TRUE(g_fills.empty()) << "clip " << clip;
  }
  // Other modes are the device's.
  make_page();
  VT_Rendition rendition;
  rendition.set_mode(65);
  g_strips.clear();
  draw_polytriangle(device(), rendition, 4, strip);
  EXPECT_TRUE(g_strips.empty());
  EXPECT_EQ(g_fills.size(), 2u);
}

TEST_F(HostCallsTest, BitonalRowsOfAnotherFormatGoToTheHostEvenOffThePage) {
  make_page({.color_system = kColorSystemBitonal, .back_color = 0xFFFFFFFFu});  // format 3
  const uint8_t data[4] = {1, 2, 3, 4};
  const VT_DCI_Point off{-50, 1000, 0};
  const VT_DCI_Point end{3, -4, 0};
  draw_bitonal_image(device(), VT_Rendition(), off, end, 2, data, VT_Bitonal_Set_Not_Black);
  ASSERT_EQ(g_bitonal.size(), 1u);
  EXPECT_EQ(g_bitonal[0].start.x, -50);
  EXPECT_EQ(g_bitonal[0].start.y, 1000);
  EXPECT_EQ(g_bitonal[0].end.y, -4);
  EXPECT_EQ(g_bitonal[0].row_bytes, 2);
  EXPECT_EQ(g_bitonal[0].data, data);
  EXPECT_EQ(g_bitonal[0].format, VT_Bitonal_Set_Not_Black);

  // The device's own format is drawn here, and off the page not at all.
  draw_bitonal_image(device(), VT_Rendition(), off, end, 2, data, VT_Bitonal_Set_Black);
  EXPECT_EQ(g_bitonal.size(), 1u);
  EXPECT_TRUE(marked_pixels().empty());
}

TEST_F(HostCallsTest, PixelImagesGoToTheHostWithThePointUnchanged) {
  make_page();
  const uint8_t pixels[8] = {};
  VT_Shared_Image image(VT_Image_Record::create_pixels(VT_Image_Kind_RGB32, 2, 1, 8, pixels));
  draw_dci_image(device(), VT_Rendition(), VT_DCI_Point{-7, 123456, 2}, image);
  draw_dc_image(device(), VT_Rendition(), VT_Point{10.9f, -0.5f, 0.0f}, image);
  VT_Shared_Image empty;
  draw_dci_image(device(), VT_Rendition(), VT_DCI_Point{1, 2, 3}, empty);
  ASSERT_EQ(g_images.size(), 3u);
  EXPECT_EQ(g_images[0].record, image.record());
  EXPECT_EQ((std::vector<int32_t>{g_images[0].point.x, g_images[0].point.y, g_images[0].point.z}),
            (std::vector<int32_t>{-7, 123456, 2}));
  EXPECT_EQ((std::vector<int32_t>{g_images[1].point.x, g_images[1].point.y, g_images[1].point.z}),
            (std::vector<int32_t>{10, 0, 0}));
  EXPECT_EQ(g_images[2].record, nullptr);

  // Images from an image source are the device's.
  Recording_Source source(0, 0, 1, 1);
  draw_dci_image(device(), VT_Rendition(), VT_DCI_Point{0, 0, 0}, source.shared_image());
  EXPECT_EQ(g_images.size(), 3u);
  EXPECT_EQ(source.requests.size(), 1u);
}

}  // namespace
