// Test support for the output module stand-in: loads the built module, fills a consistent set of
// job records (an A4 roll paper job at 360 dpi, matte black, colour) and captures the stream the
// module writes through its data-write callback.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <zerna_output/output_records.h>

namespace module_harness {

// The loaded module and its seven entry points.
class Output_Module {
 public:
  explicit Output_Module(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
      throw std::runtime_error(std::string("cannot load the output module: ") + dlerror());
    }
    InitJob = lookup<Raster_InitJob_Proc>("InitJob");
    InitPage = lookup<Raster_InitPage_Proc>("InitPage");
    BandOut = lookup<Raster_BandOut_Proc>("BandOut");
    TerminatePage = lookup<Raster_TerminatePage_Proc>("TerminatePage");
    DestroyJob = lookup<Raster_DestroyJob_Proc>("DestroyJob");
    ResetJob = lookup<Raster_ResetJob_Proc>("ResetJob");
    TerminatePageEx = lookup<Raster_TerminatePageEx_Proc>("TerminatePageEx");
  }
  ~Output_Module() { dlclose(handle_); }
  Output_Module(const Output_Module&) = delete;
  Output_Module& operator=(const Output_Module&) = delete;

  void* symbol(const char* name) const { return dlsym(handle_, name); }

  Raster_InitJob_Proc InitJob;
  Raster_InitPage_Proc InitPage;
  Raster_BandOut_Proc BandOut;
  Raster_TerminatePage_Proc TerminatePage;
  Raster_DestroyJob_Proc DestroyJob;
  Raster_ResetJob_Proc ResetJob;
  Raster_TerminatePageEx_Proc TerminatePageEx;

 private:
  template <typename Proc>
  Proc lookup(const char* name) {
    void* p = dlsym(handle_, name);
    if (p == nullptr) {
      throw std::runtime_error(std::string("the output module lacks ") + name);
    }
    return reinterpret_cast<Proc>(p);
  }
  void* handle_;
};

// Everything the module handed to the data-write callback, one entry per call.
struct Capture {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> writes;  // length of each call
  std::vector<void*> contexts;   // first argument of each call
  int32_t answer = 1;            // what the callback answers
};
inline Capture* g_capture = nullptr;

extern "C" inline int32_t capture_write(void* context, const void* data, uint32_t length) {
  if (g_capture != nullptr) {
    const auto* p = static_cast<const uint8_t*>(data);
    g_capture->bytes.insert(g_capture->bytes.end(), p, p + length);
    g_capture->writes.push_back(length);
    g_capture->contexts.push_back(context);
    return g_capture->answer;
  }
  return 1;
}

// A consistent set of job records as the device fills them: A4 roll paper portrait at 360 dpi,
// matte black paper 1, colour, bidirectional printing.
struct Sample_Job {
  Sample_Job() {
    info.leadCode = 8;
    info.modeC1 = 7;
    info.colorFlag = 1;
    info.modeC4 = 360;
    info.modeC5 = 360;
    info.modeC6 = 720;
    info.modeC7 = 720;
    info.paperWidth = 2976;
    info.paperHeight = 4209;
    info.printableWidth = 2892;
    info.printableHeight = 4125;
    info.printableWidth2 = 2892;
    info.printableHeight2 = 4125;
    info.feedMargin = 42;
    info.mediaType = 305;
    info.modeC9 = 2;
    info.printFlags = 3 | 4;
    info.feedFlags = 0x80000000u;
    info.sourceCode = 530;
    info.paperCode = 9;
    info.reserved92 = 0xFFFF;
    info.modeC3 = 1;
    info.adjustment = &adjustment;
    info.header = &header;
    info.modulePath = "Z:\\work\\bin\\drv\\Z_KQRT31.DLL";

    adjustment.leadCode = 3;
    adjustment.version = 1759;
    adjustment.inkDensity = 1095;
    adjustment.feedOffset = -70;
    adjustment.pathDelayTime = 5;
    adjustment.paperThick = 1;
    adjustment.suction = 100;
    adjustment.pageDryingTime = 14;
    adjustment.platenGap = 3;
    adjustment.rollTension = 2;

    header.leadCode = 3;
    set_text(header.userName, header.userNameLength, "drafter");
    set_text(header.documentName, header.documentNameLength, "Site A.dwg");
    set_text(header.computerName, header.computerNameLength, "PLOTSTATION");
    set_text(header.driverName, header.driverNameLength, "ZERNA VDI 1.00");
    set_text(header.systemVersion, header.systemVersionLength, "WinNT.6.1");

    colorModules[0] = "Z:\\work\\bin\\drv\\";
    colorModules[1] = nullptr;
    paths.qvbModule = "Z:\\work\\bin\\drv\\Z_KQVB20.DLL";
    paths.lpnModule = "Z:\\work\\bin\\drv\\Z_KLPN64.DLL";
    paths.colorModules = colorModules;
    paths.reserved24 = 1;
    paths.writeData = capture_write;

    page.leadCode = 3;
    page.quality = 12;
    page.reserved12 = 3;
    page.gamma = 180;
  }
  Sample_Job(const Sample_Job&) = delete;
  Sample_Job& operator=(const Sample_Job&) = delete;

  static void set_text(const char*& text, int32_t& length, const char* value) {
    text = value;
    length = static_cast<int32_t>(std::strlen(value));
  }

  Raster_Job_Info info{};
  Raster_Adjustment adjustment{};
  Raster_Job_Header header{};
  const char* colorModules[2] = {};
  Raster_Module_Paths paths{};
  Raster_Page_Info page{};
};

// A band as the device hands it: `rows` rows of `width` pixels starting at row `top` of `pixels`
// (4 bytes per pixel, rows back to back).
struct Band_Call {
  Band_Call(const std::vector<uint8_t>& pixels, int32_t width, int32_t top, int32_t rowCount) {
    info.width = width;
    info.rows = rowCount;
    data.bytesPerRow = width * 4;
    data.rows = pixels.data() + std::size_t(top) * std::size_t(width) * 4;
    rect = {0, top, width, top + rowCount};
  }
  int32_t send(const Output_Module& module, void* job) const {
    return module.BandOut(job, &info, &data, nullptr, &rect, trailer);
  }

  Raster_Band_Info info{};
  Raster_Band_Data data{};
  Raster_Band_Rect rect{};
  uint8_t trailer[kBandTrailerSize] = {};
};

// Sends a page of `height` rows two at a time (a last odd row alone), as end_picture does.
// Returns the first non-zero result, or 0.
inline int32_t send_page_rows(const Output_Module& module, void* job, const std::vector<uint8_t>& pixels,
                              int32_t width, int32_t height) {
  for (int32_t top = 0; top < height; top += 2) {
    const int32_t rows = height - top >= 2 ? 2 : 1;
    if (const int32_t result = Band_Call(pixels, width, top, rows).send(module, job); result != 0) {
      return result;
    }
  }
  return 0;
}

// A page of 4-byte pixels: white, with whatever the test draws on it.
inline std::vector<uint8_t> white_page(int32_t width, int32_t height) {
  std::vector<uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 0xFF);
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    pixels[i] = 0;
  }
  return pixels;
}

inline void set_pixel(std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y, uint8_t r, uint8_t g,
                      uint8_t b) {
  uint8_t* p = pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = 0;
}

}  // namespace module_harness
