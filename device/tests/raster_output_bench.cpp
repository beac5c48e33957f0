// Speed and memory of the page output: end_picture on an ARCH E sheet at 720 dpi with sparse CAD
// content (frame, grid of lines, a filled title block) through the output module stand-in into a
// sink that only counts, and the row conversion on its own.
//
// The device is set up by hand (no binding): a page image of the sheet's size, the plotter io
// bound to a definition whose shoebox names the counting sink, g_module_folder at the built
// output module. Results: docs/page-output.md.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <afxwin.h>
#include <ovaq/memory.h>
#include <plotcfg/plotcfg.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device/page_image.h"
#include "device/raster.h"
#include "device/raster_output.h"
#include "model/app.h"

namespace {

namespace fs = std::filesystem;

// ARCH E roll paper at 720 dpi: printable 36 x 48 inches less the roll margins.
constexpr int32_t kWidth = (12960 - 84) * 2;   // 25752
constexpr int32_t kHeight = (17280 - 84) * 2;  // 34392

class Counting_Sink : public VT_Plotter_IO_Sink {
 public:
  LONG write(const void*, LONG length) override {
    bytes += length;
    return length;
  }
  long long bytes = 0;
};

// Resident memory figures of the process, in KiB: "VmRSS" now, "VmHWM" the peak.
long status_kib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

// Starts a new resident peak at the memory resident now (Linux 4.0 and later).
void reset_resident_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void put(RASTER_Driver& d, int32_t x, int32_t y, uint32_t colour) {
  d.m_raster.m_context->put32(x, y, page_image::stored_pixel(colour));
}

// A CAD sheet's sparse content: a frame, a 40 x 30 grid of lines in eight colours, a title block.
void draw_sheet(RASTER_Driver& d) {
  static constexpr uint32_t kColours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                          0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080};
  for (int32_t x = 0; x < kWidth; ++x) {
    put(d, x, 0, 0);
    put(d, x, kHeight - 1, 0);
  }
  for (int32_t y = 0; y < kHeight; ++y) {
    put(d, 0, y, 0);
    put(d, kWidth - 1, y, 0);
  }
  for (int32_t i = 1; i < 40; ++i) {
    const int32_t x = kWidth * i / 40;
    for (int32_t y = 0; y < kHeight; ++y) put(d, x, y, kColours[i % 8]);
  }
  for (int32_t i = 1; i < 30; ++i) {
    const int32_t y = kHeight * i / 30;
    for (int32_t x = 0; x < kWidth; ++x) put(d, x, y, kColours[i % 8]);
  }
  for (int32_t y = kHeight - 1300; y < kHeight - 100; ++y) {
    for (int32_t x = kWidth - 3100; x < kWidth - 100; ++x) put(d, x, y, 0xE0E0E0);
  }
  d.set_current_driver(&d);
}

// Everything a page output needs, made once per benchmark run.
class Bench_Device {
 public:
  explicit Bench_Device(int32_t copies) {
    char pattern[] = "/tmp/zerna-output-bench-XXXXXX";
    if (::mkdtemp(pattern)) work_ = pattern;
    saved_cwd_ = fs::current_path();
    fs::current_path(work_);  // the copies spool goes here

    use_module(ZERNA_OUTPUT_MODULE_PATH);
    resources_ = LoadLibraryW(zwin::windows_path(ZERNA_RESOURCE_LIBRARY_PATH).c_str());
    theApp.m_hResourceLibrary = resources_;

    sink_ = new Counting_Sink;
    VT_Smart_Pointer<VT_Plotter_IO_Sink> sink(sink_);
    VT_Shoebox shoebox;
    shoebox.set_output_sink(sink);
    definition_.set_shoebox(&shoebox);

    driver_.reset(static_cast<RASTER_Driver*>(VD_Create_Plotter_Device()));
    driver_->set_error_handler(VT_Smart_Pointer<VT_Error_Handler>(new VT_Error_Handler));
    driver_->m_plotter_io->bind(&definition_);
    driver_->m_color_system = kColorSystemRgb;
    driver_->m_dpi = 720;
    driver_->m_copies = copies;
  }
  ~Bench_Device() {
    driver_.reset();
    theApp.m_hResourceLibrary = nullptr;
    if (resources_) FreeLibrary(resources_);
    fs::current_path(saved_cwd_);
    std::error_code ec;
    fs::remove_all(work_, ec);
  }

