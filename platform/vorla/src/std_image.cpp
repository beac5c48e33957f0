// Standard image routines: shared images, bitonal rows and image rows, drawn through the device's
// image-row actions or dot by dot.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "std_draw_common.h"
#include "vorla/vt_standard_draw.h"

namespace {

using namespace vorla_detail;

// A scratch row; empty when no memory could be had (the caller then draws dot by dot).
bool make_row(std::vector<uint8_t>& row, int64_t bytes) {
  try {
    row.assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Only sets bits, never clears them, so each row buffer is zeroed before it is filled. Bits pack
// from the most significant end: bit 10 lands in byte 1 under mask 0x80 >> 2 = 0x20.
void set_bit(uint8_t* row, int64_t bit, bool on) {
  if (on) row[bit >> 3] |= static_cast<uint8_t>(0x80u >> (bit & 7));
}

uint32_t load_color(const uint8_t* pixel) {  // blue, green, red, top byte
  // Bytes {0x10, 0x20, 0x30, 0x40} give the word 0x40302010, with byte 0 lowest.
  return uint32_t{pixel[0]} | uint32_t{pixel[1]} << 8 | uint32_t{pixel[2]} << 16 | uint32_t{pixel[3]} << 24;
}

// Inverse of load_color: 0x40302010 is written back as 0x10, 0x20, 0x30, 0x40.
void store_color(uint8_t* pixel, uint32_t color) {
  pixel[0] = color & 0xFF;
  pixel[1] = (color >> 8) & 0xFF;
  pixel[2] = (color >> 16) & 0xFF;
  pixel[3] = (color >> 24) & 0xFF;
}

// The pixels of one image record, read as colours and indexes.
struct Image_Pixels {
  const VT_Image_Record& image;
  Color_Mapper& map;

  // Row i starts i * stride bytes into the pixels; callers pass only rows between row0 and row1 of
  // the clipped rectangle.
  const uint8_t* row(int64_t i) const { return image.pixels() + i * image.stride(); }
  // Colour word of pixel j of row r.
  uint32_t color(const uint8_t* r, int64_t j) const {
    // Index8 pixels go through the palette, RGB32 pixels are four bytes at 4 * j, and any other
    // kind is read as packed bits in the record's bitonal format.
    switch (image.kind()) {
      case VT_Image_Kind_Index8: return map.palette_color(r[j]);
      case VT_Image_Kind_RGB32: return load_color(r + 4 * j);
      default: return bitonal_color(packed_bit(r, j), image.bitonal_format());
    }
  }
  // What the device's dot takes for pixel j of row r.
  uint32_t dot_color(const uint8_t* r, int64_t j) const {
    // An Index8 pixel goes to the device by its index directly, not through its palette colour and
    // back.
    if (image.kind() == VT_Image_Kind_Index8) return map.from_index(r[j]);
    return map.from_color(color(r, j));
  }
};

// Re-entry guard: a device whose bitonal action leads back to the standard routine gets dots.
thread_local int g_bitonal_depth = 0;

// Raises g_bitonal_depth for its lifetime, so a bitonal action that calls back into these routines
// on the same thread finds bitonal rows unusable and draws dots.
struct Depth_Guard {
  Depth_Guard() { ++g_bitonal_depth; }
  ~Depth_Guard() { --g_bitonal_depth; }
};

// The device's bitonal-row action when it may be used for rows in `device_format`.
bool bitonal_rows_usable(const VT_Renderer_Data& device, VT_Bitonal_Format device_format) {
  const auto& record = device.actions().draw_bitonal_image;
  // Rows are used only when the device format is known, the action is active with a routine and an
  // owner, that routine is not VD_Standard_Draw_DCI_Bitonal_Image itself, and no bitonal action is
  // running on this thread.
  return known_bitonal_format(device_format) && record.active && record.routine && record.owner &&
         record.routine != &VD_Standard_Draw_DCI_Bitonal_Image && g_bitonal_depth == 0;
}

}  // namespace

void VD_Standard_Draw_DCI_Image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                const VT_DCI_Point& point, const VT_Shared_Image& image) {
  const VT_Image_Record* record = image.record();
  // Nothing is drawn without a device, a record or pixels.
  if (!device || !record || !record->pixels()) return;
  const int32_t kind = record->kind();
  // A bitonal image in an unknown format is skipped silently.
  if (kind == VT_Image_Kind_Bitonal && !known_bitonal_format(record->bitonal_format())) return;
  const Row_Rect r = row_rect(point.x, point.y, record->width(), record->height(),
                              drawing_window(*device, rendition));
  if (!r.visible()) return;
  Color_Mapper map(*device);
  const Image_Pixels pixels{*record, map};
  // n counts the visible columns and j0 is the first one's offset within an image row. For an
  // image at x = 10 clipped to columns 15..24, n = 10 and j0 = 5.
  const int64_t n = r.col1 - r.col0 + 1;
  const int64_t j0 = r.col0 - r.left;
  const VT_Renderer_Actions& actions = device->actions();
  const VT_Bitonal_Format device_format = device->current_renderer_options().bitonal_format();

  std::vector<uint8_t> buffer;
  // A clip region in the rendition always forces dot-by-dot drawing.
  bool rows = !rendition.clip_region();
  if (rows) {
    switch (map.color_system()) {
      // Colour system 0 takes index rows. Index8 rows are passed straight from the image, and
      // every other kind needs an n-byte row for the nearest indexes.
      case 0: rows = kind == VT_Image_Kind_Index8 || make_row(buffer, n); break;
      // Colour system 1 takes four bytes per pixel. The byte count n * 4 must fit the int32 passed
      // to the action, and RGB32 rows need no copy.
      case 1: rows = n <= INT32_MAX / 4 && (kind == VT_Image_Kind_RGB32 || make_row(buffer, n * 4)); break;
      // Colour system 2 takes packed bits: 10 columns need (10 + 7) / 8 = 2 bytes.
      case 2: rows = bitonal_rows_usable(*device, device_format) && make_row(buffer, (n + 7) / 8); break;
      default: rows = false;
    }
  }
  // Also reached when no scratch row could be allocated or the colour system is not 0, 1 or 2.
  if (!rows) {
    const Dot_Writer dots(*device, rendition, point.z);
    if (!dots.usable()) return;
    for (int64_t i = r.row0; i <= r.row1; ++i) {
      const uint8_t* src = pixels.row(i);
      for (int64_t j = 0; j < n; ++j) {
        const uint32_t c = pixels.dot_color(src, j0 + j);
        // Image rows run downward from r.top: with top = 100, image row 3 is drawn at y = 97.
        dots.put(r.col0 + j, r.top - i, &c);
      }
    }
    return;
  }
  for (int64_t i = r.row0; i <= r.row1; ++i) {
    const uint8_t* src = pixels.row(i);
    // a and b are the ends of the visible span on this device row.
    const VT_DCI_Point a{static_cast<int32_t>(r.col0), static_cast<int32_t>(r.top - i), point.z};
    const VT_DCI_Point b{static_cast<int32_t>(r.col1), a.y, point.z};
    switch (map.color_system()) {
      case 0: {
        const uint8_t* data = src + j0;
        if (kind != VT_Image_Kind_Index8) {
          for (int64_t j = 0; j < n; ++j) buffer[j] = map.nearest_index(pixels.color(src, j0 + j));
          data = buffer.data();
        }
        vt_call_action(actions.draw_index8_image, rendition, a, b, static_cast<int32_t>(n), data);
        break;
      }
      case 1: {
        const uint8_t* data = src + 4 * j0;
        if (kind != VT_Image_Kind_RGB32) {
          for (int64_t j = 0; j < n; ++j) store_color(&buffer[4 * j], pixels.color(src, j0 + j));
          data = buffer.data();
        }
        vt_call_action(actions.draw_rgb32_image, rendition, a, b, static_cast<int32_t>(n * 4), data);
        break;
      }
      default: {
        // Zeroed for each row because set_bit leaves clear bits untouched.
        std::fill(buffer.begin(), buffer.end(), 0);
        for (int64_t j = 0; j < n; ++j)
          set_bit(buffer.data(), j, bit_of_color(pixels.color(src, j0 + j), device_format));
        // The guard covers only this one action call.
        const Depth_Guard guard;
        // The byte count is (n + 7) / 8, the size of the buffer, and the bits are already in the
        // device's format.
        vt_call_action(actions.draw_bitonal_image, rendition, a, b, static_cast<int32_t>(buffer.size()),
                       buffer.data(), device_format);
      }
    }
  }
}

void VD_Standard_Draw_DCI_Bitonal_Image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                        const VT_DCI_Point& start, const VT_DCI_Point& end,
                                        int32_t row_bytes, const uint8_t* data,
                                        VT_Bitonal_Format format) {
  if (!device || !data || row_bytes < 1 || !known_bitonal_format(format)) return;
  const Window window = drawing_window(*device, rendition);
  // The width is eight columns per byte: row_bytes = 3 gives 24 columns.
  const Row_Rect r = row_rect(start, end, int64_t{row_bytes} * 8, window);
  if (!r.visible()) return;
  const int64_t n = r.col1 - r.col0 + 1;
  const int64_t j0 = r.col0 - r.left;
  const VT_Bitonal_Format device_format = device->current_renderer_options().bitonal_format();
  std::vector<uint8_t> buffer;
  const bool rows = !rendition.clip_region() && bitonal_rows_usable(*device, device_format) &&
                    make_row(buffer, (n + 7) / 8);
  if (!rows) {
    const Dot_Writer dots(*device, rendition, start.z);
    if (!dots.usable()) return;
    Color_Mapper map(*device);
    // Both dot colours are worked out once, before the loop, from the source format.
    const uint32_t set_color = map.from_color(bitonal_color(true, format));
    const uint32_t clear_color = map.from_color(bitonal_color(false, format));
    for (int64_t i = r.row0; i <= r.row1; ++i) {
      const uint8_t* src = data + i * row_bytes;
      for (int64_t j = 0; j < n; ++j) {
        dots.put(r.col0 + j, r.top - i, packed_bit(src, j0 + j) ? &set_color : &clear_color);
      }
    }
    return;
  }
  // When the device's bitonal format differs from the source's, each bit is flipped by comparing
  // it with invert.
  const bool invert = device_format != format;
  // One guard spans every row's action call.
  const Depth_Guard guard;
  for (int64_t i = r.row0; i <= r.row1; ++i) {
    // Source rows lie row_bytes apart.
    const uint8_t* src = data + i * row_bytes;
    std::fill(buffer.begin(), buffer.end(), 0);
    for (int64_t j = 0; j < n; ++j) set_bit(buffer.data(), j, packed_bit(src, j0 + j) != invert);
    const VT_DCI_Point a{static_cast<int32_t>(r.col0), static_cast<int32_t>(r.top - i), start.z};
    const VT_DCI_Point b{static_cast<int32_t>(r.col1), a.y, start.z};
    vt_call_action(device->actions().draw_bitonal_image, rendition, a, b,
                   static_cast<int32_t>(buffer.size()), buffer.data(), device_format);
  }
}

