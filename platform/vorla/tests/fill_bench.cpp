// Speed of the standard fill and of clip regions: pixels handed to a device's dot action per
// second, through a device whose dot only counts (and, with a clip region, asks it as a device's
// dot does), for polygons and clip regions of growing point counts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <vorla/vorla.h>

namespace {

class Counting_Device : public VT_Plotter_Device_Data {
 public:
  Counting_Device(int32_t width, int32_t height) {
    m_current_renderer_options.set_window_size(width, height);
    m_current_renderer_options.set_color_system(1);
    m_actions.draw_dci_dot = vt_action_record<VT_Dot_Action>(this, &dot);
  }
  void set_plotter_definition(VT_Plotter_Definition&) override {}
  VT_Plotter_Definition* get_plotter_definition() override { return nullptr; }

  int64_t count = 0;
  int64_t checksum = 0;

 private:
  static void dot(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_DCI_Point& p, const uint32_t*) {
    auto* d = static_cast<Counting_Device*>(device);
    if (const VT_Contour_Set_Data* clip = rendition.clip_region()) {
      if (!clip->point_inside(VT_Point{static_cast<float>(p.x), static_cast<float>(p.y), 0.0f})) return;
    }
    ++d->count;
    d->checksum += p.x ^ p.y;
  }
};

// n points on a circle around (c, c) of radius r, as a fine curve is drawn.
std::vector<VT_Point> circle_points(int n, double c, double r) {
  std::vector<VT_Point> points;
  points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = i * 2 * M_PI / n;
    points.push_back({static_cast<float>(c + r * std::cos(a)), static_cast<float>(c + r * std::sin(a)), 0.0f});
  }
  return points;
}

std::vector<VT_DCI_Point> pixels_of(const std::vector<VT_Point>& points) {
  std::vector<VT_DCI_Point> pixels;
  pixels.reserve(points.size());
  for (const VT_Point& p : points) {
    pixels.push_back({static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y)), 0});
  }
  return pixels;
}

void fill_and_count(benchmark::State& state, Counting_Device& d, const VT_Rendition& r,
                    const std::vector<VT_DCI_Point>& polygon) {
  for (auto _ : state) {
    VD_Fill_2DI_Polygon(&d, r, static_cast<int32_t>(polygon.size()), polygon.data(), 1, 1, false, false);
  }
  benchmark::DoNotOptimize(d.checksum);
  state.SetItemsProcessed(d.count);
  state.counters["pixels_per_fill"] = static_cast<double>(d.count) / static_cast<double>(state.iterations());
}

// A 64-sided polygon (a circle) filling most of a 6000 x 6000 window.
void BM_FillLargePolygon(benchmark::State& state) {
  Counting_Device d(6000, 6000);
  fill_and_count(state, d, VT_Rendition(), pixels_of(circle_points(64, 3000, 2900)));
}
BENCHMARK(BM_FillLargePolygon)->Unit(benchmark::kMillisecond);

// A strip of triangles 100 pixels high along a 6000 pixel wide window: state.range(0) triangles.
void BM_PolytriangleStrip(benchmark::State& state) {
  Counting_Device d(6000, 200);
  const int triangles = static_cast<int>(state.range(0));
  std::vector<VT_DCI_Point> strip;
  for (int k = 0; k < triangles + 2; ++k) {
    const int32_t x = static_cast<int32_t>(int64_t{k / 2} * 5990 * 2 / (triangles + 1));
    strip.push_back({x, k % 2 ? 150 : 50, 0});
  }
  const VT_Rendition r;
  for (auto _ : state) {
    VD_Standard_Draw_DCI_Polytriangle(&d, r, static_cast<int32_t>(strip.size()), strip.data());
  }
  benchmark::DoNotOptimize(d.checksum);
  state.SetItemsProcessed(d.count);
  state.counters["triangles_per_second"] =
      benchmark::Counter(static_cast<double>(triangles) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PolytriangleStrip)->Arg(16)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond);

