// Images the host hands to drawing actions: bitonal formats, image records and shared images.
#pragma once

#include <cstdint>
#include <vector>

#include "image_source.h"
#include "vt_counted.h"

// What a set bit of a bitonal row means. Rows are packed most significant bit first.
enum VT_Bitonal_Format : int32_t {
  VT_Bitonal_None = 0,           // no bitonal format (not a bitonal device)
  VT_Bitonal_Set_Not_Black = 1,  // a set bit is a pixel of any colour but black, a clear bit black
  VT_Bitonal_Set_Black = 3,      // a set bit is black, a clear bit white
};

// Pixel kind of an image record.
enum VT_Image_Kind : int32_t {
  VT_Image_Kind_Bitonal = 0,  // packed bits in the record's bitonal format
  VT_Image_Kind_Index8 = 1,   // one byte per pixel: an index into the device palette
  VT_Image_Kind_RGB32 = 3,    // four bytes per pixel: blue, green, red, top byte
  VT_Image_Kind_Source = 8,   // rows come from the record's image source on request
};

class VORLA_API VT_Image_Record : public VT_Counted {
 public:
  // A pixel image of kind 0, 1 or 3: copies `height` rows of `width` pixels, `stride` bytes apart,
  // from `rows` (top row first). Null for another kind, a width or height below 1, null rows, a
  // stride shorter than one row, or when no memory could be had.
  static VT_Image_Record* create_pixels(int32_t kind, int32_t width, int32_t height, int32_t stride,
                                        const uint8_t* rows,
                                        VT_Bitonal_Format format = VT_Bitonal_None);
  // An image of kind 8 whose rows come from `source` (copied); width and height from its area.
  // Null when the area is empty or no memory could be had.
  static VT_Image_Record* create_source(const Image_Source& source);
  ~VT_Image_Record() override;

  int32_t kind() const { return m_kind; }
  int32_t width() const { return m_width; }
  // Height in rows; places the image (its given point is the top left corner).
  int32_t height() const { return m_height; }
  // Bytes from one row to the next in pixels(); 0 for kind 8.
  int32_t stride() const { return m_stride; }
  // The rows, top row first; null for kind 8.
  const uint8_t* pixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  VT_Bitonal_Format bitonal_format() const { return m_bitonal_format; }
  // The image source (kind 8); drawers set its busy flag, so it is writable.
  Image_Source& source() { return m_source; }
  const Image_Source& source() const { return m_source; }

  // Bytes one row of `width` pixels of `kind` takes; 0 for kinds without pixels.
  static int64_t row_bytes(int32_t kind, int64_t width);

 private:
  VT_Image_Record() = default;

  int32_t m_kind = VT_Image_Kind_Source;
  int32_t m_height = 0;
  int32_t m_width = 0;
  int32_t m_stride = 0;
  VT_Bitonal_Format m_bitonal_format = VT_Bitonal_None;
  std::vector<uint8_t> m_pixels;
  Image_Source m_source = {};
};

// A handle on an image record shared between the host and the actions that draw it.
class VORLA_API VT_Shared_Image : public VT_Object {
 public:
  VT_Shared_Image() = default;
  // Takes a reference on the record (null gives an empty image).
  explicit VT_Shared_Image(VT_Image_Record* record) noexcept : m_record(record) {}
  ~VT_Shared_Image() override;

  // The record, or null for an empty image.
  VT_Image_Record* record() const { return m_record.get(); }

 private:
  VT_Counted_Ref<VT_Image_Record> m_record;
};
