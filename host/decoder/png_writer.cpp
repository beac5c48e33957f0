// PNG output through libpng. libpng reports errors by longjmp, so the frame that calls setjmp
// pulls each row and hands it on, and keeps no object with a destructor: a longjmp crosses
// nothing but libpng and that frame.
#include "host/decoder/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace printer_stream {
namespace {

struct Png_State {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {};
};

void on_error(png_structp png, png_const_charp text) {
  auto* state = static_cast<Png_State*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "libpng: %s", text);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Everything that libpng may leave by longjmp happens in here.
bool write_rows(Png_State& state, std::FILE* file, uint32_t width, uint32_t height,
                const std::function<const uint8_t*()>& nextRow) {
  if (setjmp(png_jmpbuf(state.png))) {
    return false;
  }
  png_init_io(state.png, file);
  // Pages are mostly white: fast compression with the Up filter keeps large pages quick.
  png_set_compression_level(state.png, 1);
  png_set_filter(state.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(state.png, state.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(state.png, state.info);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* rgb = nextRow();
    if (rgb == nullptr) {
      std::snprintf(state.message, sizeof state.message, "the picture ends after %u of %u rows", y, height);
      return false;
    }
    png_write_row(state.png, rgb);
  }
  png_write_end(state.png, nullptr);
  return true;
}

}  // namespace

std::string write_png(const std::string& path, uint32_t width, uint32_t height,
                      const std::function<const uint8_t*()>& nextRow) {
  if (width == 0 || height == 0) {
    return "a picture needs at least one row and one column";
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return "cannot create " + path + ": " + std::strerror(errno);
  }
  Png_State state;
  state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  if (state.png != nullptr) {
    state.info = png_create_info_struct(state.png);
  }
  bool ok = state.png != nullptr && state.info != nullptr;
  if (!ok) {
    std::snprintf(state.message, sizeof state.message, "libpng could not start");
  } else {
    try {
      ok = write_rows(state, file, width, height, nextRow);
    } catch (const std::exception& e) {
      std::snprintf(state.message, sizeof state.message, "%s", e.what());
      ok = false;
    }
  }
  png_destroy_write_struct(state.png != nullptr ? &state.png : nullptr, state.info != nullptr ? &state.info : nullptr);
  if (std::fclose(file) != 0 && ok) {
    return "cannot write " + path + ": " + std::strerror(errno);
  }
  return ok ? std::string() : state.message;
}

}  // namespace printer_stream