// Draws nothing; every argument is ignored.
void VD_Standard_Draw_DCI_Dot(VT_Renderer_Data*, const VT_Rendition&, const VT_DCI_Point&,
                              const uint32_t*) {}

void VD_Standard_Draw_DC_Image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                               const VT_Point& point, const VT_Shared_Image& image) {
  // Only finite values strictly between about -2^31 and 2^31 are accepted, so the int32 casts
  // below are defined; a point outside that range draws nothing.
  const auto fits = [](float v) { return std::isfinite(v) && v > -2147483649.0f && v < 2147483648.0f; };
  if (!fits(point.x) || !fits(point.y) || !fits(point.z)) return;
  // Casts truncate toward zero: 3.9 becomes 3 and -3.9 becomes -3.
  const VT_DCI_Point p{static_cast<int32_t>(point.x), static_cast<int32_t>(point.y),
                       static_cast<int32_t>(point.z)};
  VD_Standard_Draw_DCI_Image(device, rendition, p, image);
}

// Does nothing; both arguments are ignored.
void VD_Standard_Clear_Drawing_Buffer(VT_Renderer_Data*, const uint32_t*) {}

void VD_Standard_Draw_DCI_Index8_Image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                       const VT_DCI_Point& start, const VT_DCI_Point& end,
                                       int32_t stride, const uint8_t* data) {
  if (!device || !data) return;
  // INT64_MAX leaves the width to come from start and end alone.
  const Row_Rect r = row_rect(start, end, INT64_MAX, drawing_window(*device, rendition));
  if (!r.visible()) return;
  const Dot_Writer dots(*device, rendition, start.z);
  if (!dots.usable()) return;
  Color_Mapper map(*device);
  for (int64_t i = r.row0; i <= r.row1; ++i) {
    // Source rows lie stride bytes apart, and column x reads byte x - r.left.
    const uint8_t* src = data + i * stride;
    for (int64_t x = r.col0; x <= r.col1; ++x) {
      const uint32_t c = map.from_index(src[x - r.left]);
      dots.put(x, r.top - i, &c);
    }
  }
}