  // The page output loads the module of that path (by its own name, from its folder).
  static void use_module(const char* path) {
    const std::wstring folder = zwin::windows_path(fs::path(path).parent_path().string()) + L"\\";
    std::wmemset(g_module_folder, 0, kModuleFolderLength);
    std::wcsncpy(g_module_folder, folder.c_str(), kModuleFolderLength - 1);
  }

  // A new page with the sheet drawn on it, or left blank and `height` rows high (not timed).
  void start_page(int32_t copies, bool drawn = true, int32_t height = kHeight) {
    RASTER_Driver& d = *driver_;
    d.m_band_width = kWidth + 1;
    d.m_window_width = kWidth + 10;
    d.m_window_height = height + 1;
    d.m_copies = copies;
    d.m_io_failed = 0;
    d.m_raster.create(d.m_window_width + 1, d.m_window_height + 1, kRasterKindRgb, kRasterKindRgb,
                      kRasterImageDataType);
    if (drawn) {
      draw_sheet(d);
    } else {
      d.set_current_driver(&d);
    }
  }

  RASTER_Driver& driver() { return *driver_; }
  long long bytes_out() const { return sink_->bytes; }

 private:
  struct Delete {
    void operator()(RASTER_Driver* d) const { delete d; }
  };
  fs::path work_;
  fs::path saved_cwd_;
  HINSTANCE resources_ = nullptr;
  Counting_Sink* sink_ = nullptr;
  VT_Std_Plotter_Definition definition_;
  std::unique_ptr<RASTER_Driver, Delete> driver_;
};

void BM_EndPictureArchE720(benchmark::State& state) {
  const auto copies = static_cast<int32_t>(state.range(0));
  Bench_Device device(copies);
  long long rows = 0;
  long peak_extra_kib = 0;
  int64_t page_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    device.start_page(copies);
    page_bytes = device.driver().m_raster.m_image->memoryBytes();
    const long before = status_kib("VmRSS");
    reset_resident_peak();
    state.ResumeTiming();

    device.driver().end_picture();

    state.PauseTiming();
    peak_extra_kib = std::max(peak_extra_kib, status_kib("VmHWM") - before);
    rows += int64_t{kHeight + 1} * copies;
    state.ResumeTiming();
  }
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["page_MB"] = static_cast<double>(page_bytes) / (1 << 20);
  state.counters["end_picture_peak_extra_MB"] = static_cast<double>(peak_extra_kib) / 1024;
  state.counters["stream_MB_per_page"] =
      static_cast<double>(device.bytes_out()) / static_cast<double>(state.iterations()) / (1 << 20);
}
BENCHMARK(BM_EndPictureArchE720)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// end_picture of a page with nothing drawn, the sheet's width and the given rows, through the
// output module stand-in (0) and through a module that does nothing (1): the latter is the page
// output's own work. A page of 2 rows shows what a page costs before its rows.
void BM_EndPictureBlank(benchmark::State& state) {
  const bool null_module = state.range(0) != 0;
  const auto height = static_cast<int32_t>(state.range(1));
  Bench_Device device(1);
  if (null_module) Bench_Device::use_module(ZERNA_NULL_OUTPUT_MODULE_PATH);
  for (auto _ : state) {
    state.PauseTiming();
    device.start_page(1, false, height);
    state.ResumeTiming();
    device.driver().end_picture();
  }
  Bench_Device::use_module(ZERNA_OUTPUT_MODULE_PATH);
  state.SetLabel(null_module ? "module that does nothing" : "output module");
}
BENCHMARK(BM_EndPictureBlank)
    ->Args({0, kHeight})
    ->Args({1, kHeight})
    ->Args({1, 2})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The row conversion alone on one ARCH E row: untouched paper, a sparse row (a line every 640
// pixels), and a row drawn all over.
void BM_ConvertRow(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  std::vector<uint8_t> source(static_cast<std::size_t>(kWidth) * 4, 0);
  if (kind == 1) {
    for (int32_t x = 0; x < kWidth; x += 640) std::memset(&source[4 * x], 0x40, 4);
  } else if (kind == 2) {
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  std::vector<uint8_t> line(static_cast<std::size_t>(kWidth) * 4);
  for (auto _ : state) {
    convert_band_row(source.data(), kWidth, 24, 0, kWidth, line.data());
    benchmark::DoNotOptimize(line.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(kind == 0 ? "untouched" : kind == 1 ? "sparse" : "dense");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * 4);
}
BENCHMARK(BM_ConvertRow)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
