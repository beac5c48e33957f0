// End to end through plothost's library: the built plug-in, the plotter configuration applied to
// its definition, the raster device driven page by page, the output module stand-in's printer
// data decoded back. For both models, every media source, custom and listed sizes, 360 and 720
// dpi, colour, monochrome, indexed and bitonal entries, one and three copies, the decoded page
// must equal an independent rendering of the same drawing calls, and the record values the
// configuration implies.
#include <cmath>
#include <cstdio>

#include <png.h>

#include "plothost_test_support.h"

namespace plothost_test {
namespace {

// Builds a drawing (pixel units) and its reference rendering side by side.
class Scene {
 public:
  explicit Scene(Reference_Page& ref) : ref_(ref) { text_ = "zerna-drawing 1\n# test sheet\nunits px\npage\n"; }

  void line(const std::string& text) { text_ += text + "\n"; }
  void clear() {
    line("clear");
    ref_.clear();
  }
  void color(uint32_t c) {
    char t[32];
    std::snprintf(t, sizeof t, "color 0x%06X", c);
    line(t);
    ref_.set_color(c);
  }
  void index(int i) {
    line("index " + std::to_string(i));
    ref_.set_index(i);
  }
  void dot(int x, int y, std::optional<uint32_t> own = std::nullopt) {
    char t[64];
    if (own) {
      std::snprintf(t, sizeof t, "dot %d %d 0x%06X", x, y, *own);
    } else {
      std::snprintf(t, sizeof t, "dot %d %d", x, y);
    }
    line(t);
    ref_.dot(x, y, own);
  }
  // A rectangle as a strip of two triangles.
  void rectangle(int x0, int y0, int x1, int y1) {
    char t[96];
    std::snprintf(t, sizeof t, "polytriangle %d %d %d %d %d %d %d %d", x0, y0, x1, y0, x0, y1, x1, y1);
    line(t);
    ref_.rectangle(x0, y0, x1, y1);
  }
  void polygon(const std::vector<std::array<int, 2>>& points) {
    std::string t = "polygon";
    for (const auto& p : points) t += " " + std::to_string(p[0]) + " " + std::to_string(p[1]);
    line(t);
    ref_.rectilinear_fill(points);
  }
  void clip(const std::vector<std::array<int, 4>>& rects) {
    std::string t = "clip";
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const auto& r = rects[i];
      if (i > 0) t += " /";
      t += " " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " +
           std::to_string(r[1]) + " " + std::to_string(r[2]) + " " + std::to_string(r[3]) + " " +
           std::to_string(r[0]) + " " + std::to_string(r[3]);
    }
    line(t);
    ref_.set_clip(rects);
  }
  void clip_none() {
    line("clip none");
    ref_.clear_clip();
  }
  void pattern(const std::string& name, int x, int y, int w, int h, bool transparent) {
    line("image " + std::to_string(x) + " " + std::to_string(y) + " pattern " + name + " " + std::to_string(w) + " " +
         std::to_string(h) + (transparent ? " transparent" : ""));
    const auto image = plothost::make_pattern_image(name, w, h);
    ref_.pattern_image(*image, x, y, transparent);
  }
  void rgb_rows(int x0, int y_top, int width, const std::vector<uint32_t>& colors) {
    const int height = static_cast<int>(colors.size()) / width;
    std::string t = "rows32 " + std::to_string(x0) + " " + std::to_string(y_top) + " " +
        std::to_string(x0 + width - 1) + " " + std::to_string(y_top - height + 1) + " 0";
    for (const uint32_t c : colors) t += " " + hex({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF, 0xFF});
    line(t);
    ref_.rgb_rows(x0, y_top, width, colors);
  }
  void rgb_image(int x0, int y_top, int width, const std::vector<uint32_t>& colors) {
    const int height = static_cast<int>(colors.size()) / width;
    std::string t = "image " + std::to_string(x0) + " " + std::to_string(y_top) + " rgb " + std::to_string(width) +
        " " + std::to_string(height);
    for (const uint32_t c : colors) t += " " + hex({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF, 0xFF});
    line(t);
    ref_.rgb_rows(x0, y_top, width, colors);
  }
  void index_rows(int x0, int y_top, int width, const std::vector<uint8_t>& indexes) {
    const int height = static_cast<int>(indexes.size()) / width;
    std::string t = "rows8 " + std::to_string(x0) + " " + std::to_string(y_top) + " " + std::to_string(x0 + width - 1) +
                    " " + std::to_string(y_top - height + 1) + " " + std::to_string(width) + " ";
    for (const uint8_t i : indexes) t += hex({i});
    line(t);
    ref_.index_rows(x0, y_top, width, indexes);
  }
  void bitonal_rows(int x0, int y_top, const std::vector<std::vector<bool>>& bits, int format) {
    const int width = static_cast<int>(bits[0].size());
    const int row_bytes = (width + 7) / 8;
    std::string t = "bitonal " + std::to_string(x0) + " " + std::to_string(y_top) + " " +
        std::to_string(x0 + width - 1) + " " + std::to_string(y_top - static_cast<int>(bits.size()) + 1) + " " +
        std::to_string(row_bytes) + " " + std::to_string(format) + " ";
    for (const auto& row : bits) {
      for (int b = 0; b < row_bytes; ++b) {
        uint32_t byte = 0;
        for (int k = 0; k < 8 && b * 8 + k < width; ++k) {
          if (row[static_cast<std::size_t>(b * 8 + k)]) byte |= 0x80u >> k;
        }
        t += hex({byte});
      }
    }
    line(t);
    ref_.bitonal_rows(x0, y_top, bits, format);
  }
  const std::string& text() const { return text_; }

