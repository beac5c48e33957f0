// VT_Contour_Set_Data: bounds and point-inside tests, with scanline answers cached per row.
#include "vorla/vt_contour_set.h"

#include "contour_edges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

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

// The edges by their extent in y, and the events of the scanline being worked out.
struct VT_Contour_Set_Data::Edge_Index {
  // A change along the scanline while it is worked out: an edge's crossing, or where a point starts
  // or stops lying on an edge.
  struct Event {
    double x = 0;
    int32_t on_edge = 0;  // +1: from here on a point lies on one edge more; -1: one less
    int32_t toggle = 0;   // 1: from here on this crossing no longer counts
  };
  vorla_detail::Contour_Edge_Index edges;
  std::vector<Event> events;
};

VT_Contour_Set_Data::~VT_Contour_Set_Data() = default;

bool VT_Contour_Set_Data::bounds(float& x0, float& y0, float& x1, float& y1) const {
  x0 = m_x0;
  y0 = m_y0;
  x1 = m_x1;
  y1 = m_y1;
  return !m_points.empty();
}

bool VT_Contour_Set_Data::point_inside_uncached(const VT_Point& point) const { return inside_edge_by_edge(point); }

bool VT_Contour_Set_Data::inside_edge_by_edge(const VT_Point& point) const {
  if (m_points.empty()) return false;
  // Float coordinates are exact in double, and so are their differences and products in the
  // ranges drawings use, so a point on an edge is found exactly.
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
      if (vorla_detail::edge_at(c[j].x, c[j].y, c[i].x, c[i].y, px, py, inside)) return true;
    }
  }
  return inside;
}

namespace {

// Floats in their order as integers (-0 and +0 share a key, as they compare equal).
int64_t float_key(float f) {
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  return (bits & 0x80000000u) != 0 ? -static_cast<int64_t>(bits & 0x7FFFFFFFu) : static_cast<int64_t>(bits);
}
const int64_t kLargestKey = float_key(std::numeric_limits<float>::max());
float key_float(int64_t key) {
  return key >= 0 ? std::bit_cast<float>(static_cast<uint32_t>(key))
                  : std::bit_cast<float>(static_cast<uint32_t>(-key) | 0x80000000u);
}

// The on-edge test of point_inside_uncached for one edge at a fixed y: cross(px) = a - b * (px - ax)
// is zero, px within [x_lo, x_hi] (floats). With finite values every step of cross is a rounding
// of a monotone function of px, so cross is monotone over the floats and its zeros form one run of
// floats, found by bisection over their order. False when there is none; else the keys of its
// first and last float.
bool zero_run(double a, double b, double ax, float x_lo, float x_hi, int64_t& first, int64_t& last) {
  const auto cross = [&](int64_t key) { return a - b * (static_cast<double>(key_float(key)) - ax); };
  const int64_t lo = float_key(x_lo);
  const int64_t hi = float_key(x_hi);
  if (lo == hi) {  // a vertical edge
    first = last = lo;
    return cross(lo) == 0.0;
  }
  // With b >= 0 cross falls as px rises (or stays put for b == 0), with b < 0 it rises. The run is
  // where "cross is on the falling side of zero or at it" meets "on the rising side or at it".
  const bool falling = b >= 0;
  const auto past_start = [&](int64_t key) { return falling ? cross(key) <= 0.0 : cross(key) >= 0.0; };
  const auto before_end = [&](int64_t key) { return falling ? cross(key) >= 0.0 : cross(key) <= 0.0; };
  // First key with past_start (true from there on), last key with before_end (true up to there).
  int64_t l = lo, h = hi + 1;
  while (l < h) {
    const int64_t m = l + (h - l) / 2;
    if (past_start(m)) h = m; else l = m + 1;
  }
  first = l;
  l = lo - 1;
  h = hi;
  while (l < h) {
    const int64_t m = h - (h - l) / 2;
    if (before_end(m)) l = m; else h = m - 1;
  }
  last = l;
  return first <= last;
}

}  // namespace

