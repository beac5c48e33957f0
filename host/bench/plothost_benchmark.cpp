// Whole plots through plothost's library on ARCH E sheets (36 x 48 inches) of the 44-inch model:
// CAD sheets of lines in 8 colours, filled polygons, hatching through clip regions and one RGB
// image, three pages per plot, at 720 and at 360 dpi. "ArchE" is the lighter sheet (10,000 lines,
// 20 hatched areas), "ArchEHeavy" the sheet of the performance targets (12,000 lines, 24 hatched
// areas, larger polygons and image). Each run reports the first page, the further pages, the
// process's peak memory and the page image's peak (docs/performance.md).
//
//   build/<x>/bin/plothost_benchmark --benchmark_filter='ArchE/720'   (one sheet and resolution per
//   build/<x>/bin/plothost_benchmark --benchmark_filter=ArchEHeavy/360  process: its first page is cold)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>

#include <hcreg/hcreg.h>
#include <win/msgbox.h>

#include "host/plothost/drawing.h"
#include "host/plothost/plot.h"
#include "host/plothost/plotter_config.h"
#include "host/plothost/plugin.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSheetWidth = 914.4;   // ARCH E portrait, mm
constexpr double kSheetHeight = 1219.2;
constexpr uint32_t kColours[8] = {0xD01C1C, 0x1C8C2A, 0x1C3CC8, 0xE0A000, 0x8C14A0, 0x009AAA, 0x6A3A10, 0x141414};

// A small deterministic generator, so every run draws the same sheet.
class Random {
 public:
  double uniform(double lo, double hi) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  uint64_t state_ = 0x5EED;
};

void line(std::string& out, double x0, double y0, double x1, double y1, double width) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  const double nx = -(y1 - y0) / length * width / 2, ny = (x1 - x0) / length * width / 2;
  char text[160];
  std::snprintf(text, sizeof text, "polytriangle %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", x0 + nx, y0 + ny, x0 - nx,
                y0 - ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny);
  out += text;
}

void colour(std::string& out, uint32_t c) {
  char text[32];
  std::snprintf(text, sizeof text, "color 0x%06X\n", c);
  out += text;
}

// What a sheet holds: lines as triangle strips in 8 colours, filled polygons, hatched areas
// (45 degree lines through a rectangular clip region) and one RGB image. Sizes in millimetres.
struct Sheet {
  int lines;
  double line_margin;             // from the frame to where lines begin
  double line_min, line_max;      // length
  double thin, wide;              // widths; every fourth line is wide
  int polygons;
  double radius_min, radius_max;
  int hatches;                    // areas, `per_row` to a row
  int per_row;
  double hatch_width, hatch_height, hatch_step;
  double column_step, row_step;   // from one area to the next
  int image_width, image_height;  // pixels
};

// The light benchmark sheet and the heavy one, whose lines reach every part of the sheet: with full
// tiles its page image at 720 dpi takes about 3.4 GiB, nearly every tile of the page (the sheet of
// the performance targets).
constexpr Sheet kArchE{10000, 60, 5, 60, 0.18, 0.35, 200, 5, 40, 20, 4, 120, 80, 2.5, 200, 220, 2000, 1500};
constexpr Sheet kArchEHeavy{12000, 0, 10, 150, 0.25, 0.5, 200, 10, 60, 24, 6, 130, 120, 2.0, 140, 200, 3000, 2000};

