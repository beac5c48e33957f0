// The page image buffer: owns the page image and its write context, and is the only place that
// makes them. The device holds one as m_raster; the shared-image conversion makes a second one as
// a scratch buffer.
#pragma once

#include <cstdint>
#include <memory>

#include <ovaq/data_model.h>
#include <ovaq/image.h>

#include "device/pending_dots.h"

// Pixel kinds of Raster_Buffer::create.
inline constexpr int32_t kRasterKindBitonal = 0;  // 1 bit per pixel
inline constexpr int32_t kRasterKindByte = 1;     // 8 bits, no palette
inline constexpr int32_t kRasterKindRgb = 3;      // 32 bits: red, green, blue, fourth byte
// Imaging data type of every page image.
inline constexpr int32_t kRasterImageDataType = Ovaq::kDataTypePackedUnsigned;
// What the buffer asks of the imaging library for every image.
inline constexpr int32_t kRasterTileSizeKind = 5;
inline constexpr int32_t kRasterAccessKind = Ovaq::kAccessWrite;
inline constexpr int32_t kRasterContextValue = Ovaq::kContextRevision;

class Raster_Buffer {
 public:
  Raster_Buffer() = default;
  // Releases the image, as release() does.
  virtual ~Raster_Buffer();
  Raster_Buffer(const Raster_Buffer&) = delete;
  Raster_Buffer& operator=(const Raster_Buffer&) = delete;

  // Makes an 8-bit page image of width x height pixels whose data model is the 256-colour
  // `palette`, every pixel index 0. Any image held before is released first. Results are not
  // checked here: callers test m_image, m_image->isValid() and m_context. A null palette leaves the
  // buffer empty.
  void create_indexed(int32_t width, int32_t height, const Ovaq::RgbColor* palette);

  // Makes a page image of `kind` (kRasterKindBitonal, kRasterKindByte or kRasterKindRgb) and the
  // imaging data type, every pixel zero; `reserved` is not used. Any image held before is released
  // first. Another kind leaves the buffer empty (no image, no context). Results are not checked
  // here, as for create_indexed.
  void create(int32_t width, int32_t height, int32_t kind, int32_t reserved, int32_t data_type);

  // Frees the write context and the image; all three pointers are empty afterwards. Width and
  // height stay. Does nothing on an empty buffer. Dots still waiting go with the image.
  void release();

  // Writes the dots that wait in m_pending_dots. Whatever reads or writes the page image other than
  // the dot actions calls this first, so that the image holds every dot drawn before.
  void flush_dots() { m_pending_dots.flush(); }

  // Writes count 8-bit values from `bytes` into image row y at columns x, x + 1, ..., one put8 per
  // value. Writes nothing for a count below 1, a null `bytes`, without an 8-bit image, or for
  // pixels outside the image.
  void put_index_row(int32_t x, int32_t y, int32_t count, const uint8_t* bytes);

  int32_t m_width = 0;   // image width in pixels
  int32_t m_height = 0;  // image height in rows
  std::unique_ptr<Ovaq::DataModel> m_data_model;  // only while an image is being made
  std::unique_ptr<Ovaq::Image> m_image;           // the page image, or empty
  std::unique_ptr<Ovaq::ImageContext> m_context;  // its write context, or empty
  // Dots drawn into the image but not yet written (see pending_dots.h).
  Pending_Dots m_pending_dots;

 private:
  // Makes image and context from m_data_model (when there is one) and drops the model.
  void make_image();
};
