// VT_Contour_Set_Data: a clip region made of closed contours (polygons) of floating-point points.
// Reference counted: a rendition holds one reference, and whoever tests against it may hold
// another for the time of the test (VT_Counted_Ref).
#pragma once

#include <cstdint>
#include <vector>

#include "vt_counted.h"
#include "vt_geometry.h"

class VORLA_API VT_Contour_Set_Data : public VT_Counted {
 public:
  // Copies `contour_count` contours whose lengths (points per contour) are in `lengths`, their
  // points one after another in `points` (`point_count` of them). A negative length counts as 0;
  // a contour that runs past the points given is cut to the points left, and later ones get none.
  // Points after the last contour are not kept. Null arrays count as empty.
  VT_Contour_Set_Data(const VT_Point* points, int32_t point_count, const int32_t* lengths,
                      int32_t contour_count);
  ~VT_Contour_Set_Data() override;

  // True when the point lies inside the region: even-odd rule over all contours (a contour inside
  // another makes a hole), a point on an edge counts as inside, z is not looked at. Contours of
  // fewer than three points enclose nothing.
  bool point_inside(const VT_Point& point) const;

  // The points of all contours, one after another.
  const VT_Point* points() const { return m_points.data(); }
  int32_t point_count() const { return static_cast<int32_t>(m_points.size()); }
  // Number of contours and their lengths, as image sources take them.
  int32_t contour_count() const { return static_cast<int32_t>(m_lengths.size()); }
  const int32_t* contour_lengths() const { return m_lengths.data(); }

  // Smallest rectangle holding every point; false (and zeros) for a region without points.
  bool bounds(float& x0, float& y0, float& x1, float& y1) const;

 private:
  std::vector<VT_Point> m_points;
  std::vector<int32_t> m_lengths;
  float m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
};
