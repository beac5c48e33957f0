// Images the host hands to the device through an image source (shared images of kind 8): the
// pixels of a PNG file or of a generated pattern, delivered chunk by chunk in the pixel format the
// device asks for, with transparent pixels and pixels outside the clip region marked as the
// request says.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <vorla/vt_image.h>

#include "host/plothost/drawing.h"

namespace plothost {

// An image as RGBA rows, top row first; alpha 0 is a transparent pixel.
class Host_Image {
 public:
  virtual ~Host_Image() = default;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // Fills `rgba` (width x 4 bytes) with row y (0 = top). A row that cannot be had (a file that
  // changed since it was checked) is filled transparent and failure() says why.
  virtual void row(int32_t y, uint8_t* rgba) const = 0;
  // Fills at least columns x0 to x1 - 1 of row y (the rest of `rgba` may keep what it held); an
  // image that can only be had row by row fills the whole row.
  virtual void row_part(int32_t y, int32_t /*x0*/, int32_t /*x1*/, uint8_t* rgba) const { row(y, rgba); }
  // Why a row could not be had; empty when every row was.
  virtual std::string failure() const { return {}; }

 protected:
  Host_Image(int32_t width, int32_t height) : width_(width), height_(height) {}

 private:
  int32_t width_;
  int32_t height_;
};

// Decoded PNG pixels held at once, at most: a PNG that libpng can give row by row (not interlaced,
// 8 bits or fewer per channel, no colour-space chunk) is decoded one row at a time; any other is
// decoded whole, and is refused when it is larger than this (64 Mi pixels, 256 MiB).
inline constexpr int64_t kMaxWholePngPixels = int64_t{1} << 26;

// What checking a PNG file found out.
struct Png_Facts {
  int32_t width = 0;
  int32_t height = 0;
  bool whole = false;  // decoded whole rather than row by row
};

// Reads the whole PNG file through once, keeping nothing, so that a file that is no PNG, is
// damaged or is too large is refused before a plot starts. Raises Host_Error (the file and the
// reason) otherwise: no PNG, a damaged one, larger than 65536 pixels a side or 2^28 pixels, or
// decoded whole and larger than kMaxWholePngPixels.
Png_Facts check_png_image(const std::filesystem::path& file);
// The pixels of a checked PNG file (any PNG colour type; alpha below 128 counts as transparent),
// decoded as they are asked for: row by row when rows come in order (an earlier row starts the
// file again), or whole on the first row for a file of `facts.whole`. Nothing is read before the
// first row; the decoded pixels go with the image.
std::unique_ptr<Host_Image> open_png_image(const std::filesystem::path& file, const Png_Facts& facts);
// The pixels of a PNG file decoded whole, at once: the plain reading that the row-by-row decoding
// equals pixel for pixel. Raises Host_Error as check_png_image does (without the whole-image cap).
std::unique_ptr<Host_Image> load_png_image(const std::filesystem::path& file);
// A generated pattern (docs/drawing-file.md) of the given size. Raises Host_Error for an unknown
// name or a size outside 1 to 65536.
std::unique_ptr<Host_Image> make_pattern_image(Pattern pattern, int32_t width, int32_t height);
std::unique_ptr<Host_Image> make_pattern_image(const std::string& name, int32_t width, int32_t height);

// The images of a drawing's image sources: its PNG files are checked when the cache is made, and
// each image call gets its image afresh, to be dropped after the call, so that no PNG stays decoded
// longer than it is drawn.
// A file of the drawing as messages name it: relative to the working folder when it lies under it,
// as the user named the drawing, else its whole path.
std::string shown_name(const std::filesystem::path& file);

class Image_Cache {
 public:
  // Checks every PNG file the drawing names. Raises Host_Error "FILE:LINE: ..." for one that cannot
  // be read. `drawing` must outlive the cache.
  explicit Image_Cache(const Drawing& drawing);
  // The image of an image-source call (png or pattern) of the drawing.
  std::unique_ptr<Host_Image> open(const Drawing_Call& call) const;
  // The width and height of an image-source call's image, in pixels.
  std::pair<int32_t, int32_t> size_of(const Drawing_Call& call) const;

 private:
  const Drawing& drawing_;
  std::vector<Png_Facts> png_;  // per file of the drawing
};

// Delivers an image to the device through the callbacks of an image source.
class Image_Feeder {
 public:
  // `image` must outlive the feeder; `transparent` becomes the source's transparency flag.
  Image_Feeder(const Host_Image& image, bool transparent);
  ~Image_Feeder();
  Image_Feeder(const Image_Feeder&) = delete;
  Image_Feeder& operator=(const Image_Feeder&) = delete;
  // The device position of the image's top left pixel, so that pixels outside a clip region that
  // the device passes with a request can be marked.
  void place(int32_t left, int32_t top) {
    left_ = left;
    top_ = top;
  }
  // The device's window (its page is at most a pixel wider and higher): the pixels that fall
  // outside it are never made, so an image costs only what the page can show. 0 x 0: every pixel.
  void window(int32_t width, int32_t height) {
    window_width_ = width;
    window_height_ = height;
  }
  // A new image record of kind 8 whose source calls this feeder back (the caller holds it in a
  // VT_Shared_Image); null when it cannot be made.
  VT_Image_Record* make_record();

  int fetches() const { return fetches_; }
  int releases() const { return releases_; }

 private:
  struct Delivery;
  static Image_Source_Rows* fetch(Image_Source_Request* request, void* user_data, void** context);
  static int32_t release(Image_Source_Rows* rows, void* user_data, void* context);
  Image_Source_Rows* deliver(const Image_Source_Request& request);
  uint8_t nearest_index(const uint8_t* palette, uint32_t rgb);

  const Host_Image& image_;
  bool transparent_;
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t window_width_ = 0;
  int32_t window_height_ = 0;
  int fetches_ = 0;
  int releases_ = 0;
  std::array<uint8_t, 768> cached_palette_{};
  // Rows records handed out and not yet released, keyed by the record's address.
  std::unordered_map<const Image_Source_Rows*, std::unique_ptr<Delivery>> out_;
  std::unordered_map<uint32_t, uint8_t> index_cache_;
};

}  // namespace plothost
