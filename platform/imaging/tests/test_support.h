// Small helpers shared by the imaging tests.
#pragma once

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <ovaq/image.h>

namespace ovaq_test {

struct Depth {
  const char* name;
  Ovaq::PixelType type;
  int32_t bitsKind;
  int32_t bitCount;
};

inline constexpr Depth kDepths[] = {
    {"1-bit", Ovaq::PixelType::Bit1, 0, 1},
    {"8-bit", Ovaq::PixelType::Byte8, 1, 8},
    {"32-bit", Ovaq::PixelType::Rgbx32, 3, 32},
};

// An image of the depth whose pixels are all `fill`.
inline std::unique_ptr<Ovaq::Image> makeImage(const Depth& depth, int32_t width, int32_t height,
                                              int32_t tileSizeKind = 5, uint32_t fill = 0) {
  const Ovaq::DataModel model(Ovaq::kDataTypePackedUnsigned, depth.bitsKind, depth.bitCount);
  Ovaq::ImagePixel pixel(model.pixelType());
  pixel.setValue(fill);
  return std::make_unique<Ovaq::Image>(Ovaq::Size{width, height}, model, pixel, tileSizeKind);
}

inline std::unique_ptr<Ovaq::ImageContext> makeContext(Ovaq::Image& image) {
  return std::unique_ptr<Ovaq::ImageContext>(image.createContext(Ovaq::kAccessWrite, Ovaq::kContextRevision));
}

// Writes one pixel with the write of the image's depth.
inline bool put(Ovaq::ImageContext& context, Ovaq::PixelType type, int32_t x, int32_t y, uint32_t value) {
  switch (type) {
    case Ovaq::PixelType::Bit1: return context.put1(x, y, static_cast<int32_t>(value & 1u));
    case Ovaq::PixelType::Byte8: return context.put8(x, y, static_cast<uint8_t>(value));
    case Ovaq::PixelType::Rgbx32: return context.put32(x, y, value);
    case Ovaq::PixelType::None: break;
  }
  return false;
}

// Every row of the region, concatenated; empty when no reader can be made.
inline std::vector<uint8_t> readRegion(Ovaq::Image& image, Ovaq::Point origin, Ovaq::Size size) {
  std::unique_ptr<Ovaq::RowReader> reader(image.createRowReader(size, origin, 0));
  std::vector<uint8_t> all;
  if (!reader) {
    return all;
  }
  Ovaq::DataBuffer buffer;
  while (reader->rowsRemaining() > 0) {
    const uint8_t* row = reader->nextRow(buffer);
    if (row == nullptr) {
      break;
    }
    all.insert(all.end(), row, row + reader->rowBytes());
  }
  return all;
}

// The same rows read with the stretches of one value given as runs (at most `capacity` a row), the
// runs written back into each row: the bytes must be readRegion's. The buffer is poisoned before
// every row, so bytes a run leaves out cannot pass for the right ones.
inline std::vector<uint8_t> readRegionWithRuns(Ovaq::Image& image, Ovaq::Point origin, Ovaq::Size size,
                                               int32_t capacity) {
  std::unique_ptr<Ovaq::RowReader> reader(image.createRowReader(size, origin, 0));
  std::vector<uint8_t> all;
  if (!reader) {
    return all;
  }
  Ovaq::DataBuffer buffer;
  std::vector<Ovaq::RowRun> runs(static_cast<size_t>(capacity));
  const size_t bytesPerPixel = image.pixelType() == Ovaq::PixelType::Rgbx32 ? 4 : 1;
  while (reader->rowsRemaining() > 0) {
    buffer.setSize(reader->rowBytes());
    std::memset(buffer.data(), 0xA5, buffer.size());
    int32_t count = -1;
    const uint8_t* row = reader->nextRow(buffer, runs.data(), capacity, &count);
    if (row == nullptr) {
      break;
    }
    std::vector<uint8_t> bytes(row, row + reader->rowBytes());
    int32_t end = 0;
    for (int32_t i = 0; i < count; ++i) {
      const Ovaq::RowRun& run = runs[static_cast<size_t>(i)];
      if (run.first < end || run.count < Ovaq::RowReader::kMinRun || image.pixelType() == Ovaq::PixelType::Bit1) {
        return {};  // out of order, too short, or given for 1-bit rows
      }
      for (int32_t k = run.first; k < run.first + run.count; ++k) {
        std::memcpy(&bytes.at(static_cast<size_t>(k) * bytesPerPixel), &run.value, bytesPerPixel);
      }
      end = run.first + run.count;
    }
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
  return all;
}

inline std::vector<uint8_t> readAll(Ovaq::Image& image) {
  return readRegion(image, {0, 0}, image.size());
}

}  // namespace ovaq_test
