// Speed of the drawing actions on a 2000 x 2000 page: dots, block dots, 32-bit rows, 8-bit rows with
// and without substitution, bitonal rows and shared images of 1000 x 1000 pixels. Each iteration
// draws the same 1000 x 1000 pixels again, so tiles exist after the first; the figures are the
// actions' own cost per pixel. The counter "allocs" gives the heap allocations of one iteration
// (the plug-in's buffers and every operator new of the process). Run bin/rasterdraw_bench.
#include <benchmark/benchmark.h>
#include <plotcfg/vt_fault.h>
#include <plotcfg/vt_shoebox.h>
#include <vorla/vorla.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "device/raster.h"
#include "device/rasterdraw.h"

namespace {
std::atomic<long> g_new_calls{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  g_new_calls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

long allocations() { return g_new_calls.load(std::memory_order_relaxed) + vt_fault::allocation_count(); }

// Sets the per-iteration allocation counter from the count before the timing loop.
void count_allocations(benchmark::State& state, long before) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations() - before) / static_cast<double>(state.iterations()));
}

constexpr int32_t kPage = 1999;  // W and H
constexpr int32_t kSide = 1000;  // pixels per row and rows drawn
constexpr int64_t kPixels = int64_t{kSide} * kSide;

struct Driver_Delete {
  void operator()(RASTER_Driver* d) const { delete d; }
};
using Driver_Ptr = std::unique_ptr<RASTER_Driver, Driver_Delete>;

Driver_Ptr make_driver(int32_t color_system, int32_t dpi = 360, uint32_t back_color = 0xFFFFFFFFu) {
  Driver_Ptr d(new RASTER_Driver);
  d->m_color_system = color_system;
  d->m_window_width = kPage;
  d->m_window_height = kPage;
  d->m_dpi = dpi;
  d->m_back_color = back_color;
  for (int i = 0; i < 256; ++i) {
    d->m_palette.entry_helper(i);
    d->m_palette.writable_entry(i)->color = vt_color_word(i, 255 - i, i / 2);
  }
  switch (color_system) {
    case kColorSystemIndexed: {
      Ovaq::RgbColor palette[256] = {};
      d->m_raster.create_indexed(kPage + 1, kPage + 1, palette);
      break;
    }
    case kColorSystemRgb:
      d->m_raster.create(kPage + 1, kPage + 1, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
      break;
    default:
      d->m_raster.create(kPage + 1, kPage + 1, kRasterKindBitonal, kRasterKindBitonal, kRasterImageDataType);
      d->current_renderer_options().set_bitonal_format(VT_Bitonal_Set_Black);
      break;
  }
  return d;
}

// Dots one by one over 1000 x 1000 positions; with a plot-status object the cancel query is asked
// for every dot as well.
void BM_Dot(benchmark::State& state) {
  const auto system = static_cast<int32_t>(state.range(0));
  Driver_Ptr d = make_driver(system);
  VT_Plot_Status status;
  if (state.range(1) != 0) d->m_plot_status = &status;
  VT_Rendition rendition;
  rendition.set_current_color(0x00336699u);
  rendition.set_color_index(7);
  const long before = allocations();
  for (auto _ : state) {
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x)
        raster_plotter_draw_dci_dot(d.get(), rendition, VT_DCI_Point{x, y, 0}, nullptr);
    }
    d->m_raster.flush_dots();
  }
  count_allocations(state, before);
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Dot)->ArgNames({"system", "status"})->Args({1, 0})->Args({0, 0})->Args({2, 0})->Args({1, 1});

// 4 x 4 block dots at 720 dpi, 250 x 250 dots covering 1000 x 1000 pixels.
void BM_BlockDot720(benchmark::State& state) {
  Driver_Ptr d = make_driver(kColorSystemRgb, 720);
  VT_Rendition rendition;
  rendition.set_current_color(0x00336699u);
  const long before = allocations();
  for (auto _ : state) {
    for (int32_t y = 0; y < kSide; y += 4) {
      for (int32_t x = 1; x < kSide; x += 4) {
        raster_plotter_draw_over400dpi_dci_dot(d.get(), rendition, VT_DCI_Point{x, y, 0}, nullptr);
      }
    }
    d->m_raster.flush_dots();  // the dots are written
  }
  count_allocations(state, before);
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_BlockDot720);

// 4 x 4 block dots at 720 dpi as a fill hands them on: one at every position of 250 x 250, so
// neighbouring blocks overlap (16 writes a dot); with range 1 through a rectangular clip region that
// holds them all, so every write is clip-tested as well. Items are dots.
void BM_BlockDot720Fill(benchmark::State& state) {
  Driver_Ptr d = make_driver(kColorSystemRgb, 720);
  VT_Rendition rendition;
  rendition.set_current_color(0x00336699u);
  if (state.range(0) != 0) {
    const VT_Point corners[4] = {
        {0, 0, 0}, {float(kPage), 0, 0}, {float(kPage), float(kPage), 0}, {0, float(kPage), 0}};
    const int32_t length = 4;
    rendition.set_clip_region(new VT_Contour_Set_Data(corners, 4, &length, 1));
  }
  constexpr int32_t kDots = 250;
  const long before = allocations();
  for (auto _ : state) {
    for (int32_t y = 100; y < 100 + kDots; ++y) {
      for (int32_t x = 100; x < 100 + kDots; ++x) {
        raster_plotter_draw_over400dpi_dci_dot(d.get(), rendition, VT_DCI_Point{x, y, 0}, nullptr);
      }
    }
    d->m_raster.flush_dots();  // the dots are written
  }
  count_allocations(state, before);
  state.SetItemsProcessed(state.iterations() * kDots * kDots);
}
BENCHMARK(BM_BlockDot720Fill)->ArgName("clip")->Arg(0)->Arg(1);

