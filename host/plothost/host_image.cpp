#include "host/plothost/host_image.h"

#include <png.h>

#include <cstring>
#include <limits>

#include <vorla/vt_contour_set.h>
#include <vorla/vt_counted.h>

#include "host/plothost/host_error.h"

namespace plothost {
namespace {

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
  Pattern_Image(std::string name, int32_t width, int32_t height) : Host_Image(width, height), name_(std::move(name)) {}
  void row(int32_t y, uint8_t* rgba) const override {
    for (int32_t x = 0; x < width(); ++x) pixel(x, y, rgba + static_cast<std::size_t>(x) * 4);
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
    if (name_ == "checker") {
      // 16-pixel squares: coloured ones (by square row) and transparent ones.
      const int32_t sx = x / 16;
      const int32_t sy = y / 16;
      if ((sx + sy) % 2 == 0) {
        set(p, kPatternColours[sy % 6], 255);
      } else {
        clear(p);
      }
    } else if (name_ == "gradient") {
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

  std::string name_;
};

// Whether the colour (red, green, blue) sets a bit of a bitonal page: on a white (not black)
// background only black does, on a black background everything but black does (as a dot does).
bool bitonal_bit(const uint8_t* rgb, bool white_background) {
  const bool black = rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
  return white_background ? black : !black;
}

}  // namespace

std::unique_ptr<Host_Image> load_png_image(const std::filesystem::path& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    const std::string why = image.message[0] ? image.message : "unreadable";
    png_image_free(&image);
    throw Host_Error("cannot read the PNG " + file.string() + ": " + why);
  }
  if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide ||
      int64_t{image.width} * image.height > kMaxPixels) {
    png_image_free(&image);
    throw Host_Error("the PNG " + file.string() + " is larger than an image may be (65536 a side, 2^28 pixels)");
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    throw Host_Error("cannot read the PNG " + file.string() + ": " + why);
  }
  // Alpha is taken as on or off.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = pixels[i] >= 128 ? 255 : 0;
  return std::make_unique<Rgba_Image>(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height),
                                      std::move(pixels));
}

std::unique_ptr<Host_Image> make_pattern_image(const std::string& name, int32_t width, int32_t height) {
  if (name != "checker" && name != "gradient" && name != "rings") throw Host_Error("unknown pattern '" + name + "'");
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) throw Host_Error("bad pattern size");
  return std::make_unique<Pattern_Image>(name, width, height);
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
  const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF), b = static_cast<int>(rgb & 0xFF);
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

  for (int32_t r = 0; r < rows; ++r) {
    const int32_t image_row = (height - 1 - high) + r;  // the chunk's top row first
    image_.row(image_row, rgba.data());
    uint8_t* out = delivery->bytes.data() + stride * static_cast<std::size_t>(r);
    const int32_t device_y = top_ - image_row;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = rgba.data() + static_cast<std::size_t>(x) * 4;
      bool visible = !(transparent_ && p[3] == 0);
      if (visible && clip) {
        visible = clip->point_inside(VT_Point{static_cast<float>(left_ + x), static_cast<float>(device_y), 0.0f});
      }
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
          if (bitonal_bit(p, white_background)) out[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
          break;
      }
    }
  }
  delivery->rows.first_row = delivery->bytes.data();
  delivery->rows.row_distance = static_cast<int32_t>(stride);
  Image_Source_Rows* handed = &delivery->rows;
  out_.emplace(handed, std::move(delivery));
  return handed;
}

}  // namespace plothost
