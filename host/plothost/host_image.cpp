// The images the host hands to the device: PNG files read row by row (or whole), generated
// patterns, and the image source that delivers their rows in the form the device asks for.
#include "host/plothost/host_image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include <vorla/vt_contour_set.h>
#include <vorla/vt_counted.h>

#include "host/plothost/host_error.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kMaxSide = 65536;
constexpr int64_t kMaxPixels = int64_t{1} << 28;

class Rgba_Image final : public Host_Image {
 public:
  Rgba_Image(int32_t width, int32_t height, std::vector<uint8_t> pixels)
      : Host_Image(width, height), pixels_(std::move(pixels)) {}
  void row(int32_t y, uint8_t* rgba) const override {
    const std::size_t bytes = static_cast<std::size_t>(width()) * 4;
    std::memcpy(rgba, pixels_.data() + static_cast<std::size_t>(y) * bytes, bytes);
  }

 private:
  std::vector<uint8_t> pixels_;
};

bool size_allowed(uint32_t width, uint32_t height) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && int64_t{width} * height <= kMaxPixels;
}

}  // namespace

std::string shown_name(const fs::path& file) {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  const fs::path relative = ec ? fs::path() : file.lexically_proximate(here);
  return quoted_path(relative.empty() || *relative.begin() == ".." ? file : relative);
}

namespace {

std::string too_large(const fs::path& file) {
  return "the PNG " + shown_name(file) + " is larger than an image may be (65536 a side, 2^28 pixels)";
}

// Why a PNG file cannot be plotted and what to do, in plain words: `why` is libpng's reason, or the
// system's for a file that did not open.
std::string unreadable(const fs::path& file, std::string_view why) {
  const auto has = [&](std::string_view part) { return why.find(part) != std::string_view::npos; };
  std::string reason = not_a_file_reason(file);
  std::string remedy = "name a PNG file in the drawing (a relative name is taken from the drawing's folder)";
  if (!reason.empty()) {
  } else if (has("Not a PNG file")) {
    reason = "it is not a PNG file";
  } else if (has("CRC error")) {
    reason = "it is damaged (a part of it does not match its checksum)";
    remedy = "save the picture again as a PNG";
  } else if (has("Read Error") || has("Not enough image data") || has("unexpected end") || has("truncated")) {
    reason = "it is cut short (the file ends before its picture does)";
    remedy = "save the picture again as a PNG";
  } else if (has("IDAT") || has("invalid") || has("incorrect") || has("too far back")) {
    reason = "its picture data is damaged";
    remedy = "save the picture again as a PNG";
  } else {
    reason = "it cannot be read (" + std::string(why) + ")";
    remedy = "save the picture again as a PNG";
  }
  return "cannot read the PNG " + shown_name(file) + ": " + reason + "; " + remedy;
}

// Alpha is taken as on or off.
void alpha_on_or_off(uint8_t* rgba, std::size_t bytes) {
  for (std::size_t i = 3; i < bytes; i += 4) rgba[i] = rgba[i] >= 128 ? 255 : 0;
}

// ---- PNG files row by row, through libpng -------------------------------------------------------------
//
// libpng reports errors by longjmp: every function below that calls libpng sets the jump point
// itself and holds no object with a destructor, so a longjmp crosses nothing but libpng and it.

struct Png_Reader {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  bool whole = false;       // libpng gives its RGBA rows only whole
  char message[256] = {};   // why the last step failed
};

void on_png_error(png_structp png, png_const_charp text) {
  auto* reader = static_cast<Png_Reader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", text);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Opens the file and reads its header; false (with the reason) when it is no PNG.
bool png_begin(Png_Reader& r, const char* path) {
  r.file = std::fopen(path, "rb");
  if (!r.file) {
    std::snprintf(r.message, sizeof r.message, "%s", std::strerror(errno));
    return false;
  }
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_png_error, on_png_warning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    std::snprintf(r.message, sizeof r.message, "libpng could not start");
    return false;
  }
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, r.file);
  png_read_info(r.png, r.info);
  r.width = png_get_image_width(r.png, r.info);
  r.height = png_get_image_height(r.png, r.info);
  // What the whole-image reading converts beyond what rows give: interlacing, 16-bit channels
  // (taken as linear light) and colour-space chunks (converted to sRGB).
  r.whole = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE || png_get_bit_depth(r.png, r.info) > 8 ||
            png_get_valid(r.png, r.info, PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP | PNG_INFO_cHRM) != 0;
  return true;
}

