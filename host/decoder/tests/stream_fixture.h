// A known page and the stream the output module stand-in makes of it, for the decoder's tests.
#pragma once

#include <cstdint>
#include <vector>

#include "modules/output/tests/module_harness.h"

namespace stream_fixture {

// A 300 x 9 page that exercises every row coding: blank, solid, noise, runs of every length,
// alternating pixels, a gradient, and a last odd row.
constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 9;

inline std::vector<uint8_t> pattern_page() {
  using module_harness::set_pixel;
  std::vector<uint8_t> px = module_harness::white_page(kWidth, kHeight);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (int32_t x = 0; x < kWidth; ++x) {
    set_pixel(px, kWidth, x, 1, 0, 0, 0);                                                   // solid black
    set_pixel(px, kWidth, x, 2, next(), next(), next());                                    // noise
    if (x >= 50 && x < 250) set_pixel(px, kWidth, x, 3, 255, 0, 0);                         // a 200-pixel run
    set_pixel(px, kWidth, x, 4, x % 2 ? 10 : 20, 30, 40);                                   // alternating
    set_pixel(px, kWidth, x, 5, static_cast<uint8_t>(x / 2), 7, 9);                         // pairs
    set_pixel(px, kWidth, x, 6, static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x), 128);  // gradient
  }
  set_pixel(px, kWidth, 7, 3, 0, 0, 255);
  set_pixel(px, kWidth, kWidth - 1, 7, 0, 0, 0);
  set_pixel(px, kWidth, 0, 8, 0, 255, 0);
  return px;
}

// The pixel of a 4-byte page as the decoder gives it back (red, green, blue).
inline const uint8_t* pixel_at(const std::vector<uint8_t>& page, int32_t width, int32_t x, int32_t y) {
  return page.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
}

// A 300 x 3 grey page: white paper, every third pixel of the middle row grey 90.
constexpr int32_t kGreyHeight = 3;

inline std::vector<uint8_t> grey_page() {
  std::vector<uint8_t> px = module_harness::white_page(kWidth, kGreyHeight);
  for (int32_t x = 0; x < kWidth; x += 3) module_harness::set_pixel(px, kWidth, x, 1, 90, 90, 90);
  return px;
}

// The stream of one job: page 1 the pattern in colour, page 2 the grey page, whose paper
// takes its gamma from a Raster_Mono_Gamma record. The job is on borderless paper.
inline std::vector<uint8_t> make_small_stream(const module_harness::Output_Module& module) {
  using namespace module_harness;
  Capture capture;
  Capture* const previous = g_capture;
  g_capture = &capture;

  Sample_Job sample;
  const Raster_Borderless_Record borderless{kBorderlessRecordValue, 0};
  sample.info.borderless = &borderless;
  sample.info.sourceCode = 531;
  sample.info.feedFlags = 0x80000411u;
  sample.info.feedMargin = 0;
  sample.info.borderlessMargin = 42;

  void* job = nullptr;
  if (module.InitJob(&job, &sample.info, &sample.paths) == 0) {
    module.InitPage(job, &sample.page);
    send_page_rows(module, job, pattern_page(), kWidth, kHeight);
    module.TerminatePage(job);

    Raster_Mono_Gamma mono{};
    mono.leadValue = 1;
    mono.gamma = 220;
    Raster_Page_Info page = sample.page;
    page.quality = 4;
    page.gamma = 0;
    page.monoGamma = &mono;
    module.InitPage(job, &page);
    send_page_rows(module, job, grey_page(), kWidth, kGreyHeight);
    module.TerminatePage(job);
    module.DestroyJob(job);
  }
  g_capture = previous;
  return capture.bytes;
}

// The stream of one job of one page of 4-byte pixels, sent as end_picture sends it; empty when a
// call of the module fails.
inline std::vector<uint8_t> one_page_stream(const module_harness::Output_Module& module,
                                            const std::vector<uint8_t>& page, int32_t width, int32_t height) {
  using namespace module_harness;
  Capture capture;
  Capture* const previous = g_capture;
  g_capture = &capture;
  Sample_Job sample;
  void* job = nullptr;
  const bool sent = module.InitJob(&job, &sample.info, &sample.paths) == 0 && module.InitPage(job, &sample.page) == 0 &&
                    send_page_rows(module, job, page, width, height) == 0 && module.TerminatePage(job) == 0 &&
                    module.DestroyJob(job) == 0;
  g_capture = previous;
  return sent ? capture.bytes : std::vector<uint8_t>();
}

}  // namespace stream_fixture
