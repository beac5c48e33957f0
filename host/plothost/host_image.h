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

namespace plothost {

// An image as RGBA rows, top row first; alpha 0 is a transparent pixel.
class Host_Image {
 public:
  virtual ~Host_Image() = default;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // Fills `rgba` (width x 4 bytes) with row y (0 = top).
  virtual void row(int32_t y, uint8_t* rgba) const = 0;

 protected:
  Host_Image(int32_t width, int32_t height) : width_(width), height_(height) {}

 private:
  int32_t width_;
  int32_t height_;
};

// The pixels of a PNG file (any PNG colour type; alpha below 128 counts as transparent). Raises
// Host_Error when the file cannot be read, is no PNG, or is larger than 65536 pixels a side or
// 2^28 pixels.
std::unique_ptr<Host_Image> load_png_image(const std::filesystem::path& file);
// A generated pattern ("checker", "gradient", "rings"; docs/drawing-file.md) of the given size.
// Raises Host_Error for an unknown name.
std::unique_ptr<Host_Image> make_pattern_image(const std::string& name, int32_t width, int32_t height);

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
  int fetches_ = 0;
  int releases_ = 0;
  std::array<uint8_t, 768> cached_palette_{};
  // Rows records handed out and not yet released, keyed by the record's address.
  std::unordered_map<const Image_Source_Rows*, std::unique_ptr<Delivery>> out_;
  std::unordered_map<uint32_t, uint8_t> index_cache_;
};

}  // namespace plothost