// Prepares reading every row as stored (every pass of an interlaced file): answers the bytes of a
// row in `row_bytes`.
bool png_prepare_rows(Png_Reader& r, int& passes, png_size_t& row_bytes) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  row_bytes = png_get_rowbytes(r.png, r.info);
  return true;
}

// Reads every row into the one row buffer, then the end of the file.
bool png_read_rows_and_end(Png_Reader& r, int passes, uint8_t* row) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < r.height; ++y) png_read_row(r.png, row, nullptr);
  }
  png_read_end(r.png, nullptr);
  return true;
}

// Reads the file through, keeping one row at a time: a damaged file fails here.
bool png_read_through(Png_Reader& r) {
  int passes = 1;
  png_size_t row_bytes = 0;
  if (!png_prepare_rows(r, passes, row_bytes)) return false;
  std::vector<uint8_t> row(row_bytes);
  return png_read_rows_and_end(r, passes, row.data());
}

// Asks libpng for 8-bit RGBA rows.
bool png_start_rows(Png_Reader& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_expand(r.png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_gray_to_rgb(r.png);
  png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != png_size_t{r.width} * 4) {
    std::snprintf(r.message, sizeof r.message, "rows of an unexpected size");
    return false;
  }
  return true;
}

bool png_next_row(Png_Reader& r, uint8_t* rgba) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_row(r.png, rgba, nullptr);
  return true;
}

void png_end(Png_Reader& r) {
  if (r.png) png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
  if (r.file) std::fclose(r.file);
  r.png = nullptr;
  r.info = nullptr;
  r.file = nullptr;
}

// The whole image through libpng's simplified reading; an empty text, or why it failed.
std::string decode_whole(const fs::path& file, Png_Facts& facts, std::vector<uint8_t>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    const std::string why = image.message;
    png_image_free(&image);
    return unreadable(file, why);
  }
  if (!size_allowed(image.width, image.height)) {
    png_image_free(&image);
    return too_large(file);
  }
  image.format = PNG_FORMAT_RGBA;
  pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    return unreadable(file, why);
  }
  alpha_on_or_off(pixels.data(), pixels.size());
  facts.width = static_cast<int32_t>(image.width);
  facts.height = static_cast<int32_t>(image.height);
  return {};
}

// A checked PNG file, decoded when its rows are asked for: row by row, or whole on the first row.
class Png_Image final : public Host_Image {
 public:
  Png_Image(fs::path file, const Png_Facts& facts)
      : Host_Image(facts.width, facts.height), file_(std::move(file)), facts_(facts) {}
  ~Png_Image() override { png_end(reader_); }
  Png_Image(const Png_Image&) = delete;
  Png_Image& operator=(const Png_Image&) = delete;

  void row(int32_t y, uint8_t* rgba) const override {
    const std::size_t bytes = static_cast<std::size_t>(width()) * 4;
    if (failure_.empty() && (facts_.whole ? whole_row(y, rgba) : next_row(y, rgba))) {
      alpha_on_or_off(rgba, bytes);
      return;
    }
    std::memset(rgba, 0, bytes);
  }
  std::string failure() const override { return failure_; }

