// Helpers shared by the standard drawing routines: the drawable window, the device's dot action,
// and the mapping of host colours to what the device's dot takes.
#pragma once

#include <cstdint>

#include "vorla/vt_renderer_data.h"
#include "vorla/vt_rendition.h"

namespace vorla_detail {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Device positions the routines may hand on, both limits included; `valid` false: none.
struct Window {
  int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool valid = false;
};

// The window of the current renderer options (the device's when the current have none), cut to
// the bounds of the rendition's clip region.
Window drawing_window(const VT_Renderer_Data& device, const VT_Rendition& rendition);

// Calls the device's dot action (a copy of the record taken at construction).
class Dot_Writer {
 public:
  Dot_Writer(VT_Renderer_Data& device, const VT_Rendition& rendition, int32_t z)
      : m_record(device.actions().draw_dci_dot), m_rendition(rendition), m_z(z) {}
  bool usable() const { return m_record.active && m_record.routine && m_record.owner; }
  void put(int64_t x, int64_t y, const uint32_t* color) const {
    const VT_DCI_Point p{static_cast<int32_t>(x), static_cast<int32_t>(y), m_z};
    m_record.routine(m_record.owner, m_rendition, p, color);
  }
  // Dots at x0 to x1 (both included) of row y, left to right, with the rendition's colour. The
  // record is read once into locals, which a call cannot change, instead of once per dot; the point
  // handed on is const to the action, so only its x is stored again for each dot.
  void put_span(int64_t x0, int64_t x1, int64_t y) const {
    const auto routine = m_record.routine;
    VT_Renderer_Data* const owner = m_record.owner;
    const VT_Rendition& rendition = m_rendition;
    VT_DCI_Point p{0, static_cast<int32_t>(y), m_z};
    for (int64_t x = x0; x <= x1; ++x) {
      p.x = static_cast<int32_t>(x);
      routine(owner, rendition, p, nullptr);
    }
  }

 private:
  VT_Action_Record<VT_Dot_Action> m_record;
  const VT_Rendition& m_rendition;
  int32_t m_z;
};

// Turns host colours and palette indexes into the colour a dot of the device's colour system
// takes: in the indexed system a palette index (nearest colour), otherwise a colour word.
class Color_Mapper {
 public:
  explicit Color_Mapper(const VT_Renderer_Data& device);

  int32_t color_system() const { return m_color_system; }
  // Colour word (red in bits 16-23) to a dot colour.
  uint32_t from_color(uint32_t color);
  // Device palette index to a dot colour.
  uint32_t from_index(uint8_t index) const;
  // Colour word of a palette entry (opaque black when the palette has no such entry).
  uint32_t palette_color(uint8_t index) const;
  // Index of the palette entry nearest to the colour (squared distance, lowest index on a tie).
  uint8_t nearest_index(uint32_t color);

 private:
  static constexpr int kCacheSize = 1024;
  const VT_Palette& m_palette;
  int32_t m_color_system;
  uint32_t m_cache_key[kCacheSize] = {};  // colour | 1 << 24 when the slot is filled
  uint8_t m_cache_index[kCacheSize] = {};
};

// The pixel at `bit` of a packed row (most significant bit first).
inline bool packed_bit(const uint8_t* row, int64_t bit) {
  return (row[bit >> 3] >> (7 - (bit & 7))) & 1;
}
// Colour word of a set or clear bit in `format` (1 or 3): black or white.
inline uint32_t bitonal_color(bool set, VT_Bitonal_Format format) {
  if (format == VT_Bitonal_Set_Black) return set ? kBlack : kWhite;
  return set ? kWhite : kBlack;
}
inline bool known_bitonal_format(int32_t format) {
  return format == VT_Bitonal_Set_Not_Black || format == VT_Bitonal_Set_Black;
}
// The bit a colour takes in `format` (1 or 3).
inline bool bit_of_color(uint32_t color, VT_Bitonal_Format format) {
  const bool black = (color & 0xFFFFFFu) == 0;
  return format == VT_Bitonal_Set_Black ? black : !black;
}

// Rows and columns of a row rectangle (start and end corners in any order) that lie in the window.
// Row i (from 0, the top row) is at device y = top - i.
struct Row_Rect {
  int64_t left = 0, top = 0;         // the rectangle's first column and top row
  int64_t width = 0, rows = 0;       // full size
  int64_t col0 = 0, col1 = -1;       // visible columns (device x)
  int64_t row0 = 0, row1 = -1;       // visible rows (indexes from the top)
  bool visible() const { return col0 <= col1 && row0 <= row1; }
};
Row_Rect row_rect(int64_t left, int64_t top, int64_t width, int64_t rows, const Window& window);
// The same for the rectangle between two corners, at most `width_limit` pixels wide.
Row_Rect row_rect(const VT_DCI_Point& start, const VT_DCI_Point& end, int64_t width_limit,
                  const Window& window);

}  // namespace vorla_detail
