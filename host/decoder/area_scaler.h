// Shrinking a picture by a whole factor while its rows pass by, for the preview of a decoded page:
// memory for one row of sums, whatever the picture's height.
#pragma once

#include <cstdint>
#include <vector>

namespace printer_stream {

// Each pixel of the shrunk picture is the mean of the factor x factor block of pixels it covers
// (the blocks at the right and bottom edges cover what is left there), channel by channel,
// rounded to the nearest whole value (halves up).
class Area_Scaler {
 public:
  // A width x height picture of `channels` bytes a pixel (1 grey, 3 RGB); factor at least 1.
  Area_Scaler(uint32_t width, uint32_t height, uint32_t channels, uint32_t factor);

  // The size of the shrunk picture: width / factor and height / factor, rounded up.
  uint32_t width() const { return out_width_; }
  uint32_t height() const { return out_height_; }

  // Takes the next row of the picture, top to bottom (width x channels bytes). When it completes a
  // row of the shrunk picture, answers that row (width() x channels bytes, valid until the next
  // call); otherwise null.
  const uint8_t* add_row(const uint8_t* row);

  // The smallest factor that gives a picture no longer than `side` on either side (side >= 1).
  static uint32_t factor_for(uint32_t width, uint32_t height, uint32_t side);

 private:
  uint32_t width_, height_, channels_, factor_;
  uint32_t out_width_, out_height_;
  uint32_t row_ = 0;            // rows taken so far
  uint32_t rows_in_block_ = 0;  // of the block row under way
  std::vector<uint64_t> sums_;  // per shrunk pixel and channel
  std::vector<uint8_t> out_;
};

}  // namespace printer_stream