 private:
  bool whole_row(int32_t y, uint8_t* rgba) const {
    if (pixels_.empty()) {
      Png_Facts facts;
      failure_ = decode_whole(file_, facts, pixels_);
      if (failure_.empty() && (facts.width != width() || facts.height != height())) failure_ = changed();
      if (!failure_.empty()) return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(width()) * 4;
    std::memcpy(rgba, pixels_.data() + static_cast<std::size_t>(y) * bytes, bytes);
    return true;
  }
  // Rows come in order while an image is drawn; an earlier row starts the file again.
  bool next_row(int32_t y, uint8_t* rgba) const {
    if (!reader_.png || y < next_) {
      png_end(reader_);
      reader_ = Png_Reader{};
      next_ = 0;
      if (!png_begin(reader_, file_.c_str()) || reader_.whole || reader_.width != static_cast<uint32_t>(width()) ||
          reader_.height != static_cast<uint32_t>(height()) || !png_start_rows(reader_)) {
        failure_ = reader_.message[0] ? unreadable(file_, reader_.message) : changed();
        return false;
      }
    }
    for (; next_ <= y; ++next_) {
      if (!png_next_row(reader_, rgba)) {
        failure_ = unreadable(file_, reader_.message);
        return false;
      }
    }
    return true;
  }
  std::string changed() const { return "the PNG " + shown_name(file_) + " changed while it was plotted"; }

  fs::path file_;
  Png_Facts facts_;
  mutable Png_Reader reader_;
  mutable int32_t next_ = 0;             // the row the reader gives next
  mutable std::vector<uint8_t> pixels_;  // a whole image, once decoded
  mutable std::string failure_;
};

uint32_t isqrt(uint64_t v) {
  uint64_t r = 0;
  uint64_t bit = uint64_t{1} << 62;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<uint32_t>(r);
}

// Colours of the patterns, in the host's convention (red, green, blue).
constexpr uint8_t kPatternColours[6][3] = {{220, 30, 30}, {30, 140, 40}, {20, 60, 200},
                                           {230, 160, 0}, {140, 20, 160}, {0, 150, 170}};

class Pattern_Image final : public Host_Image {
 public:
  Pattern_Image(Pattern pattern, int32_t width, int32_t height) : Host_Image(width, height), pattern_(pattern) {}
  void row(int32_t y, uint8_t* rgba) const override { row_part(y, 0, width(), rgba); }
  void row_part(int32_t y, int32_t x0, int32_t x1, uint8_t* rgba) const override {
    for (int32_t x = std::max(x0, 0); x < std::min(x1, width()); ++x)
      pixel(x, y, rgba + static_cast<std::size_t>(x) * 4);
  }

 private:
  static void set(uint8_t* p, const uint8_t* rgb, uint8_t alpha) {
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
    p[3] = alpha;
  }
  static void clear(uint8_t* p) { p[0] = p[1] = p[2] = 255, p[3] = 0; }

  void pixel(int32_t x, int32_t y, uint8_t* p) const {
    if (pattern_ == Pattern::checker) {
      // 16-pixel squares: coloured ones (by square row) and transparent ones.
      const int32_t sx = x / 16;
      const int32_t sy = y / 16;
      if ((sx + sy) % 2 == 0) {
        set(p, kPatternColours[sy % 6], 255);
      } else {
        clear(p);
      }
    } else if (pattern_ == Pattern::gradient) {
      // Red grows to the right, green downwards; opaque everywhere.
      const uint8_t rgb[3] = {static_cast<uint8_t>(width() > 1 ? int64_t{x} * 255 / (width() - 1) : 0),
                              static_cast<uint8_t>(height() > 1 ? int64_t{y} * 255 / (height() - 1) : 0), 128};
      set(p, rgb, 255);
    } else {
      // Rings 12 pixels wide around the centre, every other one transparent, nothing outside the
      // inscribed disc.
      const int64_t dx = 2 * int64_t{x} + 1 - width();
      const int64_t dy = 2 * int64_t{y} + 1 - height();
      const uint32_t d = isqrt(static_cast<uint64_t>(dx * dx + dy * dy)) / 2;
      const int32_t radius = std::min(width(), height()) / 2;
      const uint32_t ring = d / 12;
      if (static_cast<int64_t>(d) >= radius || ring % 2 == 1) {
        clear(p);
      } else {
        set(p, kPatternColours[(ring / 2) % 6], 255);
      }
    }
  }

