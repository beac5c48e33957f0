// plothost's decode of plotted pages: beside each page's picture a preview made in the same pass,
// the mean of each block of the picture; grey files for grey pages; and on an ARCH E page at
// 720 dpi, a preview of at most 2000 pixels a side made in the memory of a few rows.
#include <malloc.h>

#include "host/decoder/tests/picture_support.h"
#include "host/plothost/decode.h"
#include "host/plothost/sample.h"
#include "plothost_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count (its allocator replaces the one mallinfo2 reports on).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace plothost_test {
namespace {

using picture_support::Png_File;
using picture_support::read_png;

// The bytes the process's allocator has handed out and not yet had back.
std::size_t bytes_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

class DecodeTest : public Plot_Test {
 protected:
  // Plots the sample sheet of the setup into the test's output.
  void plot_sample(const Plot_Setup& setup) {
    const plothost::Plotter_Config config = make_config(setup, output());
    const plothost::Plotter plotter(*plugin_, config);
    plothost::plot(*plugin_, config, drawing(plothost::sample_drawing(plotter.page())));
  }
};

// The sample sheet on every kind of entry, the preview at the default scale and at scales that
// leave partial blocks at the edges: the picture is the page pixel for pixel (grey when the page
// is), and the preview is the plain mean of each block of the picture.
TEST_F(DecodeTest, EachPageGetsAPreviewThatIsTheMeanOfItsPicture) {
  struct Case {
    const char* entry;
    const char* size;  // a listed size, or a custom one of 30 x 24 mm
    uint32_t scale;    // 0: the default
    bool grey;
    uint32_t expected_scale;
  } const cases[] = {
      {"360 x 360 dpi, Colour (256)", "A3_Roll_Paper_Portrait", 0, false, 3},
      {"360 x 360 dpi, Colour (4)", "User-Test", 7, false, 7},
      {"720 x 720 dpi, Monochrome (256)", "User-Test", 0, true, 1},
      {"360 x 360 dpi, Monochrome (4)", "User-Test", 5, true, 5},
      {"360 x 360 dpi, Indexed Colour", "User-Test", 3, false, 3},
      {"720 x 720 dpi, Indexed Monochrome", "User-Test", 9, true, 9},
      {"360 x 360 dpi, Bitonal", "User-Test", 4, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Plot_Setup setup;
    setup.entry = c.entry;
    setup.size = c.size;
    if (setup.size != "User-Test") setup.width_mm = 0;
    setup.background = 0xFFFFFF;
    plot_sample(setup);
    const Decoded decoded = decode_file(output());
    const printer_stream::Page& page = decoded.stream.jobs.at(0).pages.at(0);

    plothost::Decode_Options options;
    options.preview_scale = c.scale;
    const plothost::Decode_Result result = plothost::decode_printer_data(output(), folder_.path() / "decoded", options);
    ASSERT_EQ(result.pictures.size(), 1u);
    const plothost::Page_Pictures& made = result.pictures[0];
    EXPECT_EQ(made.picture, folder_.path() / "decoded" / "plot-job1-page1.png");
    EXPECT_EQ(made.preview, folder_.path() / "decoded" / "plot-job1-page1-preview.png");
    EXPECT_EQ(made.scale, c.expected_scale);
    EXPECT_EQ(made.grey, c.grey);

    Png_File picture, preview;
    ASSERT_TRUE(read_png(made.picture, picture));
    ASSERT_TRUE(read_png(made.preview, preview));
    EXPECT_EQ(picture.colour, !c.grey);
    EXPECT_EQ(preview.colour, !c.grey);
    ASSERT_EQ(picture.width, page.width);
    ASSERT_EQ(picture.height, page.height);
    // The picture is the page as the printer received it.
    const uint32_t channels = c.grey ? 1 : 3;
    std::size_t differences = 0;
    printer_stream::decode_page(decoded.bytes, page, [&](uint32_t y, const uint8_t* rgb) {
      for (uint32_t x = 0; x < page.width; ++x) {
        for (uint32_t k = 0; k < channels; ++k) {
          differences += picture.pixels[(std::size_t{y} * page.width + x) * channels + k] != rgb[3 * x + k];
        }
        if (c.grey) differences += rgb[3 * x] != rgb[3 * x + 1] || rgb[3 * x] != rgb[3 * x + 2];
      }
    });
    EXPECT_EQ(differences, 0u);

    EXPECT_EQ(preview.width, (page.width + made.scale - 1) / made.scale);
    EXPECT_EQ(preview.height, (page.height + made.scale - 1) / made.scale);
    EXPECT_EQ(made.preview_width, preview.width);
    EXPECT_EQ(made.preview_height, preview.height);
    EXPECT_TRUE(preview.pixels ==
                picture_support::shrunk_whole(picture.pixels, picture.width, picture.height, channels, made.scale))
        << "the preview is the mean of each block of the picture";
    fs::remove_all(folder_.path() / "decoded");
  }
}

// The largest sheet at the finest resolution, monochrome: the preview keeps within 2000 pixels a
// side, both files are grey, and the picture and the preview are made while the rows pass, in the
// memory of the printer data (read whole) with its index of bands, and a few rows of the page
// besides: nothing grows with the rows done, and no page or preview is held whole.
TEST_F(DecodeTest, AnArchEPageAt720DpiIsDecodedInTheMemoryOfAFewRows) {
  Plot_Setup setup;
  setup.size = "ARCH_E_Roll_Paper_Portrait";
  setup.width_mm = 0;
  setup.entry = "720 x 720 dpi, Monochrome (256)";
  // Ink on every row, little of it: three lines from corner to corner and across.
  const std::string text =
      "zerna-drawing 1\nunits mm\npage\ncolor 0xC81E1E\npolytriangle 10 10 10.5 10 900 1200 900.5 1200\n"
      "color 0x1E64C8\npolytriangle 900 10 900.5 10 10 1200 10.5 1200\npolytriangle 450 10 450.5 10 450 1200 450.5 "
      "1200\n";
  plothost::plot(*plugin_, make_config(setup, output()), drawing(text));
  const std::size_t stream_bytes = fs::file_size(output());

  const std::size_t before = bytes_in_use();
  std::size_t at_first_row = 0, peak = before;
  uint32_t last_done = 0, rows = 0;
  bool in_order = true;
  plothost::Decode_Options options;
  options.progress = [&](int page, int pages, uint32_t done, uint32_t total) {
    const std::size_t now = bytes_in_use();
    if (done == 1) at_first_row = now;
    peak = std::max(peak, now);
    in_order = in_order && page == 1 && pages == 1 && done == last_done + 1;
    last_done = done;
    rows = total;
  };
  const plothost::Decode_Result result = plothost::decode_printer_data(output(), folder_.path(), options);
  ASSERT_EQ(result.pictures.size(), 1u);
  const plothost::Page_Pictures& made = result.pictures[0];
  EXPECT_EQ(made.width, 25752u);
  EXPECT_EQ(made.height, 34392u);
  EXPECT_EQ(made.scale, 18u);
  EXPECT_EQ(made.preview_width, 1431u);
  EXPECT_EQ(made.preview_height, 1911u);
  EXPECT_TRUE(made.grey);
  EXPECT_TRUE(in_order) << "the progress counts every row of the page once";
  EXPECT_EQ(last_done, rows);
  EXPECT_EQ(rows, 34392u);

  Png_File preview;
  ASSERT_TRUE(read_png(made.preview, preview));
  EXPECT_EQ(preview.width, 1431u);
  EXPECT_EQ(preview.height, 1911u);
  EXPECT_FALSE(preview.colour);

  const std::size_t row = made.width;  // a grey row
  const std::size_t growth_allowed = 8 * row + (std::size_t{1} << 20);
  const std::size_t preview_whole = std::size_t{made.preview_width} * made.preview_height;
  EXPECT_GT(preview_whole, growth_allowed) << "the bound tells a preview held whole from one made row by row";
  EXPECT_LE(peak - at_first_row, growth_allowed) << "memory taken while the rows pass";
  EXPECT_LE(peak - before, 2 * stream_bytes + growth_allowed)
      << "the stream is " << stream_bytes << " bytes, a row " << row << " bytes";
}

}  // namespace
}  // namespace plothost_test
