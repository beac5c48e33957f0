#include "vorla/vt_contour_set.h"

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
  m_cacheable = !m_points.empty() && std::all_of(m_points.begin(), m_points.end(), [](const VT_Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
  });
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

bool VT_Contour_Set_Data::point_inside_uncached(const VT_Point& point) const { return inside_edge_by_edge(point); }

bool VT_Contour_Set_Data::inside_edge_by_edge(const VT_Point& point) const {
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
// changes only at those places, so it is kept as a short list of breaks.
bool VT_Contour_Set_Data::cache_scan_line(double py) const {
  Scan_Line& line = m_scan[scan_slot(py)];
  line.valid = false;
  line.asks = 0;
  try {
    std::vector<Scan_Event>& events = m_scan_events;
    events.clear();
    bool parity = false;  // left of every crossing all of them count
    size_t base = 0;
    for (const int32_t n : m_lengths) {
      const VT_Point* c = m_points.data() + base;
      base += static_cast<size_t>(n);
      if (n < 3) continue;
      for (int32_t i = 0, j = n - 1; i < n; j = i++) {
        const double ax = c[j].x, ay = c[j].y, bx = c[i].x, by = c[i].y;
        if ((ay > py) != (by > py)) {
          const double x_cross = ax + (py - ay) * (bx - ax) / (by - ay);
          parity = !parity;
          events.push_back({x_cross, 0, 1});
        }
        if (py >= std::min(ay, by) && py <= std::max(ay, by)) {
          int64_t first = 0, last = 0;
          if (zero_run((bx - ax) * (py - ay), by - ay, ax, std::min(c[j].x, c[i].x), std::max(c[j].x, c[i].x),
                       first, last)) {
            // The run ends before the next float (none after the largest).
            const double after = last < kLargestKey ? key_float(last + 1) : std::numeric_limits<double>::infinity();
            events.push_back({key_float(first), 1, 0});
            events.push_back({after, -1, 0});
          }
        }
      }
    }
    // Few events as a rule: an insertion sort.
    for (size_t k = 1; k < events.size(); ++k) {
      const Scan_Event e = events[k];
      size_t m = k;
      for (; m > 0 && events[m - 1].x > e.x; --m) events[m] = events[m - 1];
      events[m] = e;
    }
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
        line.breaks.push_back({x, now});
        value = now;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  line.key = std::bit_cast<uint64_t>(py);
  line.valid = true;
  return true;
}

bool VT_Contour_Set_Data::point_inside_miss(const VT_Point& point) const {
  if (!m_cacheable) return inside_edge_by_edge(point);
  const double px = point.x;
  const double py = point.y;
  if (!(px >= m_x0 && px <= m_x1 && py >= m_y0 && py <= m_y1)) return false;
  Scan_Line& line = m_scan[scan_slot(py)];
  const uint64_t key = std::bit_cast<uint64_t>(py);
  const bool again = line.asks > 0 && line.key == key;
  const bool revisit = again && m_last_miss != key;
  m_last_miss = key;
  if (!again) {
    line.key = key;
    line.valid = false;
    line.asks = 1;
  } else if (!revisit && ++line.asks < kScanAsks) {
    return inside_edge_by_edge(point);
  }
  if (!again || !cache_scan_line(py)) return inside_edge_by_edge(point);
  return point_inside(point);
}
