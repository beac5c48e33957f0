// Data models: the pixel type a data type, bits kind and bit count make, and the RGB palette model.
#include <ovaq/data_model.h>

namespace Ovaq {

DataModel::DataModel(int32_t dataType, int32_t bitsKind, int32_t bitCount)
    : m_dataType(dataType), m_bitsKind(bitsKind), m_bitCount(bitCount), m_pixelType(PixelType::None) {
  if (dataType != kDataTypePackedUnsigned) {
    return;
  }
  if (bitsKind == kBitsKindBilevel && bitCount == 1) {
    m_pixelType = PixelType::Bit1;
  } else if (bitsKind == kBitsKindByte && bitCount == 8) {
    m_pixelType = PixelType::Byte8;
  } else if (bitsKind == kBitsKindRgbx && bitCount == 32) {
    m_pixelType = PixelType::Rgbx32;
  }
}

DataModel::~DataModel() = default;

int32_t DataModel::paletteSize() const { return 0; }

RgbColor DataModel::paletteColor(int32_t) const { return RgbColor{}; }

RgbPaletteModel::RgbPaletteModel(int32_t colorCount, const RgbColor* colors)
    : DataModel(kDataTypePackedUnsigned, kBitsKindByte, 8), m_count(0) {
  if (colors == nullptr || colorCount < 1 || colorCount > kMaxColors) {
    markUnusable();
    return;
  }
  m_count = colorCount;
  for (int32_t i = 0; i < colorCount; ++i) {
    m_colors[static_cast<size_t>(i)] = colors[i];
  }
}

RgbPaletteModel::~RgbPaletteModel() = default;

int32_t RgbPaletteModel::paletteSize() const { return m_count; }

RgbColor RgbPaletteModel::paletteColor(int32_t index) const {
  return index >= 0 && index < m_count ? m_colors[static_cast<size_t>(index)] : RgbColor{};
}

}  // namespace Ovaq