// Polygons of state.range(0) points in a 6000 x 6000 window. Circle: a fine curve, short edges.
// Star: spikes between radius 1200 and 2900; rounded to whole pixels at these counts neighbouring
// spikes cross, so a scanline meets tens of thousands of long edges whose order keeps changing.
// Random: points anywhere, so the edges cross each other and a scanline meets a third of them.
// Zigzag: teeth from the bottom to the top, so every scanline meets every edge.
void BM_FillCirclePolygon(benchmark::State& state) {
  Counting_Device d(6000, 6000);
  fill_and_count(state, d, VT_Rendition(), pixels_of(circle_points(static_cast<int>(state.range(0)), 3000, 2900)));
}
BENCHMARK(BM_FillCirclePolygon)->Arg(125000)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FillStarPolygon(benchmark::State& state) {
  Counting_Device d(6000, 6000);
  const int n = static_cast<int>(state.range(0));
  std::vector<VT_DCI_Point> polygon;
  polygon.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = i * 2 * M_PI / n, r = i % 2 == 0 ? 2900 : 1200;
    polygon.push_back({static_cast<int32_t>(std::lround(3000 + r * std::cos(a))),
                       static_cast<int32_t>(std::lround(3000 + r * std::sin(a))), 0});
  }
  fill_and_count(state, d, VT_Rendition(), polygon);
}
BENCHMARK(BM_FillStarPolygon)->Arg(125000)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FillRandomPolygon(benchmark::State& state) {
  Counting_Device d(6000, 6000);
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> coordinate(0, 6000);
  std::vector<VT_DCI_Point> polygon(static_cast<size_t>(state.range(0)));
  for (VT_DCI_Point& p : polygon) p = {coordinate(random), coordinate(random), 0};
  fill_and_count(state, d, VT_Rendition(), polygon);
}
BENCHMARK(BM_FillRandomPolygon)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_FillZigzagPolygon(benchmark::State& state) {
  Counting_Device d(6000, 6000);
  const int n = static_cast<int>(state.range(0));
  std::vector<VT_DCI_Point> polygon;
  for (int i = 0; i < n; ++i) {
    polygon.push_back({static_cast<int32_t>(int64_t{i / 2} * 12000 / n), i % 2 == 0 ? 0 : 6000, 0});
  }
  fill_and_count(state, d, VT_Rendition(), polygon);
}
BENCHMARK(BM_FillZigzagPolygon)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A whole 4000 x 4000 window filled through a clip region of state.range(0) points, every pixel
// asked as a device's dot asks. Circle: one contour, a scanline meets two edges. Squares: a grid
// of 4-point contours, a scanline meets many.
void clipped_page(benchmark::State& state, const std::vector<VT_Point>& points, const std::vector<int32_t>& lengths) {
  Counting_Device d(4000, 4000);
  VT_Rendition r;
  r.set_clip_region(new VT_Contour_Set_Data(points.data(), static_cast<int32_t>(points.size()), lengths.data(),
                                            static_cast<int32_t>(lengths.size())));
  const std::vector<VT_DCI_Point> page = {{0, 0, 0}, {4001, 0, 0}, {4001, 4001, 0}, {0, 4001, 0}};
  fill_and_count(state, d, r, page);
}

void BM_ClipCirclePageFill(benchmark::State& state) {
  const auto points = circle_points(static_cast<int>(state.range(0)), 2000, 1990);
  clipped_page(state, points, {static_cast<int32_t>(points.size())});
}
BENCHMARK(BM_ClipCirclePageFill)->Arg(31250)->Arg(62500)->Arg(125000)->Arg(250000)->Unit(benchmark::kMillisecond);

void BM_ClipSquaresPageFill(benchmark::State& state) {
  const int squares = static_cast<int>(state.range(0)) / 4;
  const int side = static_cast<int>(std::ceil(std::sqrt(squares)));
  const float pitch = 4000.0f / static_cast<float>(side);
  std::vector<VT_Point> points;
  std::vector<int32_t> lengths;
  for (int k = 0; k < squares; ++k) {
    const float x = static_cast<float>(k % side) * pitch, y = static_cast<float>(k / side) * pitch;
    const float s = pitch * 0.6f;
    points.insert(points.end(), {{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}});
    lengths.push_back(4);
  }
  clipped_page(state, points, lengths);
}
BENCHMARK(BM_ClipSquaresPageFill)->Arg(31250)->Arg(62500)->Arg(125000)->Arg(250000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
