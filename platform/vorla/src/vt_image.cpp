// Image records: row sizes per image kind, records copied from rows or made from an image source.
#include "vorla/vt_image.h"

#include <cstring>
#include <new>

#include "vorla/vt_document_info.h"

// Bytes in one packed row. Bitonal rows hold eight pixels a byte, rounded up, so width 10 gives
// (10 + 7) / 8 = 2. Index8 takes one byte a pixel and RGB32 four. Any other kind, including the
// source kind, and any width of zero or less give 0.
int64_t VT_Image_Record::row_bytes(int32_t kind, int64_t width) {
  if (width <= 0) return 0;
  switch (kind) {
    case VT_Image_Kind_Bitonal: return (width + 7) / 8;
    case VT_Image_Kind_Index8: return width;
    case VT_Image_Kind_RGB32: return width * 4;
    default: return 0;
  }
}

VT_Image_Record* VT_Image_Record::create_pixels(int32_t kind, int32_t width, int32_t height,
                                                int32_t stride, const uint8_t* rows,
                                                VT_Bitonal_Format format) {
  const int64_t bytes = row_bytes(kind, width);
  // A stride shorter than the packed row would make the caller's rows overlap, so it is refused
  // along with empty sizes and null rows.
  if (bytes <= 0 || height <= 0 || !rows || stride < bytes) return nullptr;
  auto* record = new VT_Image_Record;
  if (!record) return nullptr;
  try {
    // A failed allocation is caught and turned into a null result after the half-built record is
    // freed.
    record->m_pixels.resize(static_cast<size_t>(bytes) * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    delete record;
    return nullptr;
  }
  // Row i is read at rows + i * stride and written at i * bytes, so bitonal width 10 with stride 4
  // reads bytes 0-1, 4-5, 8-9 and packs them at 0-1, 2-3, 4-5.
  for (int32_t i = 0; i < height; ++i) {
    std::memcpy(record->m_pixels.data() + static_cast<size_t>(i) * static_cast<size_t>(bytes),
                rows + static_cast<ptrdiff_t>(i) * stride, static_cast<size_t>(bytes));
  }
  record->m_kind = kind;
  record->m_width = width;
  record->m_height = height;
  // The record keeps the packed row size as its stride, not the caller's.
  record->m_stride = static_cast<int32_t>(bytes);
  record->m_bitonal_format = format;
  return record;
}

VT_Image_Record* VT_Image_Record::create_source(const Image_Source& source) {
  // The area's corners are inclusive and the sizes are summed in 64 bits: x0 2 and x1 5 give width
  // 4, and a span from INT32_MIN to INT32_MAX cannot overflow before the range check.
  const int64_t width = int64_t{source.area.x1} - source.area.x0 + 1;
  const int64_t height = int64_t{source.area.y1} - source.area.y0 + 1;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
  auto* record = new VT_Image_Record;
  if (!record) return nullptr;
  record->m_kind = VT_Image_Kind_Source;
  record->m_width = static_cast<int32_t>(width);
  record->m_height = static_cast<int32_t>(height);
  record->m_source = source;
  return record;
}

VT_Image_Record::~VT_Image_Record() = default;

VT_Shared_Image::~VT_Shared_Image() = default;

VT_Document_Info::VT_Document_Info(const wchar_t* document_path)
    : m_document_path(document_path ? document_path : L"") {}

VT_Document_Info::~VT_Document_Info() = default;