void VD_Standard_Draw_DCI_RGB32_Image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                      const VT_DCI_Point& start, const VT_DCI_Point& end,
                                      int32_t row_length, const uint8_t* data) {
  if (!device || !data) return;
  // A positive row length fixes the pixels per row (and the row distance), whatever the width.
  const Window window = drawing_window(*device, rendition);
  const Row_Rect corners = row_rect(start, end, INT64_MAX, window);
  // row_length is in bytes: 40 gives 10 pixels per row. Zero or a negative value falls back to the
  // width between the corners.
  const int64_t per_row = row_length > 0 ? row_length / 4 : corners.width;
  // The rectangle is rebuilt from the corners' top-left and row count, with per_row columns.
  const Row_Rect r = row_rect(corners.left, corners.top, per_row, corners.rows, window);
  // A row_length of 1 to 3 gives per_row = 0, and nothing is drawn.
  if (!r.visible() || per_row <= 0) return;
  const Dot_Writer dots(*device, rendition, start.z);
  if (!dots.usable()) return;
  Color_Mapper map(*device);
  for (int64_t i = r.row0; i <= r.row1; ++i) {
    // Rows lie per_row * 4 bytes apart, whatever the drawn width.
    const uint8_t* src = data + i * per_row * 4;
    for (int64_t x = r.col0; x <= r.col1; ++x) {
      // Pixel bytes are read blue-first through load_color and then mapped to the device's dot
      // colour.
      const uint32_t c = map.from_color(load_color(src + 4 * (x - r.left)));
      dots.put(x, r.top - i, &c);
    }
  }
}