 private:
  static std::string hex(std::initializer_list<uint32_t> bytes) {
    std::string s;
    for (const uint32_t b : bytes) {
      char t[4];
      std::snprintf(t, sizeof t, "%02X", b & 0xFF);
      s += t;
    }
    return s;
  }
  Reference_Page& ref_;
  std::string text_;
};

// The test sheet: every kind of call the host makes, kept inside 300 x 300 pixels from the
// bottom left corner so that it fits the smallest page of the table.
void draw_test_sheet(Scene& s, int color_system) {
  s.clear();
  s.color(0xC81E1E);
  s.rectangle(20, 250, 70, 290);
  s.color(0x33CC66);
  s.polygon({{90, 230}, {150, 230}, {150, 250}, {120, 250}, {120, 290}, {90, 290}});
  s.dot(170, 280, 0x0000FF);
  s.dot(180, 280);
  s.index(40);
  s.dot(190, 280);
  s.color(0x3333CC);
  s.clip({{160, 150, 220, 210}, {180, 170, 200, 190}});
  s.rectangle(150, 140, 240, 230);
  s.clip_none();
  s.pattern("rings", 20, 200, 64, 64, true);
  s.pattern("checker", 100, 200, 48, 32, true);
  s.pattern("gradient", 20, 120, 40, 30, false);
  s.clip({{100, 60, 140, 100}});
  s.pattern("checker", 90, 110, 64, 64, false);
  s.clip_none();
  if (color_system == 1) {
    std::vector<uint32_t> colors;
    for (int i = 0; i < 80; ++i)
      colors.push_back(i % 7 == 0 ? 0x000000u : i % 5 == 0 ? 0xFFFFFFu : 0x102030u * static_cast<uint32_t>(i % 9));
    s.rgb_rows(250, 120, 10, colors);
    s.rgb_image(270, 120, 4, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x808080, 0x123456, 0xABCDEF});
  } else if (color_system == 0) {
    std::vector<uint8_t> indexes;
    for (int i = 0; i < 80; ++i) indexes.push_back(static_cast<uint8_t>(i * 37 % 256));
    s.index_rows(250, 120, 10, indexes);
  } else {
    std::vector<std::vector<bool>> bits(6, std::vector<bool>(13));
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 13; ++j) bits[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = (i + j) % 3 == 0;
    }
    s.bitonal_rows(250, 120, bits, 3);
    s.bitonal_rows(270, 120, bits, 1);
  }
}

