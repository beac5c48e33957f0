// Data models (how an image's pixels are stored) and single pixel values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "export.h"
#include "types.h"

namespace Ovaq {

// Describes packed pixels by data type, bits-per-pixel kind and bit count (see types.h).
// A combination the library does not offer gives the pixel type None; an image made from such a
// model is not valid.
class OVAQ_API DataModel {
 public:
  DataModel(int32_t dataType, int32_t bitsKind, int32_t bitCount);
  virtual ~DataModel();
  DataModel(const DataModel&) = default;
  DataModel& operator=(const DataModel&) = default;

  // The storage of one pixel, or PixelType::None for a combination that is not offered.
  PixelType pixelType() const { return m_pixelType; }
  int32_t dataType() const { return m_dataType; }
  int32_t bitsKind() const { return m_bitsKind; }
  int32_t bitCount() const { return m_bitCount; }

  // Number of palette colours (0 without a palette) and colour i (all zero when out of range).
  virtual int32_t paletteSize() const;
  virtual RgbColor paletteColor(int32_t index) const;

 protected:
  void markUnusable() { m_pixelType = PixelType::None; }

 private:
  int32_t m_dataType;
  int32_t m_bitsKind;
  int32_t m_bitCount;
  PixelType m_pixelType;
};

// An 8-bit model whose pixels index a palette of 1 to 256 colours. The colours are copied.
// A count outside 1..256 or a null table gives the pixel type None.
class OVAQ_API RgbPaletteModel : public DataModel {
 public:
  static constexpr int32_t kMaxColors = 256;

  RgbPaletteModel(int32_t colorCount, const RgbColor* colors);
  ~RgbPaletteModel() override;

  int32_t paletteSize() const override;
  RgbColor paletteColor(int32_t index) const override;

 private:
  int32_t m_count;
  std::array<RgbColor, kMaxColors> m_colors{};
};

// One pixel value of a given pixel type; the value is kept in the low bits a pixel of that type has
// (1, 8 or 32; the four bytes of a 32-bit pixel lowest first: red, green, blue, fourth byte).
class ImagePixel {
 public:
  explicit ImagePixel(PixelType type) : m_type(type) {}

  // Sets every bit of the pixel to zero.
  void setToZero() { m_value = 0; }
  // Sets the value, keeping only the bits a pixel of this type has.
  void setValue(uint32_t value) { m_value = value & mask(m_type); }

  PixelType type() const { return m_type; }
  uint32_t value() const { return m_value; }

 private:
  static uint32_t mask(PixelType type) {
    switch (type) {
      case PixelType::Bit1: return 0x1u;
      case PixelType::Byte8: return 0xFFu;
      case PixelType::Rgbx32: return 0xFFFFFFFFu;
      case PixelType::None: break;
    }
    return 0;
  }

  PixelType m_type;
  uint32_t m_value = 0;
};

}  // namespace Ovaq
