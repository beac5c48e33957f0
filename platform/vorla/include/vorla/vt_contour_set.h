// VT_Contour_Set_Data: a clip region made of closed contours (polygons) of floating-point points.
// Reference counted: a rendition holds one reference, and whoever tests against it may hold
// another for the time of the test (VT_Counted_Ref).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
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
  //
  // The answer along a scanline is worked out once, as the x positions where it changes, for the
  // last few scanlines asked (a fill asks along rows, a block dot over a few adjacent rows); it is
  // the answer point_inside_uncached gives. Like the reference count, the object is used by one
  // thread at a time.
  bool point_inside(const VT_Point& point) const {
    const double px = point.x;
    const double py = point.y;
    const Scan_Line& line = m_scan[scan_slot(py)];
    if (!line.valid || line.key != std::bit_cast<uint64_t>(py)) [[unlikely]] {
      return point_inside_miss(point);
    }
    if (!(px >= m_x0 && px <= m_x1)) return false;
    bool inside = line.initial;
    for (const Scan_Break& b : line.breaks) {
      if (px < b.x) break;
      inside = b.value;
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
  // The answer along one scanline y, as a function of x: `initial` left of the first break, then
  // from each break's x on (included) its value, up to the next break.
  struct Scan_Break {
    double x = 0;
    bool value = false;
  };
  struct Scan_Line {
    uint64_t key = 0;     // bits of the scanline's y
    bool valid = false;   // the answer below is that of `key`
    int32_t asks = 0;     // while not valid: how often `key` was asked
    bool initial = false;
    std::vector<Scan_Break> breaks;
  };
  // A change along the scanline while it is worked out: an edge's crossing, or where a point starts
  // or stops lying on an edge.
  struct Scan_Event {
    double x = 0;
    int32_t on_edge = 0;  // +1: from here on a point lies on one edge more; -1: one less
    int32_t toggle = 0;   // 1: from here on this crossing no longer counts
  };
  static constexpr int kScanLines = 8;
  static constexpr int32_t kScanAsks = 4;

  // The slot of scanline y: rows asked one after another land in different slots.
  static size_t scan_slot(double y) {
    return y > -2147483648.0 && y < 2147483648.0 ? static_cast<uint32_t>(static_cast<int32_t>(y)) % kScanLines : 0;
  }
  // point_inside for a scanline that is not cached. Working a scanline out costs some edge-by-edge
  // answers, so it is done only for a scanline that is asked again after another one was asked
  // between (as the rows of block dots are), or that is asked kScanAsks times in a row (a span of a
  // fill); a scanline asked a few times only, as across a thin line, is answered edge by edge. So is
  // every point of a region that cannot be cached (coordinates that are not finite, no memory).
  bool point_inside_miss(const VT_Point& point) const;
  // The edge-by-edge answer (point_inside_uncached), for the calls inside the library.
  [[gnu::always_inline]] inline bool inside_edge_by_edge(const VT_Point& point) const;

  // Works out the answer along scanline y into its slot; false when it cannot be kept (no memory).
  bool cache_scan_line(double y) const;

  std::vector<VT_Point> m_points;
  std::vector<int32_t> m_lengths;
  float m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
  bool m_cacheable = false;  // every coordinate finite: the scanline answers are exact
  mutable std::array<Scan_Line, kScanLines> m_scan;
  mutable std::vector<Scan_Event> m_scan_events;  // work space of cache_scan_line
  mutable uint64_t m_last_miss = 0;                // key of the scanline asked last without a cached answer
};
