#include "vorla/vt_contour_set.h"

#include <algorithm>

VT_Contour_Set_Data::VT_Contour_Set_Data(const VT_Point* points, int32_t point_count,
                                         const int32_t* lengths, int32_t contour_count) {
  if (!points || point_count < 0) point_count = 0;
  if (!lengths || contour_count < 0) contour_count = 0;
  int32_t left = point_count;
  m_lengths.reserve(static_cast<size_t>(contour_count));
  for (int32_t c = 0; c < contour_count; ++c) {
    const int32_t n = std::clamp(lengths[c], int32_t{0}, left);
    m_lengths.push_back(n);
    left -= n;
  }
  m_points.assign(points, points + (point_count - left));
  if (!m_points.empty()) {
    m_x0 = m_x1 = m_points[0].x;
    m_y0 = m_y1 = m_points[0].y;
    for (const VT_Point& p : m_points) {
      m_x0 = std::min(m_x0, p.x);
      m_x1 = std::max(m_x1, p.x);
      m_y0 = std::min(m_y0, p.y);
      m_y1 = std::max(m_y1, p.y);
    }
  }
}

VT_Contour_Set_Data::~VT_Contour_Set_Data() = default;

bool VT_Contour_Set_Data::bounds(float& x0, float& y0, float& x1, float& y1) const {
  x0 = m_x0;
  y0 = m_y0;
  x1 = m_x1;
  y1 = m_y1;
  return !m_points.empty();
}

bool VT_Contour_Set_Data::point_inside(const VT_Point& point) const {
  if (m_points.empty()) return false;
  // Float coordinates are exact in double, and so are their differences and products, so a point
  // on an edge is found exactly.
  const double px = point.x;
  const double py = point.y;
  if (!(px >= m_x0 && px <= m_x1 && py >= m_y0 && py <= m_y1)) return false;
  bool inside = false;
  size_t base = 0;
  for (const int32_t n : m_lengths) {
    const VT_Point* c = m_points.data() + base;
    base += static_cast<size_t>(n);
    if (n < 3) continue;
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
      const double ax = c[j].x, ay = c[j].y, bx = c[i].x, by = c[i].y;
      const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
      if (cross == 0.0 && px >= std::min(ax, bx) && px <= std::max(ax, bx) &&
          py >= std::min(ay, by) && py <= std::max(ay, by)) {
        return true;
      }
      // Half-open in y, so a vertex on the ray is counted once.
      if ((ay > py) != (by > py)) {
        const double x_cross = ax + (py - ay) * (bx - ax) / (by - ay);
        if (px < x_cross) inside = !inside;
      }
    }
  }
  return inside;
}