// R(e) of the device's page size: half away from zero for positive values, toward zero for
// negative halves, in single precision.
int round_extent(float e) { return static_cast<int>(e >= 0.0f ? e + 0.5f : e - 0.499999f); }

// The printed size of a page in pixels, from its printable area in millimetres as the device
// rounds it.
struct Printed_Size {
  int width = 0;
  int height = 0;
};

Printed_Size printed_size(const plothost::Page_Setup& page) {
  const int x0 = round_extent(page.bounds.x_min / 25.4f * page.dpi_x);
  const int x1 = round_extent(page.bounds.x_max / 25.4f * page.dpi_x);
  const int y0 = round_extent(page.bounds.y_min / 25.4f * page.dpi_y);
  const int y1 = round_extent(page.bounds.y_max / 25.4f * page.dpi_y);
  return {x1 - x0, y1 - y0};
}

struct Nominal {
  const char* size;
  int code, width, height, printable_width, printable_height;  // 1/360 inch
};
// The listed sizes the table uses, from the printer's size list.
constexpr Nominal kNominal[] = {
    {"A4_Roll_Paper_Portrait", 9, 2976, 4209, 2892, 4125},
    {"A4_Manual_Feed", 9, 2976, 4209, 2892, 3969},
    {"A4_Save_Roll_Paper", 9, 2976, 4209, 2892, 4209},
    {"ANSI_B_Roll_Borderless_Landscape", 256, 6120, 3988, 6204, 3988},
};

struct Plot_Case {
  const char* name;
  Plot_Setup setup;
};

void PrintTo(const Plot_Case& c, std::ostream* os) { *os << c.name; }

Plot_Setup user(int model, const char* source, const char* entry, int copies = 1, const char* port = "FILE:") {
  Plot_Setup s;
  s.model = model;
  s.source = source;
  s.size = "User-Test";
  s.width_mm = 40;
  s.height_mm = 40;
  s.entry = entry;
  s.copies = copies;
  s.port = port;
  return s;
}
Plot_Setup listed(int model, const char* source, const char* size, const char* entry) {
  Plot_Setup s = user(model, source, entry);
  s.size = size;
  s.width_mm = 0;
  return s;
}
Plot_Setup with_background(Plot_Setup s, uint32_t background) {
  s.background = background;
  return s;
}
Plot_Setup with(Plot_Setup s, const char* key, const char* value) {
  s.custom[key] = value;
  return s;
}

