// For the tests of decoded pictures: the plain rule a page's preview follows, over the whole
// picture at once, and a PNG file read back as it is stored.
#pragma once

#include <png.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace picture_support {

// Pixel (X, Y) of the shrunk picture is the mean of the pixels (x, y) of the picture with
// x / factor = X and y / factor = Y, channel by channel, rounded half up.
inline std::vector<uint8_t> shrunk_whole(const std::vector<uint8_t>& picture, uint32_t width, uint32_t height,
                                         uint32_t channels, uint32_t factor) {
  const uint32_t w = (width + factor - 1) / factor, h = (height + factor - 1) / factor;
  std::vector<double> sums(std::size_t{w} * h * channels, 0.0);
  std::vector<double> counts(std::size_t{w} * h, 0.0);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t cell = std::size_t{y / factor} * w + x / factor;
      counts[cell] += 1;
      for (uint32_t c = 0; c < channels; ++c) {
        sums[cell * channels + c] += picture[(std::size_t{y} * width + x) * channels + c];
      }
    }
  }
  std::vector<uint8_t> out(sums.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<uint8_t>(std::floor(sums[i] / counts[i / channels] + 0.5));
  }
  return out;
}

// A PNG file as it is stored: grey (1 byte a pixel) or colour (3), its size and its pixels.
struct Png_File {
  bool colour = false;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// Reads a PNG file back; false when it cannot be read.
inline bool read_png(const std::filesystem::path& path, Png_File& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  file.colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  image.format = file.colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  file.width = image.width;
  file.height = image.height;
  file.pixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, file.pixels.data(), 0, nullptr) != 0;
}

}  // namespace picture_support
