// Polygon filling by scanlines with exact integer edge stepping, and the standard polytriangle.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "std_draw_common.h"
#include "vorla/vt_standard_draw.h"

namespace {

using vorla_detail::Dot_Writer;
using vorla_detail::Window;

using i128 = __int128;

// Quotient rounded toward minus infinity / plus infinity; d > 0.
i128 floor_div(i128 n, i128 d) {
  const i128 q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
i128 ceil_div(i128 n, i128 d) {
  const i128 q = n / d;
  return (n % d != 0 && n > 0) ? q + 1 : q;
}

// An edge that is not horizontal, oriented upwards, from a scanline it covers on. At scanline y its
// crossing lies at lower_x + (y - lower_y) * dx / dy; x, that value rounded up, is kept doubled
// with the edge's direction in the low bit, so that the pixels of a span are those from the left
// crossing's x up to the right crossing's x minus one. Small, as a scanline of a large polygon
// steps many of them.
struct Edge {
  int64_t x_up;      // 2 x + 1 for an edge going up, 2 x for one going down
  int64_t step2;     // 2 floor(dx / dy)
  uint32_t error;    // x * dy minus the exact numerator: 0 <= error < dy
  uint32_t rem;      // dx - floor(dx / dy) * dy: 0 <= rem < dy
  uint32_t dy;
  int32_t upper_y;   // first scanline no longer covered

  int64_t x() const { return x_up >> 1; }
  int32_t winding() const { return (x_up & 1) != 0 ? 1 : -1; }
  // The edge between a and b (a.y != b.y) at scanline y, which lies in its extent.
  void start(const VT_DCI_Point& a, const VT_DCI_Point& b, int64_t y) {
    const bool up = a.y < b.y;
    const VT_DCI_Point& lo = up ? a : b;
    const VT_DCI_Point& hi = up ? b : a;
    const int64_t dx = int64_t{hi.x} - lo.x;
    const int64_t height = int64_t{hi.y} - lo.y;
    const auto step = static_cast<int64_t>(floor_div(dx, height));
    const i128 n = static_cast<i128>(y - lo.y) * dx;
    const i128 q = ceil_div(n, height);
    x_up = 2 * (lo.x + static_cast<int64_t>(q)) + (up ? 1 : 0);
    step2 = 2 * step;
    error = static_cast<uint32_t>(q * height - n);
    rem = static_cast<uint32_t>(dx - step * height);
    dy = static_cast<uint32_t>(height);
    upper_y = hi.y;
  }
  void advance() {
    x_up += step2;
    if (error < rem) {
      x_up += 2;
      error += dy - rem;
    } else {
      error -= rem;
    }
  }
};

struct Fill_Target {
  const Dot_Writer& dots;
  const Window& window;

  void span(int64_t y, int64_t x_begin, int64_t x_end) const {  // pixels x_begin to x_end - 1
    const int64_t a = std::max(x_begin, window.x0);
    const int64_t b = std::min(x_end - 1, window.x1);
    dots.put_span(a, b, y);
  }
};

// The edges of one polygon by the scanline they start on, and two rows of scanline work space;
// small polygons stay on the stack, larger ones take one allocation, which is not cleared: only
// what is used is touched.
class Edge_Store {
 public:
  static constexpr int32_t kInline = 16;
  // Room for `count` edges; false without memory.
  bool reserve(int32_t count) {
    if (count <= kInline) {
      m_starts = m_inline_starts;
      m_active = m_inline_active;
      m_incoming = m_inline_incoming;
      return true;
    }
    const auto n = static_cast<size_t>(count);
    m_heap.reset(new (std::nothrow) std::byte[n * (2 * sizeof(Edge) + sizeof(uint64_t))]);
    if (!m_heap) return false;
    m_active = reinterpret_cast<Edge*>(m_heap.get());
    m_incoming = m_active + n;
    m_starts = reinterpret_cast<uint64_t*>(m_incoming + n);
    return true;
  }
  // First scanline (biased) above the number of the edge's first point.
  uint64_t* starts() { return m_starts; }
  // The edges that cross the scanline, in the order of their crossings.
  Edge* active() { return m_active; }
  // The edges that start on the scanline.
  Edge* incoming() { return m_incoming; }

 private:
  uint64_t m_inline_starts[kInline];
  Edge m_inline_active[kInline];
  Edge m_inline_incoming[kInline];
  std::unique_ptr<std::byte[]> m_heap;
  uint64_t* m_starts = nullptr;
  Edge* m_active = nullptr;
  Edge* m_incoming = nullptr;
};

// Orders the crossings of a scanline by x (and the edge's direction, which breaks ties). Any order
// of crossings that lie left or right of the window among themselves leaves the same pixels in it,
// so the sort by bytes takes x cut to the window's columns: key(edge), below 2^bits.
struct Crossing_Order {
  int64_t left, right;  // the window's first column and one past its last
  int bits;

  uint64_t key(const Edge& e) const {
    return static_cast<uint64_t>(std::clamp(e.x_up, 2 * left, 2 * right + 1) - 2 * left);
  }

  // Moves beyond which restoring the order by insertion gives way to a sort by bytes, per crossing.
  // Moves to a neighbour stay in the cache, the sort's scattered writes do not: measured on tangles
  // of edges, 16 beat 1 and 4.
  static constexpr int64_t kMovesPerCrossing = 16;

  // Puts e into edges[0, n] (edges[0, n) in order) at its place, moving the greater ones up;
  // answers the moves that took.
  static int32_t insert(Edge* edges, int32_t n, const Edge& e) {
    int32_t j = n;
    for (; j > 0 && edges[j - 1].x_up > e.x_up; --j) edges[j] = edges[j - 1];
    edges[j] = e;
    return n - j;
  }
  // Sorts e[0, n); `spare` has room for n more. Edges keep most of their order from one scanline
  // to the next, so insertion does it in step with the crossings that changed places; beyond
  // kMovesPerCrossing moves a crossing, a sort by bytes (least significant first) takes a few passes.
  void sort(Edge* e, int32_t n, Edge* spare) const {
    int64_t budget = kMovesPerCrossing * n + 32;
    for (int32_t i = 1; i < n && budget >= 0; ++i) budget -= insert(e, i, Edge(e[i]));
    if (budget < 0) sort_by_bytes(e, n, spare);
  }
  void sort_by_bytes(Edge* e, int32_t n, Edge* spare) const {
    Edge* from = e;
    Edge* to = spare;
    for (int shift = 0; shift < bits; shift += 8) {
      uint32_t count[257] = {};
      for (int32_t i = 0; i < n; ++i) ++count[((key(from[i]) >> shift) & 0xFF) + 1];
      if (count[((key(from[0]) >> shift) & 0xFF) + 1] == static_cast<uint32_t>(n)) continue;  // one value
      for (int d = 0; d < 256; ++d) count[d + 1] += count[d];
      for (int32_t i = 0; i < n; ++i) to[count[(key(from[i]) >> shift) & 0xFF]++] = from[i];
      std::swap(from, to);
    }
    if (from != e) std::copy(from, from + n, e);
  }
};

// Scanlines from the lowest up. The edges that cross a scanline are kept in the order of their
// crossings, stepped from one scanline to the next; the edges that start on it are ordered among
// themselves and merged in; the crossings are then paired into spans. Every step runs over the
// edges in memory order.
void fill_polygon(const Fill_Target& target, const VT_DCI_Point* p, int32_t count, bool nonzero) {
  if (count < 3) return;
  const auto after = [count](int32_t i) { return i + 1 < count ? i + 1 : 0; };
  int32_t n = 0;
  int64_t y_min = INT64_MAX, y_max = INT64_MIN;
  for (int32_t i = 0; i < count; ++i) {
    if (p[i].y == p[after(i)].y) continue;
    ++n;
    y_min = std::min<int64_t>(y_min, std::min(p[i].y, p[after(i)].y));
    y_max = std::max<int64_t>(y_max, std::max(p[i].y, p[after(i)].y));
  }
  if (n < 2) return;
  const Window& window = target.window;
  const int64_t y_first = std::max(y_min, window.y0);
  const int64_t y_last = std::min(y_max - 1, window.y1);
  if (y_first > y_last) return;
  Edge_Store store;
  if (!store.reserve(n)) return;
  uint64_t* starts = store.starts();
  for (int32_t i = 0, k = 0; i < count; ++i) {
    if (p[i].y == p[after(i)].y) continue;
    const int64_t lower_y = std::min(p[i].y, p[after(i)].y);
    starts[k++] = static_cast<uint64_t>(lower_y - INT32_MIN) << 32 | static_cast<uint32_t>(i);
  }
  std::sort(starts, starts + n);

  const int key_bits = static_cast<int>(std::bit_width(static_cast<uint64_t>(window.x1 + 1 - window.x0) * 2 + 1));
  const Crossing_Order order{window.x0, window.x1 + 1, key_bits};
  Edge* const active = store.active();
  Edge* const incoming = store.incoming();
  const auto first_scanline = [&](int32_t k) { return static_cast<int64_t>(starts[k] >> 32) + INT32_MIN; };
  int32_t active_count = 0;
  int32_t next = 0;                      // the first edge not taken on yet
  int64_t next_y = first_scanline(0);  // and its first scanline
  for (int64_t y = y_first; y <= y_last; ++y) {
    // The edges that go on, stepped to this scanline and put back in order in the same pass.
    int32_t kept = 0;
    int64_t budget = Crossing_Order::kMovesPerCrossing * active_count + 32;
    int64_t last = INT64_MIN;  // x_up of active[kept - 1]
    for (int32_t i = 0; i < active_count; ++i) {
      if (active[i].upper_y <= y) continue;
      active[i].advance();
      if (active[i].x_up >= last) {
        last = active[i].x_up;
        if (kept != i) active[kept] = active[i];
      } else if (budget >= 0) {
        budget -= Crossing_Order::insert(active, kept, Edge(active[i]));
      } else {
        active[kept] = active[i];  // the sort by bytes below puts it in place
      }
      ++kept;
    }
    if (budget < 0) order.sort_by_bytes(active, kept, incoming);
    active_count = kept;
    // The edges that start here (or started below the window), in order, merged in from the end.
    if (y >= next_y) {
      int32_t new_count = 0;
      for (; next < n && first_scanline(next) <= y; ++next) {
        const auto i = static_cast<int32_t>(starts[next] & 0xFFFFFFFFu);
        if (std::max(p[i].y, p[after(i)].y) <= y) continue;
        incoming[new_count++].start(p[i], p[after(i)], y);
      }
      next_y = next < n ? first_scanline(next) : INT64_MAX;
      if (new_count > 1) order.sort(incoming, new_count, active + kept);
      active_count = kept + new_count;
      for (int32_t i = kept - 1, j = new_count - 1, k = active_count - 1; j >= 0; --k) {
        active[k] = i >= 0 && active[i].x_up > incoming[j].x_up ? active[i--] : incoming[j--];
      }
    }
    if (nonzero) {
      int32_t winding = 0;
      int64_t begin = 0;
      for (int32_t i = 0; i < active_count; ++i) {
        const int32_t before = winding;
        winding += active[i].winding();
        const int64_t x = active[i].x();
        if (before == 0) begin = x;
        if (winding == 0) target.span(y, begin, x);
      }
    } else {
      for (int32_t i = 0; i + 1 < active_count; i += 2) {
        target.span(y, active[i].x(), active[i + 1].x());
      }
    }
  }
}

// Longest pen the outline takes; longer ones are drawn this long.
constexpr int64_t kMaxPen = 65535;

// Nearest integer to n / d (d != 0), halves rounded up.
int64_t round_div(i128 n, i128 d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  return static_cast<int64_t>(floor_div(2 * n + d, 2 * d));
}

// One edge drawn with a flat pen: at every step along the edge's longer axis a run of `pen`
// pixels, vertical (`wide`) or horizontal, whose centre is on the edge.
void stroke_edge(const Fill_Target& target, const VT_DCI_Point& a, const VT_DCI_Point& b,
                 int64_t pen, bool wide) {
  const Window& w = target.window;
  const int64_t before = (pen - 1) / 2;
  const int64_t after = pen / 2;
  const auto run = [&](int64_t x, int64_t y) {
    if (wide) {
      if (x < w.x0 || x > w.x1) return;
      for (int64_t yy = std::max(y - before, w.y0), end = std::min(y + after, w.y1); yy <= end; ++yy) {
        target.dots.put(x, yy, nullptr);
      }
    } else {
      if (y < w.y0 || y > w.y1) return;
      target.span(y, x - before, x + after + 1);
    }
  };
  const int64_t dx = int64_t{b.x} - a.x;
  const int64_t dy = int64_t{b.y} - a.y;
  if (dx == 0 && dy == 0) {
    run(a.x, a.y);
    return;
  }
  if (std::llabs(dx) >= std::llabs(dy)) {
    // Steps along x; a horizontal pen reaches `before`/`after` pixels beyond its step.
    const int64_t reach_lo = wide ? 0 : after, reach_hi = wide ? 0 : before;
    const int64_t x0 = std::max<int64_t>(std::min(a.x, b.x), w.x0 - reach_lo);
    const int64_t x1 = std::min<int64_t>(std::max(a.x, b.x), w.x1 + reach_hi);
    for (int64_t x = x0; x <= x1; ++x) run(x, a.y + round_div(static_cast<i128>(x - a.x) * dy, dx));
  } else {
    const int64_t reach_lo = wide ? after : 0, reach_hi = wide ? before : 0;
    const int64_t y0 = std::max<int64_t>(std::min(a.y, b.y), w.y0 - reach_lo);
    const int64_t y1 = std::min<int64_t>(std::max(a.y, b.y), w.y1 + reach_hi);
    for (int64_t y = y0; y <= y1; ++y) run(a.x + round_div(static_cast<i128>(y - a.y) * dx, dy), y);
  }
}

}  // namespace

void VD_Fill_2DI_Polygon(VT_Renderer_Data* device, const VT_Rendition& rendition, int32_t count,
                         const VT_DCI_Point* points, int32_t fill_rule, int32_t width, bool wide,
                         bool outline) {
  if (!device || !points || count < 1) return;
  const Window window = vorla_detail::drawing_window(*device, rendition);
  if (!window.valid) return;
  const Dot_Writer dots(*device, rendition, points[0].z);
  if (!dots.usable()) return;
  const Fill_Target target{dots, window};
  fill_polygon(target, points, count, fill_rule != 0);
  if (outline) {
    const int64_t pen = std::clamp<int64_t>(width, 1, kMaxPen);
    if (count == 1) {
      stroke_edge(target, points[0], points[0], pen, wide);
    } else {
      const int32_t edges = count == 2 ? 1 : count;
      for (int32_t i = 0; i < edges; ++i) {
        stroke_edge(target, points[i], points[i + 1 < count ? i + 1 : 0], pen, wide);
      }
    }
  }
}

void VD_Standard_Draw_DCI_Polytriangle(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                       int32_t count, const VT_DCI_Point* points) {
  if (!device || !points || count < 3) return;
  const Window window = vorla_detail::drawing_window(*device, rendition);
  if (!window.valid) return;
  const Dot_Writer dots(*device, rendition, points[0].z);
  if (!dots.usable()) return;
  const Fill_Target target{dots, window};
  for (int32_t k = 0; k + 2 < count; ++k) fill_polygon(target, points + k, 3, true);
}