// A scanline's answer from the same expressions as point_inside_uncached: each edge that meets
// the scanline contributes its crossing (counted for points left of it) and the run of points that
// lie on it. Along the scanline the answer is "on some edge, or an odd count of crossings", which
// changes only at those places, so it is kept as a list of breaks. An edge with an infinite
// coordinate is never met exactly (its cross product is never a finite zero), and a crossing that
// is not a number never counts.
bool VT_Contour_Set_Data::cache_scan_line(double py, Edge_Index& index) const {
  using Event = Edge_Index::Event;
  Scan_Line& line = m_scan[scan_slot(py)];
  line.valid = false;
  line.asks = 0;
  try {
    std::vector<Event>& events = index.events;
    events.clear();
    bool parity = false;  // left of every crossing all of them count
    index.edges.any_at(py, [&](const vorla_detail::Contour_Edge& e) {
      const double ax = e.ax, ay = e.ay, bx = e.bx, by = e.by;
      if (vorla_detail::crosses(ay, by, py)) {
        const double x_cross = vorla_detail::crossing_x(ax, ay, bx, by, py);
        if (!std::isnan(x_cross)) {
          parity = !parity;
          events.push_back({x_cross, 0, 1});
        }
      }
      if (std::isfinite(e.ax) && std::isfinite(e.ay) && std::isfinite(e.bx) && std::isfinite(e.by)) {
        int64_t first = 0, last = 0;
        if (zero_run((bx - ax) * (py - ay), by - ay, ax, std::min(e.ax, e.bx), std::max(e.ax, e.bx), first, last)) {
          // The run ends before the next float (none after the largest).
          const double after = last < kLargestKey ? key_float(last + 1) : std::numeric_limits<double>::infinity();
          events.push_back({key_float(first), 1, 0});
          events.push_back({after, -1, 0});
        }
      }
      return false;
    });
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.x < b.x; });
    line.initial = parity;
    line.breaks.clear();
    int32_t on_edge = 0;
    bool value = parity;
    for (size_t k = 0; k < events.size();) {
      const double x = events[k].x;
      for (; k < events.size() && events[k].x == x; ++k) {
        on_edge += events[k].on_edge;
        if (events[k].toggle != 0) parity = !parity;
      }
      const bool now = on_edge > 0 || parity;
      if (now != value) {
        line.breaks.push_back(x);
        value = now;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  line.key = std::bit_cast<uint64_t>(py);
  line.cursor = 0;
  line.valid = true;
  return true;
}

size_t VT_Contour_Set_Data::breaks_up_to(Scan_Line& line, double x) {
  const double* b = line.breaks.data();
  const size_t n = line.breaks.size();
  size_t i = line.cursor;
  if (i == 0 || b[i - 1] <= x) {
    // Most often the same gap as before or the next one.
    if (i < n && b[i] <= x) {
      i = (i + 1 == n || x < b[i + 1]) ? i + 1 : static_cast<size_t>(std::upper_bound(b + i + 1, b + n, x) - b);
    }
  } else {
    i = static_cast<size_t>(std::upper_bound(b, b + i - 1, x) - b);
  }
  line.cursor = i;
  return i;
}

VT_Contour_Set_Data::Edge_Index* VT_Contour_Set_Data::edge_index() const {
  if (!m_index && !m_index_failed) {
    try {
      m_index.reset(new Edge_Index{
          vorla_detail::Contour_Edge_Index(m_points.data(), m_lengths.data(), m_lengths.size()), {}});
    } catch (const std::bad_alloc&) {
      m_index_failed = true;
    }
  }
  return m_index.get();
}

bool VT_Contour_Set_Data::point_inside_miss(const VT_Point& point) const {
  const double px = point.x;
  const double py = point.y;
  if (!(px >= m_x0 && px <= m_x1 && py >= m_y0 && py <= m_y1)) return false;
  Edge_Index* const index = edge_index();
  if (!index) return inside_edge_by_edge(point);
  // The plain answer from the edges that meet the scanline.
  const auto from_edges = [&] {
    bool inside = false;
    const bool on_edge = index->edges.any_at(py, [&](const vorla_detail::Contour_Edge& e) {
      return vorla_detail::edge_at(e.ax, e.ay, e.bx, e.by, px, py, inside);
    });
    return on_edge || inside;
  };
  Scan_Line& line = m_scan[scan_slot(py)];
  const uint64_t key = std::bit_cast<uint64_t>(py);
  const bool again = line.asks > 0 && line.key == key;
  const bool revisit = again && m_last_miss != key;
  m_last_miss = key;
  if (!again) {
    line.key = key;
    line.valid = false;
    line.asks = 1;
    return from_edges();
  }
  if (!revisit && ++line.asks < kScanAsks) return from_edges();
  if (!cache_scan_line(py, *index)) return from_edges();
  return point_inside(point);
}