const Plot_Case kCases[] = {
    {"M44_RollUser_360_Colour", user(44, "P0", "360 x 360 dpi, Colour (256)")},
    {"M44_RollUser_720_Colour_ThreeCopiesToPrinter", user(44, "P0", "720 x 720 dpi, Colour (256)", 3, "USB001:")},
    {"M44_RollUser_720_ThreeCopiesToFile", user(44, "P0", "720 x 720 dpi, Colour (4)", 3, "FILE:")},
    {"M24_SaveRollUser_360_Mono", user(24, "P1", "360 x 360 dpi, Monochrome (256)")},
    {"M24_BorderlessUser_720_Colour",
     with(user(24, "P2", "720 x 720 dpi, Colour (256)"), "InkDensity_720", "7")},
    {"M44_ManualUser_360_IndexedColour", user(44, "P3", "360 x 360 dpi, Indexed Colour")},
    {"M44_SaveRollUser_720_IndexedMono", user(44, "P1", "720 x 720 dpi, Indexed Monochrome")},
    {"M24_RollUser_360_Bitonal", user(24, "P0", "360 x 360 dpi, Bitonal")},
    {"M24_ManualUser_720_BitonalWhite_ThreeCopies",
     with_background(user(24, "P3", "720 x 720 dpi, Bitonal", 3, "USB001:"), 0xFFFFFF)},
    {"M44_BorderlessUser_360_IndexedWhite", with_background(user(44, "P2", "360 x 360 dpi, Indexed Colour"), 0xFFFFFF)},
    {"M24_RollUser_720_Mono4", with(user(24, "P0", "720 x 720 dpi, Monochrome (4)"), "GammaMode_720", "0")},
    {"M44_RollA4_360_Colour", listed(44, "P0", "A4_Roll_Paper_Portrait", "360 x 360 dpi, Colour (256)")},
    {"M24_ManualA4_360_Mono", listed(24, "P3", "A4_Manual_Feed", "360 x 360 dpi, Monochrome (256)")},
    {"M44_SaveRollA4_720_IndexedColour", listed(44, "P1", "A4_Save_Roll_Paper", "720 x 720 dpi, Indexed Colour")},
    {"M44_BorderlessAnsiB_360_Bitonal", listed(44, "P2", "ANSI_B_Roll_Borderless_Landscape", "360 x 360 dpi, Bitonal")},
};

class PlotEndToEndTest : public Plot_Test, public ::testing::WithParamInterface<Plot_Case> {};