  Pattern pattern_;
};

// Whether the colour (red, green, blue) sets a bit of a bitonal page: on a white (not black)
// background only black does, on a black background everything but black does (as a dot does).
bool bitonal_bit(const uint8_t* rgb, bool white_background) {
  const bool black = rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
  return white_background ? black : !black;
}

}  // namespace

std::unique_ptr<Host_Image> load_png_image(const fs::path& file) {
  Png_Facts facts;
  std::vector<uint8_t> pixels;
  const std::string failure = decode_whole(file, facts, pixels);
  if (!failure.empty()) throw Host_Error(failure);
  return std::make_unique<Rgba_Image>(facts.width, facts.height, std::move(pixels));
}

Png_Facts check_png_image(const fs::path& file) {
  Png_Reader reader;
  bool read = png_begin(reader, file.c_str());
  const Png_Facts facts{static_cast<int32_t>(reader.width), static_cast<int32_t>(reader.height), reader.whole};
  // The size first: a file that is refused by it is not read through.
  std::string refused;
  if (read && !size_allowed(reader.width, reader.height)) {
    refused = too_large(file);
  } else if (read && facts.whole && int64_t{facts.width} * facts.height > kMaxWholePngPixels) {
    refused = "the PNG " + shown_name(file) +
              " is decoded whole (interlaced, 16 bits a channel or with a colour space chunk) and is larger than "
              "2^26 pixels; save it without those to plot it";
  } else if (read) {
    read = png_read_through(reader);
  }
  const std::string why = reader.message;
  png_end(reader);
  if (!read) throw Host_Error(unreadable(file, why));
  if (!refused.empty()) throw Host_Error(refused);
  return facts;
}

std::unique_ptr<Host_Image> open_png_image(const fs::path& file, const Png_Facts& facts) {
  return std::make_unique<Png_Image>(file, facts);
}

std::unique_ptr<Host_Image> make_pattern_image(Pattern pattern, int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) throw Host_Error("bad pattern size");
  return std::make_unique<Pattern_Image>(pattern, width, height);
}

std::unique_ptr<Host_Image> make_pattern_image(const std::string& name, int32_t width, int32_t height) {
  const auto pattern = pattern_of(name);
  if (!pattern) throw Host_Error("unknown pattern '" + name + "'");
  return make_pattern_image(*pattern, width, height);
}

Image_Cache::Image_Cache(const Drawing& drawing) : drawing_(drawing) {
  // Each file is checked once, and named with the first line that draws it.
  png_.resize(drawing.files.size());
  std::vector<bool> checked(drawing.files.size(), false);
  for (const Drawing_Call& call : drawing.calls) {
    if (call.kind != Call_Kind::image || call.image_form != Image_Form::png || checked[call.a]) continue;
    checked[call.a] = true;
    try {
      png_[call.a] = check_png_image(drawing.png_of(call));
    } catch (const Host_Error& e) {
      throw Host_Error(shown_name(drawing.file) + ":" + std::to_string(call.line) + ": " + e.what());
    }
  }
}

std::unique_ptr<Host_Image> Image_Cache::open(const Drawing_Call& call) const {
  if (call.image_form == Image_Form::png) return open_png_image(drawing_.png_of(call), png_.at(call.a));
  return make_pattern_image(call.pattern(), call.width(), call.height());
}

std::pair<int32_t, int32_t> Image_Cache::size_of(const Drawing_Call& call) const {
  if (call.image_form != Image_Form::png) return {call.width(), call.height()};
  const Png_Facts& facts = png_.at(call.a);
  return {facts.width, facts.height};
}

