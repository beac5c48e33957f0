// Raster_Buffer: the page image of the asked kind made with its write context, and released.
#include "device/raster_buffer.h"

#include <algorithm>
#include <new>

Raster_Buffer::~Raster_Buffer() { release(); }

void Raster_Buffer::create_indexed(int32_t width, int32_t height, const Ovaq::RgbColor* palette) {
  release();
  if (palette != nullptr) {
    m_data_model.reset(new (std::nothrow) Ovaq::RgbPaletteModel(Ovaq::RgbPaletteModel::kMaxColors, palette));
  }
  m_width = width;
  m_height = height;
  make_image();
}

void Raster_Buffer::create(int32_t width, int32_t height, int32_t kind, int32_t /*reserved*/, int32_t data_type) {
  release();
  switch (kind) {
    case kRasterKindBitonal:
      m_data_model.reset(new (std::nothrow) Ovaq::DataModel(data_type, Ovaq::kBitsKindBilevel, 1));
      break;
    case kRasterKindByte:
      m_data_model.reset(new (std::nothrow) Ovaq::DataModel(data_type, Ovaq::kBitsKindByte, 8));
      break;
    case kRasterKindRgb:
      m_data_model.reset(new (std::nothrow) Ovaq::DataModel(data_type, Ovaq::kBitsKindRgbx, 32));
      break;
    default:
      break;  // no data model, so no image: the caller sees an empty buffer
  }
  m_width = width;
  m_height = height;
  make_image();
}

void Raster_Buffer::make_image() {
  if (!m_data_model) {
    return;
  }
  Ovaq::ImagePixel zero(m_data_model->pixelType());
  zero.setToZero();
  m_image.reset(new (std::nothrow) Ovaq::Image(Ovaq::Size{m_width, m_height}, *m_data_model, zero,
                                               kRasterTileSizeKind));
  if (m_image) {
    m_image->setClearValue(zero);
    m_image->clear();
  }
  m_data_model.reset();
  if (m_image) {
    m_context.reset(m_image->createContext(kRasterAccessKind, kRasterContextValue));
  }
}

void Raster_Buffer::release() {
  m_pending_dots.drop();  // the image they were for is going
  m_context.reset();
  m_data_model.reset();
  m_image.reset();
}

void Raster_Buffer::put_index_row(int32_t x, int32_t y, int32_t count, const uint8_t* bytes) {
  if (!m_context || !m_image || m_image->pixelType() != Ovaq::PixelType::Byte8 || count < 1 ||
      bytes == nullptr) {
    return;
  }
  flush_dots();
  // One byte write per value. Values whose column lies outside the image would be refused by the
  // context anyway; skipping them keeps the column arithmetic inside 32 bits.
  const int64_t width = m_image->size().width;
  const int64_t first = x < 0 ? -int64_t{x} : 0;
  const int64_t last = std::min<int64_t>(count, width - x);  // one past the last value inside
  for (int64_t i = first; i < last; ++i) {
    m_context->put8(static_cast<int32_t>(x + i), y, bytes[i]);
  }
}
