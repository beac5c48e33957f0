// Area_Scaler: each block of factor x factor pixels summed as its rows pass and given as its mean.
#include "host/decoder/area_scaler.h"

#include <algorithm>

namespace printer_stream {

Area_Scaler::Area_Scaler(uint32_t width, uint32_t height, uint32_t channels, uint32_t factor)
    : width_(width),
      height_(height),
      channels_(channels),
      factor_(std::max<uint32_t>(factor, 1)),
      out_width_(static_cast<uint32_t>((uint64_t{width} + factor_ - 1) / factor_)),
      out_height_(static_cast<uint32_t>((uint64_t{height} + factor_ - 1) / factor_)),
      sums_(std::size_t{out_width_} * channels),
      out_(std::size_t{out_width_} * channels) {}

uint32_t Area_Scaler::factor_for(uint32_t width, uint32_t height, uint32_t side) {
  const uint64_t longer = std::max(width, height);
  const uint64_t s = std::max<uint32_t>(side, 1);
  return static_cast<uint32_t>(std::max<uint64_t>((longer + s - 1) / s, 1));
}

const uint8_t* Area_Scaler::add_row(const uint8_t* row) {
  if (row_ == height_) return nullptr;
  const std::size_t block_bytes = std::size_t{factor_} * channels_;
  const std::size_t row_bytes = std::size_t{width_} * channels_;
  for (uint32_t bx = 0; bx < out_width_; ++bx) {
    const std::size_t begin = bx * block_bytes;
    const std::size_t end = std::min(begin + block_bytes, row_bytes);
    uint64_t* sum = &sums_[std::size_t{bx} * channels_];
    // Sums of one block row fit 32 bits (at most 255 x the factor a channel); the running sums
    // over the block's rows take 64.
    if (channels_ == 3) {
      uint32_t r = 0, g = 0, b = 0;
      for (std::size_t i = begin; i < end; i += 3) {
        r += row[i];
        g += row[i + 1];
        b += row[i + 2];
      }
      sum[0] += r;
      sum[1] += g;
      sum[2] += b;
    } else {
      for (uint32_t c = 0; c < channels_; ++c) {
        uint32_t s = 0;
        for (std::size_t i = begin + c; i < end; i += channels_) s += row[i];
        sum[c] += s;
      }
    }
  }
  ++row_;
  ++rows_in_block_;
  if (rows_in_block_ < factor_ && row_ < height_) return nullptr;
  for (uint32_t bx = 0; bx < out_width_; ++bx) {
    const uint64_t columns = std::min<uint64_t>(factor_, uint64_t{width_} - uint64_t{bx} * factor_);
    const uint64_t count = columns * rows_in_block_;
    for (uint32_t c = 0; c < channels_; ++c) {
      const std::size_t i = std::size_t{bx} * channels_ + c;
      out_[i] = static_cast<uint8_t>((sums_[i] + count / 2) / count);
      sums_[i] = 0;
    }
  }
  rows_in_block_ = 0;
  return out_.data();
}

}  // namespace printer_stream