struct Image_Feeder::Delivery {
  Image_Source_Rows rows{};
  std::vector<uint8_t> bytes;
};

Image_Feeder::Image_Feeder(const Host_Image& image, bool transparent) : image_(image), transparent_(transparent) {}

Image_Feeder::~Image_Feeder() = default;

VT_Image_Record* Image_Feeder::make_record() {
  Image_Source source{};
  source.area = Image_Source_Rect{0, 0, image_.width() - 1, image_.height() - 1};
  source.fetch = &Image_Feeder::fetch;
  source.release = &Image_Feeder::release;
  source.transparent = transparent_ ? 1 : 0;
  source.foreground[0] = source.foreground[1] = source.foreground[2] = 0;
  source.user_data = this;
  return VT_Image_Record::create_source(source);
}

Image_Source_Rows* Image_Feeder::fetch(Image_Source_Request* request, void* user_data, void**) {
  auto* self = static_cast<Image_Feeder*>(user_data);
  if (!self || !request) return nullptr;
  ++self->fetches_;
  try {
    return self->deliver(*request);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int32_t Image_Feeder::release(Image_Source_Rows* rows, void* user_data, void*) {
  auto* self = static_cast<Image_Feeder*>(user_data);
  if (!self) return 0;
  ++self->releases_;
  self->out_.erase(rows);
  return 0;
}

uint8_t Image_Feeder::nearest_index(const uint8_t* palette, uint32_t rgb) {
  if (std::memcmp(cached_palette_.data(), palette, cached_palette_.size()) != 0) {
    std::memcpy(cached_palette_.data(), palette, cached_palette_.size());
    index_cache_.clear();
  }
  if (const auto hit = index_cache_.find(rgb); hit != index_cache_.end()) return hit->second;
  const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 256; ++i) {
    if (i == 254) continue;  // the transparency marker of 8-bit requests
    const int dr = palette[i * 3] - r, dg = palette[i * 3 + 1] - g, db = palette[i * 3 + 2] - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  index_cache_.emplace(rgb, static_cast<uint8_t>(best));
  return static_cast<uint8_t>(best);
}

Image_Source_Rows* Image_Feeder::deliver(const Image_Source_Request& request) {
  const int32_t width = image_.width();
  const int32_t height = image_.height();
  const int32_t low = request.area.y0;
  const int32_t high = request.area.y1;
  if (request.area.x0 != 0 || request.area.x1 != width - 1 || low < 0 || high < low || high >= height) return nullptr;
  const int bits = request.bits_per_pixel;
  std::size_t stride = 0;
  switch (bits) {
    case 32: stride = static_cast<std::size_t>(width) * 4; break;
    case 8:
    case 2: stride = static_cast<std::size_t>(width); break;
    case 1: stride = (static_cast<std::size_t>(width) + 7) / 8; break;
    default: return nullptr;
  }
  if (bits == 8 && !request.palette) return nullptr;
  const int32_t rows = high - low + 1;

  // The clip region, as the request hands it over (whole device pixels).
  VT_Counted_Ref<VT_Contour_Set_Data> clip;
  if (request.clip_points && request.clip_contour_lengths && request.clip_contour_count > 0) {
    int64_t count = 0;
    for (int32_t c = 0; c < request.clip_contour_count; ++c) count += std::max(0, request.clip_contour_lengths[c]);
    std::vector<VT_Point> points(static_cast<std::size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
      points[static_cast<std::size_t>(i)] = VT_Point{static_cast<float>(request.clip_points[2 * i]),
                                                    static_cast<float>(request.clip_points[2 * i + 1]), 0.0f};
    }
    clip = VT_Counted_Ref<VT_Contour_Set_Data>(new VT_Contour_Set_Data(
        points.data(), static_cast<int32_t>(count), request.clip_contour_lengths, request.clip_contour_count));
  }

  auto delivery = std::make_unique<Delivery>();
  delivery->bytes.assign(stride * static_cast<std::size_t>(rows), 0);
  std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * 4);
  const uint16_t marker16 = static_cast<uint16_t>(request.transparent_marker[0] | request.transparent_marker[1] << 8);
  const uint16_t background16 = static_cast<uint16_t>(request.background[0] | request.background[1] << 8);
  const bool white_background = bits == 1 || background16 == 2;

  // The columns and rows the page may show, with a pixel to spare on every side; the device reads
  // nothing beyond them, so the rest is delivered unmade (as transparent pixels).
  const bool bounded = window_width_ > 0 && window_height_ > 0;
  constexpr int64_t kSpare = 2;
  const auto seen_x0 = static_cast<int32_t>(bounded ? std::clamp<int64_t>(-kSpare - int64_t{left_}, 0, width) : 0);
  const auto seen_x1 = static_cast<int32_t>(
      bounded ? std::clamp<int64_t>(int64_t{window_width_} + kSpare + 1 - left_, seen_x0, width) : width);
  const auto row_seen = [&](int32_t device_y) {
    return !bounded || (device_y >= -kSpare && device_y <= int64_t{window_height_} + kSpare);
  };

  // A pixel the device is handed: its colour when visible, else the request's mark of no pixel
  // (packed bits take the pixel's colour whether visible or not).
  const auto put = [&](uint8_t* out, int32_t x, const uint8_t* p, bool visible) {
    switch (bits) {
      case 32:
        if (visible) {
          out[x * 4] = p[0], out[x * 4 + 1] = p[1], out[x * 4 + 2] = p[2], out[x * 4 + 3] = 255;
        } else {
          out[x * 4] = request.transparent_marker[0], out[x * 4 + 1] = request.transparent_marker[1];
          out[x * 4 + 2] = request.transparent_marker[2], out[x * 4 + 3] = 0;
        }
        break;
      case 8:
        out[x] = visible ? nearest_index(request.palette, uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2])
                         : static_cast<uint8_t>(marker16);
        break;
      case 2:
        out[x] = !visible ? 0 : bitonal_bit(p, white_background) ? 1 : 2;
        break;
      default:
        if (p && bitonal_bit(p, white_background)) out[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        break;
    }
  };
  const auto put_unseen = [&](uint8_t* out, int32_t x0, int32_t x1) {
    if (bits == 8) {
      std::memset(out + x0, static_cast<uint8_t>(marker16), static_cast<std::size_t>(x1 - x0));
    } else if (bits == 32) {
      for (int32_t x = x0; x < x1; ++x) put(out, x, nullptr, false);
    }  // 2 and 1 bits: the zeros the delivery starts with
  };

  for (int32_t r = 0; r < rows; ++r) {
    const int32_t image_row = (height - 1 - high) + r;  // the chunk's top row first
    uint8_t* out = delivery->bytes.data() + stride * static_cast<std::size_t>(r);
    const int32_t device_y = top_ - image_row;
    if (!row_seen(device_y)) {
      put_unseen(out, 0, width);
      continue;
    }
    image_.row_part(image_row, seen_x0, seen_x1, rgba.data());
    put_unseen(out, 0, seen_x0);
    for (int32_t x = seen_x0; x < seen_x1; ++x) {
      const uint8_t* p = rgba.data() + static_cast<std::size_t>(x) * 4;
      bool visible = !(transparent_ && p[3] == 0);
      if (visible && clip) {
        visible = clip->point_inside(VT_Point{static_cast<float>(left_ + x), static_cast<float>(device_y), 0.0f});
      }
      put(out, x, p, visible);
    }
    put_unseen(out, seen_x1, width);
  }
  delivery->rows.first_row = delivery->bytes.data();
  delivery->rows.row_distance = static_cast<int32_t>(stride);
  Image_Source_Rows* handed = &delivery->rows;
  out_.emplace(handed, std::move(delivery));
  return handed;
}

}  // namespace plothost
