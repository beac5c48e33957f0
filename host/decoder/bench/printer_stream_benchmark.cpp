// Speed of the output module stand-in and the decoder on an ARCH E page at 720 dpi
// (25920 x 34560 pixels), sent two rows at a time as end_picture sends it.
//   blank:  every row white
//   sparse: a drawing frame on every row, a vertical grid line every 2000 pixels and a horizontal
//           line every 500 rows, some short segments (rows are rarely all white)
// Counters: rows per second through BandOut, and through parse + row expansion.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/decoder/printer_stream.h"
#include "modules/output/tests/module_harness.h"

namespace {

using namespace module_harness;

constexpr int32_t kWidth = 25920;
constexpr int32_t kHeight = 34560;

// Fills the two rows of a band; the same content the whole run, so a page costs no drawing.
void fill_band(std::vector<uint8_t>& band, int32_t top, bool sparse) {
  std::vector<uint8_t> white = white_page(kWidth, 1);
  for (int32_t r = 0; r < 2; ++r) {
    uint8_t* row = band.data() + std::size_t(r) * kWidth * 4;
    std::memcpy(row, white.data(), white.size());
    if (!sparse) {
      continue;
    }
    const int32_t y = top + r;
    auto dot = [row](int32_t x, uint8_t v) {
      row[4 * x] = v;
      row[4 * x + 1] = v;
      row[4 * x + 2] = v;
    };
    for (int32_t x = 0; x < kWidth; x += 2000) dot(x, 0);
    dot(kWidth - 1, 0);
    if (y % 500 == 0) {
      for (int32_t x = 0; x < kWidth; ++x) dot(x, 0);
    }
    if (y % 37 == 0) {
      for (int32_t x = 3000; x < 3400; ++x) dot(x, 60);
    }
  }
}

// Runs one page through the module; the stream goes to `capture` (bytes kept when asked).
void run_page(const Output_Module& module, bool sparse, Capture& capture) {
  Sample_Job sample;
  g_capture = &capture;
  void* job = nullptr;
  module.InitJob(&job, &sample.info, &sample.paths);
  module.InitPage(job, &sample.page);
  std::vector<uint8_t> even(std::size_t(kWidth) * 2 * 4), odd(even.size());
  fill_band(even, 0, sparse);
  fill_band(odd, 1000, sparse);  // a band without the horizontal line
  for (int32_t top = 0; top < kHeight; top += 2) {
    const std::vector<uint8_t>& band = top % 500 == 0 ? even : odd;
    Band_Call call(band, kWidth, 0, 2);
    call.rect.top = top;
    call.rect.bottom = top + 2;
    call.send(module, job);
  }
  module.TerminatePage(job);
  module.DestroyJob(job);
  g_capture = nullptr;
}

void BM_ModuleBandOut(benchmark::State& state) {
  const Output_Module module(ZERNA_OUTPUT_MODULE_PATH);
  const bool sparse = state.range(0) != 0;
  std::size_t streamBytes = 0;
  for (auto _ : state) {
    Capture capture;
    run_page(module, sparse, capture);
    streamBytes = capture.bytes.size();
    benchmark::DoNotOptimize(capture.bytes.data());
  }
  state.counters["rows/s"] =
      benchmark::Counter(double(kHeight) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["stream_bytes"] = double(streamBytes);
  state.SetLabel(sparse ? "sparse" : "blank");
}
BENCHMARK(BM_ModuleBandOut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeRows(benchmark::State& state) {
  const Output_Module module(ZERNA_OUTPUT_MODULE_PATH);
  const bool sparse = state.range(0) != 0;
  Capture capture;
  run_page(module, sparse, capture);
  for (auto _ : state) {
    const printer_stream::Stream stream = printer_stream::parse(capture.bytes);
    printer_stream::Row_Decoder rows(capture.bytes, stream.jobs[0].pages[0]);
    while (const uint8_t* rgb = rows.next()) {
      benchmark::DoNotOptimize(rgb);
    }
  }
  state.counters["rows/s"] =
      benchmark::Counter(double(kHeight) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(sparse ? "sparse" : "blank");
}
BENCHMARK(BM_DecodeRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