// 1000 rows of 1000 32-bit pixels, with substitution off or a row in force.
void BM_Rgb32Rows(benchmark::State& state) {
  Driver_Ptr d = make_driver(kColorSystemRgb);
  if (state.range(0) != 0) {
    d->m_change_color = 1;
    d->m_convert_color = {1, 1, 0};
    d->m_compare_rgb[0] = Raster_Rgb_Bytes{255, 0, 0};
    d->m_compare_rgb[1] = Raster_Rgb_Bytes{0, 255, 0};
    d->m_swap_rgb[0] = Raster_Rgb_Bytes{0, 0, 255};
    d->m_swap_rgb[1] = Raster_Rgb_Bytes{0, 0, 0};
  }
  std::vector<uint8_t> data(static_cast<size_t>(kPixels) * 4);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 4000);
  const long before = allocations();
  for (auto _ : state) {
    raster_plotter_draw_rgb32_image(d.get(), VT_Rendition(), VT_DCI_Point{0, kSide - 1, 0},
                                    VT_DCI_Point{kSide - 1, 0, 0}, 0, data.data());
  }
  count_allocations(state, before);
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Rgb32Rows)->ArgName("substitution")->Arg(0)->Arg(1);

// 1000 rows of 1000 8-bit indexes, straight from the host's rows or through the substitution.
void BM_Index8Rows(benchmark::State& state) {
  Driver_Ptr d = make_driver(kColorSystemIndexed);
  if (state.range(0) != 0) {
    d->m_change_color = 1;
    d->m_convert_color = {1, 0, 1};
    d->m_compare_index = {17, -1, 90};
    d->m_swap_index = {200, -1, 3};
  }
  std::vector<uint8_t> data(static_cast<size_t>(kPixels));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 1000);
  const long before = allocations();
  for (auto _ : state) {
    raster_plotter_draw_index8_image(d.get(), VT_Rendition(), VT_DCI_Point{0, kSide - 1, 0},
                                     VT_DCI_Point{kSide - 1, 0, 0}, kSide, data.data());
  }
  count_allocations(state, before);
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Index8Rows)->ArgName("substitution")->Arg(0)->Arg(1);

// 1000 bitonal rows of 1000 pixels (125 bytes each), one row write per row.
void BM_BitonalRows(benchmark::State& state) {
  Driver_Ptr d = make_driver(kColorSystemBitonal);
  std::vector<uint8_t> data(static_cast<size_t>(kSide) * 125);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 29);
  const long before = allocations();
  for (auto _ : state) {
    draw_bitonal_image(d.get(), VT_Rendition(), VT_DCI_Point{3, kSide - 1, 0}, VT_DCI_Point{kSide + 2, 0, 0}, 125,
                       data.data(), VT_Bitonal_Set_Black);
  }
  count_allocations(state, before);
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_BitonalRows);

// An image source that hands out the same prepared rows for every chunk.
struct Bench_Source {
  std::vector<uint8_t> rows;
  Image_Source_Rows record{};

  static Image_Source_Rows* fetch(Image_Source_Request* request, void* user_data, void**) {
    auto* self = static_cast<Bench_Source*>(user_data);
    const int64_t width = int64_t{request->area.x1} - request->area.x0 + 1;
    const int bits = request->bits_per_pixel;
    const int64_t row_bytes = bits == 32 ? width * 4 : bits == 1 ? (width + 7) / 8 : width;
    const int64_t count = int64_t{request->area.y1} - request->area.y0 + 1;
    if (self->rows.size() < static_cast<size_t>(row_bytes * count)) {
      self->rows.resize(static_cast<size_t>(row_bytes * count));
      for (size_t i = 0; i < self->rows.size(); ++i) {
        // Opaque colours (top byte 255), 2-bit values 0 to 3, indexes and bits of every kind.
        self->rows[i] = bits == 32 && i % 4 == 3 ? 255
                        : bits == 2              ? static_cast<uint8_t>(i % 4)
                                                 : static_cast<uint8_t>(i * 11 + i / 997);
      }
    }
    self->record = Image_Source_Rows{};
    self->record.first_row = self->rows.data();
    self->record.row_distance = static_cast<int32_t>(row_bytes);
    return &self->record;
  }
  static int32_t release(Image_Source_Rows*, void*, void*) { return 0; }
};

// A 1000 x 1000 shared image on each kind of page; argument 1 asks for transparency (a clip region).
void BM_SharedImage(benchmark::State& state) {
  const auto system = static_cast<int32_t>(state.range(0));
  const uint32_t back = state.range(2) != 0 ? 0xFF000000u : 0xFFFFFFFFu;
  Driver_Ptr d = make_driver(system, 360, back);
  Bench_Source bench;
  Image_Source source;
  std::memset(&source, 0, sizeof source);
  source.area = Image_Source_Rect{0, 0, kSide - 1, kSide - 1};
  source.fetch = &Bench_Source::fetch;
  source.release = &Bench_Source::release;
  source.user_data = &bench;
  source.transparent = state.range(1) != 0 ? 1 : 0;
  const long before = allocations();
  for (auto _ : state) {
    raster_plotter_draw_dci_ism_image(d.get(), VT_Rendition(), VT_DCI_Point{0, 0, 0}, source);
  }
  count_allocations(state, before);
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_SharedImage)
    ->ArgNames({"system", "transparent", "black_back"})
    ->Args({1, 0, 0})   // RGB, every pixel
    ->Args({1, 1, 0})   // RGB, transparent pixels left out
    ->Args({0, 0, 0})   // indexed
    ->Args({2, 0, 0})   // bitonal, 1 bit: row writes
    ->Args({2, 0, 1});  // bitonal, 2 bits

}  // namespace

BENCHMARK_MAIN();
