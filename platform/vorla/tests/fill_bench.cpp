// Speed of the standard fill: pixels handed to a device's dot action per second, through a device
// whose dot only counts.
#include <benchmark/benchmark.h>

#include <cmath>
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
  static void dot(VT_Renderer_Data* device, const VT_Rendition&, const VT_DCI_Point& p, const uint32_t*) {
    auto* d = static_cast<Counting_Device*>(device);
    ++d->count;
    d->checksum += p.x ^ p.y;
  }
};

// A 64-sided polygon (a circle) filling most of a 6000 x 6000 window.
void BM_FillLargePolygon(benchmark::State& state) {
  Counting_Device d(6000, 6000);
  std::vector<VT_DCI_Point> circle;
  for (int i = 0; i < 64; ++i) {
    const double a = i * 2 * M_PI / 64;
    circle.push_back({static_cast<int32_t>(3000 + 2900 * std::cos(a)), static_cast<int32_t>(3000 + 2900 * std::sin(a)), 0});
  }
  const VT_Rendition r;
  for (auto _ : state) {
    VD_Fill_2DI_Polygon(&d, r, static_cast<int32_t>(circle.size()), circle.data(), 1, 1, false, false);
  }
  benchmark::DoNotOptimize(d.checksum);
  state.SetItemsProcessed(d.count);
  state.counters["pixels_per_fill"] = static_cast<double>(d.count) / static_cast<double>(state.iterations());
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

}  // namespace

BENCHMARK_MAIN();
