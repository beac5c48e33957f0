// VT_Contour_Set_Data: a clip region made of closed contours (polygons) of floating-point points.
// Reference counted: a rendition holds one reference, and whoever tests against it may hold
// another for the time of the test (VT_Counted_Ref).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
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
  //
  // The answer along a scanline is worked out once, as the x positions where it changes, for the
  // last few scanlines asked (a fill asks along rows, a block dot over a few adjacent rows); it is
  // the answer point_inside_uncached gives. Only the edges that meet the scanline are looked at, so
  // the time does not grow with the region's other edges. Like the reference count, the object is
  // used by one thread at a time.
  bool point_inside(const VT_Point& point) const {
    const double px = point.x;
    const double py = point.y;
    Scan_Line& line = m_scan[scan_slot(py)];
    if (!line.valid || line.key != std::bit_cast<uint64_t>(py)) [[unlikely]] {
      return point_inside_miss(point);
    }
    if (!(px >= m_x0 && px <= m_x1)) return false;
    if (line.breaks.size() > kInlineBreaks) [[unlikely]] return line.initial != (breaks_up_to(line, px) % 2 != 0);
    bool inside = line.initial;
    for (const double x : line.breaks) {
      if (px < x) break;
      inside = !inside;
    }
    return inside;
  }
  // The same answer, worked out over every edge without the scanline cache (a reference for tests).
  bool point_inside_uncached(const VT_Point& point) const;

  // The points of all contours, one after another.
  const VT_Point* points() const { return m_points.data(); }
  int32_t point_count() const { return static_cast<int32_t>(m_points.size()); }
  // Number of contours and their lengths, as image sources take them.
  int32_t contour_count() const { return static_cast<int32_t>(m_lengths.size()); }
  const int32_t* contour_lengths() const { return m_lengths.data(); }

  // Smallest rectangle holding every point; false (and zeros) for a region without points.
  bool bounds(float& x0, float& y0, float& x1, float& y1) const;

 private:
  // The answer along one scanline y, as a function of x: `initial` left of the first break, and
  // the opposite from each break's x on (included), up to the next one.
  struct Scan_Line {
    uint64_t key = 0;     // bits of the scanline's y
    bool valid = false;   // the answer below is that of `key`
    int32_t asks = 0;     // while not valid: how often `key` was asked
    bool initial = false;
    size_t cursor = 0;    // breaks at or left of the x asked last
    std::vector<double> breaks;
  };
  // The edges by their extent in y and the work space of a scanline (vt_contour_set.cpp); made when
  // a question first needs them.
  struct Edge_Index;
  static constexpr int kScanLines = 8;
  static constexpr int32_t kScanAsks = 4;
  static constexpr size_t kInlineBreaks = 8;

  // The slot of scanline y: rows asked one after another land in different slots.
  static size_t scan_slot(double y) {
    return y > -2147483648.0 && y < 2147483648.0 ? static_cast<uint32_t>(static_cast<int32_t>(y)) % kScanLines : 0;
  }
  // The number of breaks at or left of x; starts from the place of the x asked before, as the
  // points of a row come one after another.
  static size_t breaks_up_to(Scan_Line& line, double x);
  // point_inside for a scanline that is not cached. Working a scanline out costs some plain
  // answers, so it is done only for a scanline that is asked again after another one was asked
  // between (as the rows of block dots are), or that is asked kScanAsks times in a row (a span of a
  // fill); a scanline asked a few times only, as across a thin line, is answered from the edges
  // that meet it. Without memory for the index every answer is worked out edge by edge.
  bool point_inside_miss(const VT_Point& point) const;
  // The edge-by-edge answer (point_inside_uncached), for the calls inside the library.
  bool inside_edge_by_edge(const VT_Point& point) const;
  // The index, made on first use; null when there is no memory for it.
  Edge_Index* edge_index() const;
  // Works out the answer along scanline y into its slot; false when it cannot be kept (no memory).
  bool cache_scan_line(double y, Edge_Index& index) const;

  std::vector<VT_Point> m_points;
  std::vector<int32_t> m_lengths;
  float m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
  mutable std::array<Scan_Line, kScanLines> m_scan;
  mutable std::unique_ptr<Edge_Index> m_index;
  mutable bool m_index_failed = false;  // no memory for the index: answers edge by edge
  mutable uint64_t m_last_miss = 0;                // key of the scanline asked last without a cached answer
};
