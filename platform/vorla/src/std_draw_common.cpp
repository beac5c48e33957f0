// The drawable window, the device's dot action and the colour mapping of the standard routines.
#include "std_draw_common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorla_detail {

Window drawing_window(const VT_Renderer_Data& device, const VT_Rendition& rendition) {
  const VT_Renderer_Options& current = device.current_renderer_options();
  const VT_Renderer_Options& own = device.renderer_options();
  const VT_Renderer_Options& o =
      (current.window_width() > 0 && current.window_height() > 0) ? current : own;
  Window w;
  if (o.window_width() <= 0 || o.window_height() <= 0) return w;
  w.x0 = o.window_x();
  w.y0 = o.window_y();
  // Positions are handed on as 32-bit values: a window reaching past the range ends at its edge.
  w.x1 = std::min<int64_t>(w.x0 + o.window_width(), INT32_MAX);
  w.y1 = std::min<int64_t>(w.y0 + o.window_height(), INT32_MAX);
  if (const VT_Contour_Set_Data* clip = rendition.clip_region()) {
    float x0, y0, x1, y1;
    if (!clip->bounds(x0, y0, x1, y1)) return w;  // an empty region: nothing lies inside
    // Non-finite bounds cannot narrow anything down; leave the window as it is then.
    if (std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
      // Bounds of any size, cut to a range that int64 holds on both sides.
      const auto whole = [](double v) { return static_cast<int64_t>(std::clamp(v, -4e18, 4e18)); };
      const auto lo = [&](float v) { return whole(std::floor(double{v})); };
      const auto hi = [&](float v) { return whole(std::ceil(double{v})); };
      w.x0 = std::max(w.x0, lo(x0));
      w.y0 = std::max(w.y0, lo(y0));
      w.x1 = std::min(w.x1, hi(x1));
      w.y1 = std::min(w.y1, hi(y1));
    }
  }
  w.valid = w.x0 <= w.x1 && w.y0 <= w.y1;
  return w;
}

Color_Mapper::Color_Mapper(const VT_Renderer_Data& device)
    : m_palette(device.renderer_options().palette().size() > 0
                    ? device.renderer_options().palette()
                    : device.current_renderer_options().palette()),
      m_color_system(device.current_renderer_options().color_system()) {}

uint32_t Color_Mapper::from_color(uint32_t color) {
  return m_color_system == 0 ? nearest_index(color) : color;
}

uint32_t Color_Mapper::from_index(uint8_t index) const {
  return m_color_system == 0 ? index : palette_color(index);
}

uint32_t Color_Mapper::palette_color(uint8_t index) const {
  const VT_Palette_Entry* e = m_palette.entry(index);
  return e ? e->color : kBlack;
}

uint8_t Color_Mapper::nearest_index(uint32_t color) {
  const uint32_t rgb = color & 0xFFFFFFu;
  const uint32_t key = rgb | 1u << 24;
  const uint32_t slot = (rgb ^ (rgb >> 10) ^ (rgb >> 20)) & (kCacheSize - 1);
  if (m_cache_key[slot] == key) return m_cache_index[slot];
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int best = 0;
  int best_distance = 1 << 30;
  for (int i = 0, n = m_palette.size(); i < n; ++i) {
    const uint32_t c = m_palette.entry(i)->color;
    const int dr = int((c >> 16) & 0xFF) - r, dg = int((c >> 8) & 0xFF) - g, db = int(c & 0xFF) - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = i;
      if (d == 0) break;
    }
  }
  m_cache_key[slot] = key;
  m_cache_index[slot] = static_cast<uint8_t>(best);
  return static_cast<uint8_t>(best);
}

Row_Rect row_rect(int64_t left, int64_t top, int64_t width, int64_t rows, const Window& window) {
  Row_Rect r;
  r.left = left;
  r.top = top;
  r.width = width;
  r.rows = rows;
  if (!window.valid || width <= 0 || rows <= 0) return r;
  r.col0 = std::max(left, window.x0);
  r.col1 = std::min(left + width - 1, window.x1);
  r.row0 = std::max<int64_t>(0, top - window.y1);
  r.row1 = std::min(rows - 1, top - window.y0);
  return r;
}

Row_Rect row_rect(const VT_DCI_Point& start, const VT_DCI_Point& end, int64_t width_limit,
                  const Window& window) {
  const int64_t left = std::min(start.x, end.x);
  const int64_t top = std::max(start.y, end.y);
  const int64_t width = std::min(int64_t{std::max(start.x, end.x)} - left + 1, width_limit);
  const int64_t rows = top - std::min(start.y, end.y) + 1;
  return row_rect(left, top, width, rows, window);
}

}  // namespace vorla_detail