TEST_P(PlotEndToEndTest, DecodedPagesAndRecordsAreWhatTheConfigurationImplies) {
  const Plot_Setup& s = GetParam().setup;
  const plothost::Plotter_Config config = make_config(s, output());
  const plothost::Plotter plotter(*plugin_, config);
  const plothost::Page_Setup page = plotter.page();
  const int dpi = static_cast<int>(page.dpi_x);
  const int source = s.source[1] - '0';
  const bool borderless = source == 2;
  const bool colour = page.color_count == 4 || page.color_count == 256;

  const Printed_Size size = printed_size(page);
  Reference_Page ref(size.width, size.height - (borderless ? 1 : 0), borderless, dpi, page.color_system, !colour,
                     s.background.value_or(0));
  Scene scene(ref);
  draw_test_sheet(scene, page.color_system);
  scene.line("page");
  scene.line("dot 5 5 0x000001");  // a second page with almost nothing on it
  // A borderless page sends one row less, and every page of the plot alike: the second page is as
  // tall as the first.
  Reference_Page second(size.width, size.height - (borderless ? 1 : 0), borderless, dpi, page.color_system, !colour,
                        s.background.value_or(0));
  second.dot(5, 5, 0x000001);

  const plothost::Plot_Summary summary = plothost::plot(*plugin_, config, drawing(scene.text()));
  EXPECT_EQ(summary.pages, 2);
  const Decoded d = decode_file(output());
  const int jobs_per_page = s.port == "FILE:" ? 1 : s.copies;
  ASSERT_EQ(static_cast<int>(d.stream.jobs.size()), 2 * jobs_per_page) << "one job per page and copy";
  EXPECT_EQ(summary.jobs, 2 * jobs_per_page);
  EXPECT_EQ(summary.bytes, static_cast<int64_t>(d.bytes.size()));

  for (int j = 0; j < 2 * jobs_per_page; ++j) {
    SCOPED_TRACE("job " + std::to_string(j + 1));
    const auto& job = d.stream.jobs[static_cast<std::size_t>(j)];
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_TRUE(page_matches(d, job.pages[0], j < jobs_per_page ? ref : second));

    auto integer = [&](const std::string& name) -> int64_t {
      const auto* e = d.entry(static_cast<std::size_t>(j), name);
      EXPECT_NE(e, nullptr) << name;
      return e ? e->integer : INT64_MIN;
    };
    auto text = [&](const std::string& name) -> std::string {
      const auto* e = d.entry(static_cast<std::size_t>(j), name);
      EXPECT_NE(e, nullptr) << name;
      return e ? e->text : std::string();
    };
    const int unit = dpi == 360 ? 1 : 2;
    EXPECT_EQ(integer("info.mode_c4"), dpi);
    EXPECT_EQ(integer("info.color_flag"), colour ? 1 : 0);
    EXPECT_EQ(integer("info.source_code"), (std::array<int, 4>{530, 256, 531, 4}[static_cast<std::size_t>(source)]));
    EXPECT_EQ(integer("info.feed_margin"), source == 0 || source == 3 ? 42 * unit : 0);
    EXPECT_EQ(integer("info.borderless_margin"), borderless ? 42 * unit : 0);
    EXPECT_EQ(integer("info.borderless_record"), borderless ? 1 : 0);
    EXPECT_EQ(
        integer("info.feed_flags"),
        (std::array<int64_t, 4>{0x80000000, 0x80000801, 0x80000411, 0x80000010}[static_cast<std::size_t>(source)]));
    if (s.width_mm > 0) {
      // A size of the user's own: the printable area in millimetres (as the device reads it) gives
      // the printable size, the source's margins the paper size.
      const float width_mm = page.bounds.x_max - page.bounds.x_min + 1;
      const float height_mm = page.bounds.y_max - page.bounds.y_min + 1;
      const auto pw = static_cast<int64_t>(static_cast<double>(width_mm) / 25.4 * dpi);
      const auto ph = static_cast<int64_t>(static_cast<double>(height_mm) / 25.4 * dpi);
      const int m = 84 * unit;
      EXPECT_EQ(integer("info.paper_code"), 256);
      EXPECT_EQ(integer("info.printable_width"), pw);
      EXPECT_EQ(integer("info.printable_height"), ph);
      EXPECT_EQ(integer("info.paper_width"), borderless ? pw - m : pw + m);
      EXPECT_EQ(integer("info.paper_height"), source == 0 ? ph + m : source == 3 ? ph + 240 * unit : ph);
    } else {
      const Nominal* n = nullptr;
      for (const Nominal& candidate : kNominal) {
        if (s.size == candidate.size) n = &candidate;
      }
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(integer("info.paper_code"), n->code);
      EXPECT_EQ(integer("info.paper_width"), n->width * unit);
      EXPECT_EQ(integer("info.paper_height"), n->height * unit);
      EXPECT_EQ(integer("info.printable_width"), n->printable_width * unit);
      EXPECT_EQ(integer("info.printable_height"), n->printable_height * unit);
    }
    const std::string per_dpi = dpi == 360 ? "_360" : "_720";
    const int gamma_mode = s.custom.count("GammaMode" + per_dpi) ? std::stoi(s.custom.at("GammaMode" + per_dpi)) : 1;
    EXPECT_EQ(integer("page1.gamma"), gamma_mode == 0 ? 180 : 220);
    const int ink = s.custom.count("InkDensity" + per_dpi) ? std::stoi(s.custom.at("InkDensity" + per_dpi)) : 0;
    EXPECT_EQ(integer("adjustment.ink_density"), static_cast<int64_t>((ink / 100.0 + 1) * 1024));
    EXPECT_EQ(text("header.document_name"), "sheet.dwg");
    EXPECT_EQ(text("header.driver_name"), "ZERNA VDI 1.00");
    EXPECT_EQ(text("header.user_name"), "plothost");
    EXPECT_EQ(text("header.computer_name"), "ZERNA-TEST");
  }
  // Further copies are the first copy's data, byte for byte.
  const auto jobs = job_bytes(d.bytes);
  ASSERT_EQ(static_cast<int>(jobs.size()), 2 * jobs_per_page);
  for (int j = 1; j < jobs_per_page; ++j) {
    EXPECT_TRUE(jobs[static_cast<std::size_t>(j)] == jobs[0]) << "copy " << j + 1 << " of page 1";
    EXPECT_TRUE(jobs[static_cast<std::size_t>(jobs_per_page + j)] == jobs[static_cast<std::size_t>(jobs_per_page)])
        << "copy " << j + 1 << " of page 2";
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, PlotEndToEndTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Plot_Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plothost_test

namespace plothost_test {
namespace {

class PlotDrawingTest : public Plot_Test {
 protected:
  // A 40 x 40 mm sheet of the 44-inch model on roll paper at 360 dpi, colour.
  plothost::Plotter_Config rgb_config() { return make_config(user(44, "P0", "360 x 360 dpi, Colour (256)"), output()); }
  // The blank page of that sheet as the device prints it.
  static Reference_Page rgb_reference(const plothost::Page_Setup& page) {
    const Printed_Size size = printed_size(page);
    return Reference_Page(size.width, size.height, false, 360, 1, false, 0);
  }
};

// An image of the test's own pixels.
class Test_Image final : public plothost::Host_Image {
 public:
  Test_Image(int w, int h, std::vector<uint8_t> rgba) : Host_Image(w, h), rgba_(std::move(rgba)) {}
  void row(int32_t y, uint8_t* out) const override {
    std::copy_n(rgba_.begin() + static_cast<std::ptrdiff_t>(y) * width() * 4, width() * 4, out);
  }

 private:
  std::vector<uint8_t> rgba_;
};

TEST_F(PlotDrawingTest, MillimetresAreMeasuredOnTheSheetFromItsBottomLeftCorner) {
  const plothost::Plotter_Config config = rgb_config();
  const plothost::Plotter plotter(*plugin_, config);
  const plothost::Page_Setup page = plotter.page();
  Reference_Page ref = rgb_reference(page);
  const int H = ref.window_height();
  // x: from the printable area's left edge; y: H minus the distance below the printable top.
  auto px = [&](double mm) { return static_cast<int>(std::lround((mm - page.bounds.x_min) * 360 / 25.4)); };
  auto py = [&](double mm) {
    return H - static_cast<int>(std::lround((page.sheet_height_mm - mm - page.bounds.y_min) * 360 / 25.4));
  };
  ref.set_color(0xFF0000);
  ref.rectangle(px(10), py(30), px(20), py(35));
  const auto checker = plothost::make_pattern_image("checker", 32, 32);
  const double fx = (25.3 - page.bounds.x_min) * 360 / 25.4;
  const double fy = H - (page.sheet_height_mm - 20.7 - page.bounds.y_min) * 360 / 25.4;
  ref.pattern_image(*checker, static_cast<int>(fx), static_cast<int>(fy), true);

  plothost::plot(*plugin_, config,
                 drawing("zerna-drawing 1\nunits mm\npage\ncolor 0xFF0000\npolytriangle 10 30 20 30 10 35 20 35\n"
                         "image 25.3 20.7 pattern checker 32 32 transparent\n"));
  const Decoded d = decode_file(output());
  ASSERT_EQ(d.stream.jobs.size(), 1u);
  EXPECT_TRUE(page_matches(d, d.stream.jobs[0].pages[0], ref));
}

TEST_F(PlotDrawingTest, PngImageComesThroughItsImageSourceWithItsTransparentPixels) {
  // 20 x 10 pixels: colour stripes, transparent where x + y is a multiple of 4.
  constexpr int w = 20, h = 10;
  std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[static_cast<std::size_t>(y * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 12), p[1] = static_cast<uint8_t>(y * 25), p[2] = 200;
      p[3] = (x + y) % 4 == 0 ? 0 : 255;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, (folder_.path() / "pic.png").c_str(), 0, rgba.data(), 0, nullptr));

  const plothost::Plotter_Config config = rgb_config();
  const plothost::Plotter plotter(*plugin_, config);
  const plothost::Page_Setup page = plotter.page();
  Reference_Page ref = rgb_reference(page);
  const Test_Image expected(w, h, rgba);
  ref.pattern_image(expected, 50, 100, true);
  ref.pattern_image(expected, 50, 150, false);

  plothost::plot(
      *plugin_, config,
      drawing("zerna-drawing 1\npage\nimage 50 100 png \"pic.png\" transparent\nimage 50 150 png pic.png\n"));
  const Decoded d = decode_file(output());
  EXPECT_TRUE(page_matches(d, d.stream.jobs[0].pages[0], ref));
}

// A plot cancelled part-way is no plot: the output keeps what it held.
TEST_F(PlotDrawingTest, CancelledPlotLeavesThePreviousOutput) {
  const plothost::Plotter_Config config = rgb_config();
  write_text(output(), "previous");
  plothost::Plot_Options options;
  options.cancel_before = [](int page) { return page == 2; };
  EXPECT_THROW(plothost::plot(*plugin_, config,
                              drawing("zerna-drawing 1\npage\ndot 5 5 0xFF0000\npage\ndot 6 6\npage\n"), options),
               plothost::Host_Error);
  const std::vector<uint8_t> kept = read_bytes(output());
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");
  EXPECT_TRUE(temporary_files_of(output()).empty());
}

// A generated image makes only the pixels the page can show: images that overrun every edge of the
// page or lie wholly beyond it, opaque and transparent, with and without a clip region, in each
// colour system, give the printer data of the plot that makes every pixel.
TEST_F(PlotDrawingTest, GeneratedImagesBeyondThePageGiveThePrinterDataOfEveryPixelMade) {
  const std::string sheet =
      "zerna-drawing 1\nunits mm\npage\n"
      "image -5 45 pattern rings 1300 1300 transparent\n"
      "image 30 12 pattern gradient 400 500\n"
      "image -800 20 pattern checker 3000 200 transparent\n"
      "image 10 900 pattern gradient 200 200\n"
      "clip 5 5 35 5 35 35 5 35\n"
      "image -20 60 pattern checker 1500 1500\n"
      "image 20 20 pattern rings 900 900 transparent\n";
  const char* const entries[] = {"720 x 720 dpi, Colour (256)", "360 x 360 dpi, Indexed Colour",
                                 "360 x 360 dpi, Bitonal", "720 x 720 dpi, Indexed Monochrome"};
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    const plothost::Plotter_Config config = make_config(user(44, "P0", entry), output());
    plothost::Plot_Options every_pixel;
    every_pixel.every_image_pixel = true;
    plothost::plot(*plugin_, config, drawing(sheet), every_pixel);
    const std::vector<uint8_t> plain = read_bytes(output());
    plothost::plot(*plugin_, config, drawing(sheet));
    const std::vector<uint8_t> bounded = read_bytes(output());
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(bounded == plain) << "the printer data differ";
  }
}

// A page on which nothing was drawn sends nothing to the printer (the device drops the module's
// data while no drawing action has named it), and the summary counts nothing rather than data that
// does not decode.
TEST_F(PlotDrawingTest, EmptyPageSendsNothing) {
  const plothost::Plotter_Config config = rgb_config();
  auto summary = plothost::plot(*plugin_, config, drawing("zerna-drawing 1\npage\n"));
  EXPECT_EQ(summary.pages, 1);
  EXPECT_EQ(summary.jobs, 0);
  EXPECT_EQ(summary.bands, 0) << "nothing written is no undecodable data";
  EXPECT_EQ(summary.bytes, 0);

  summary = plothost::plot(*plugin_, config, drawing("zerna-drawing 1\npage\ndot 5 5\npage\npage\ndot 6 6\n"));
  EXPECT_EQ(summary.pages, 3);
  EXPECT_EQ(summary.jobs, 2) << "the empty page between two drawn ones sends no job";
  EXPECT_GT(summary.bands, 0);
}

// plot warns of colour conversion that is on but reaches nothing in the drawing exactly when the
// conversion leaves the printer data as it is without it: on an RGB page it reaches images and
// rows32, not fills nor clipped images; on an indexed page it reaches images and rows8, and a
// fill only when its replacement is not in the palette (the compare colour's entry is reprinted);
// on a bitonal page nothing.
TEST_F(PlotDrawingTest, ColourConversionIsWarnedOfExactlyWhenItChangesNothing) {
  std::string red_image = "image 4 14 rgb 8 8 ";
  for (int i = 0; i < 64; ++i) red_image += "0000FF00";
  const std::string fill = "color 0xFF0000\npolygon 5 5 12 5 12 12 5 12\n";
  std::string red_rows32 = "rows32 20 20 23 23 0 ";
  for (int i = 0; i < 16; ++i) red_rows32 += "0000FF00";
  const std::map<std::string, std::string> red_to_blue = {{"RASTER_ConvertColor1", "true"},
                                                          {"RASTER_RGB_Compare1_IndexColor", "0x0000FF"},
                                                          {"RASTER_RGB_Swap1_IndexColor", "0xFF0000"}};
  std::map<std::string, std::string> red_to_other_blue = red_to_blue;
  red_to_other_blue["RASTER_RGB_Swap1_IndexColor"] = "0xF00000";
  const std::map<std::string, std::string> to_black = {{"RASTER_Draw2Black", "true"}};
  struct Case {
    const char* name;
    const char* entry;
    std::map<std::string, std::string> custom;
    std::string calls;  // in millimetres, rows in pixels
    bool warned;
  } const cases[] = {
      {"RGB: a fill", "360 x 360 dpi, Colour (256)", red_to_blue, fill, true},
      {"RGB: an image", "360 x 360 dpi, Colour (256)", red_to_blue, fill + red_image, false},
      {"RGB: an image under a clip region", "360 x 360 dpi, Colour (256)", red_to_blue,
       fill + "clip 0 0 30 0 30 30 0 30\n" + red_image, true},
      {"RGB: rows32", "360 x 360 dpi, Colour (256)", red_to_blue, "units px\n" + red_rows32, false},
      {"RGB: all to black, an image", "720 x 720 dpi, Monochrome (4)", to_black, fill + red_image, false},
      {"indexed: a fill, blue in the palette", "360 x 360 dpi, Indexed Colour", red_to_blue, fill, true},
      {"indexed: a fill, another blue", "360 x 360 dpi, Indexed Colour", red_to_other_blue, fill, false},
      {"indexed: an image", "360 x 360 dpi, Indexed Colour", red_to_blue, fill + red_image, false},
      {"indexed: all to black, a fill", "360 x 360 dpi, Indexed Colour", to_black, fill, true},
      {"indexed monochrome: a fill, blue is no grey", "360 x 360 dpi, Indexed Monochrome", red_to_blue, fill, false},
      {"bitonal: an image", "360 x 360 dpi, Bitonal", red_to_blue, fill + red_image, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plot_Setup setup = user(44, "P0", c.entry);
    setup.background = 0xFFFFFF;
    setup.custom = c.custom;
    setup.custom["RASTER_ChangeColor"] = "false";
    const plothost::Drawing sheet = drawing("zerna-drawing 1\nunits mm\npage\n" + c.calls);
    plothost::plot(*plugin_, make_config(setup, output("off.prn")), sheet);
    setup.custom["RASTER_ChangeColor"] = "true";
    std::vector<std::string> warnings;
    plothost::Plot_Options options;
    options.warning = [&](const std::string& warning) { warnings.push_back(warning); };
    plothost::plot(*plugin_, make_config(setup, output("on.prn")), sheet, options);
    const bool unchanged = read_bytes(output("on.prn")) == read_bytes(output("off.prn"));
    EXPECT_EQ(unchanged, c.warned) << "the conversion changes the printer data exactly when it is not warned of";
    ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(warnings[0].rfind("colour conversion is on (custom RASTER_ChangeColor), but ", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace plothost_test
