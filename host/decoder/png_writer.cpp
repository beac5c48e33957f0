// PNG output through libpng. libpng reports errors by longjmp, so every libpng call is made from a
// small frame that calls setjmp and keeps no object with a destructor: a longjmp crosses nothing
// but libpng and that frame.
#include "host/decoder/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <exception>

namespace printer_stream {

struct Png_Writer::State {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {};
};

namespace {

void on_error(png_structp png, png_const_charp text) {
  auto* state = static_cast<Png_Writer::State*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "libpng: %s", text);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

bool start(Png_Writer::State& state, std::FILE* file, uint32_t width, uint32_t height, int colour_type) {
  if (setjmp(png_jmpbuf(state.png))) return false;
  png_init_io(state.png, file);
  // Pages are mostly white: fast compression with the Up filter keeps large pages quick.
  png_set_compression_level(state.png, 1);
  png_set_filter(state.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(state.png, state.info, width, height, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(state.png, state.info);
  return true;
}

bool row(Png_Writer::State& state, const uint8_t* data) {
  if (setjmp(png_jmpbuf(state.png))) return false;
  png_write_row(state.png, data);
  return true;
}

bool end(Png_Writer::State& state) {
  if (setjmp(png_jmpbuf(state.png))) return false;
  png_write_end(state.png, nullptr);
  return true;
}

}  // namespace

Png_Writer::Png_Writer() = default;

Png_Writer::~Png_Writer() {
  if (state_ && state_->png) png_destroy_write_struct(&state_->png, state_->info ? &state_->info : nullptr);
  if (file_) std::fclose(file_);
}

std::string Png_Writer::fail(std::string why) {
  failure_ = std::move(why);
  return failure_;
}

std::string Png_Writer::open(const std::string& path, uint32_t width, uint32_t height, Colour colour) {
  if (state_ || file_) return fail("the picture is open already");
  if (width == 0 || height == 0) return fail("a picture needs at least one row and one column");
  path_ = path;
  height_ = height;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return fail("cannot create " + path + ": " + std::strerror(errno));
  state_ = std::make_unique<State>();
  state_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state_.get(), on_error, on_warning);
  if (state_->png) state_->info = png_create_info_struct(state_->png);
  if (!state_->png || !state_->info) return fail("libpng could not start");
  if (!start(*state_, file_, width, height, colour == Colour::grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB)) {
    return fail(state_->message);
  }
  return {};
}

std::string Png_Writer::write_row(const uint8_t* data) {
  if (!failure_.empty()) return failure_;
  if (!state_) return fail("the picture is not open");
  if (rows_ == height_) return fail("more rows than the picture's " + std::to_string(height_));
  if (!row(*state_, data)) return fail(state_->message);
  ++rows_;
  return {};
}

std::string Png_Writer::finish() {
  if (!failure_.empty()) return failure_;
  if (!state_) return fail("the picture is not open");
  if (rows_ != height_) {
    return fail("the picture ends after " + std::to_string(rows_) + " of " + std::to_string(height_) + " rows");
  }
  if (!end(*state_)) return fail(state_->message);
  png_destroy_write_struct(&state_->png, &state_->info);
  state_.reset();
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) return fail("cannot write " + path_ + ": " + std::strerror(errno));
  return {};
}

std::string write_png(const std::string& path, uint32_t width, uint32_t height,
                      const std::function<const uint8_t*()>& nextRow) {
  Png_Writer writer;
  std::string failure = writer.open(path, width, height, Png_Writer::Colour::rgb);
  try {
    for (uint32_t y = 0; failure.empty() && y < height; ++y) {
      const uint8_t* rgb = nextRow();
      if (!rgb) return "the picture ends after " + std::to_string(y) + " of " + std::to_string(height) + " rows";
      failure = writer.write_row(rgb);
    }
  } catch (const std::exception& e) {
    return e.what();
  }
  return failure.empty() ? writer.finish() : failure;
}

}  // namespace printer_stream