// The sheet in millimetres, drawn `pages` times.
std::string arch_e_sheet(const Sheet& sheet, int pages) {
  std::string page = "clear\n";
  Random random;
  const double left = 15, right = kSheetWidth - 15, bottom = 15, top = kSheetHeight - 15;
  colour(page, kColours[7]);
  line(page, left, bottom, right, bottom, 0.7);
  line(page, right, bottom, right, top, 0.7);
  line(page, right, top, left, top, 0.7);
  line(page, left, top, left, bottom, 0.7);
  const int per_colour = sheet.lines / 8;
  for (int i = 0; i < sheet.lines; ++i) {
    if (i % per_colour == 0 && i / per_colour < 8) colour(page, kColours[i / per_colour]);
    const double x = random.uniform(left + sheet.line_margin, right - sheet.line_margin);
    const double y = random.uniform(bottom + sheet.line_margin, top - sheet.line_margin);
    const double a = random.uniform(0, 2 * 3.14159265358979), l = random.uniform(sheet.line_min, sheet.line_max);
    line(page, x, y, x + l * std::cos(a), y + l * std::sin(a), i % 4 == 0 ? sheet.wide : sheet.thin);
  }
  for (int i = 0; i < sheet.polygons; ++i) {
    colour(page, kColours[i % 8]);
    const double cx = random.uniform(left + 50, right - 50), cy = random.uniform(bottom + 50, top - 50);
    const double r = random.uniform(sheet.radius_min, sheet.radius_max);
    const int sides = 3 + i % 6;
    page += "polygon";
    for (int k = 0; k < sides; ++k) {
      char point[64];
      std::snprintf(point, sizeof point, " %.3f %.3f", cx + r * std::cos(2 * 3.14159265358979 * k / sides),
                    cy + r * std::sin(2 * 3.14159265358979 * k / sides));
      page += point;
    }
    page += "\n";
  }
  for (int h = 0; h < sheet.hatches; ++h) {
    const double x0 = left + 40 + (h % sheet.per_row) * sheet.column_step;
    const double y0 = bottom + 40 + (h / sheet.per_row) * sheet.row_step;
    const double x1 = x0 + sheet.hatch_width, y1 = y0 + sheet.hatch_height;
    char clip[160];
    std::snprintf(clip, sizeof clip, "clip %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", x0, y0, x1, y0, x1, y1, x0, y1);
    page += clip;
    colour(page, kColours[h % 8]);
    const double span = y1 - y0;
    for (double d = -span; d < x1 - x0; d += sheet.hatch_step) line(page, x0 + d, y0, x0 + d + span, y1, 0.18);
    page += "clip none\n";
  }
  char image[96];
  std::snprintf(image, sizeof image, "image 300 900 pattern gradient %d %d\n", sheet.image_width, sheet.image_height);
  page += image;
  std::string text = "zerna-drawing 1\nunits mm\n";
  for (int p = 0; p < pages; ++p) text += "page\n" + page;
  return text;
}

void plot_arch_e(benchmark::State& state, const Sheet& sheet) {
  const int dpi = static_cast<int>(state.range(0));
  constexpr int kPages = 3;
  hcreg::set_language(PLOTHOST_LANGUAGE);
  zwin::set_message_box_echo(true);
  char folder_pattern[] = "/tmp/plothost-bench-XXXXXX";
  const fs::path folder = ::mkdtemp(folder_pattern);
  plothost::Drawing drawing = plothost::parse_drawing(arch_e_sheet(sheet, kPages), "arch-e.drawing", folder);
  drawing.file = folder / "arch-e.drawing";
  plothost::Plotter_Config config;
  config.model = "QZ46X86X-44";
  config.media_source = "P0";
  config.media_size = "ARCH_E_Roll_Paper_Portrait";
  config.res_color_mem = dpi == 720 ? "720 x 720 dpi, Colour (256)" : "360 x 360 dpi, Colour (256)";
  config.output = folder / "arch-e.prn";

  const plothost::Plugin plugin(plothost::default_plugin_file());
  for (auto _ : state) {
    const plothost::Plot_Summary summary = plothost::plot(plugin, config, drawing);
    state.SetIterationTime(summary.seconds);
    state.counters["first_page_s"] = summary.page_seconds.front();
    state.counters["further_page_s"] =
        std::accumulate(summary.page_seconds.begin() + 1, summary.page_seconds.end(), 0.0) / (kPages - 1);
    state.counters["peak_rss_MiB"] = static_cast<double>(summary.peak_rss_bytes) / (1 << 20);
    state.counters["page_image_peak_MiB"] = static_cast<double>(summary.peak_image_bytes) / (1 << 20);
    state.counters["output_MiB"] = static_cast<double>(summary.bytes) / (1 << 20);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

BENCHMARK_CAPTURE(plot_arch_e, light, kArchE)
    ->Name("ArchE")
    ->Arg(720)
    ->Arg(360)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(plot_arch_e, heavy, kArchEHeavy)
    ->Name("ArchEHeavy")
    ->Arg(720)
    ->Arg(360)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
