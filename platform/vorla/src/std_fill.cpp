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

// An edge that is not horizontal, oriented upwards. At scanline y its crossing lies at
// lower_x + (y - lower_y) * dx / dy; `x` holds that value rounded up, so the pixels of a span are
// those from the left crossing's x up to the right crossing's x minus one.
struct Edge {
  int64_t x;      // rounded-up crossing at the current scanline
  int64_t error;  // x * dy minus the exact numerator: 0 <= error < dy
  int64_t step;   // floor(dx / dy)
  int64_t rem;    // dx - step * dy: 0 <= rem < dy
  int64_t dx;
  int64_t dy;
  int32_t lower_x;
  int32_t lower_y;  // first scanline
  int32_t upper_y;  // first scanline no longer covered
  int32_t winding;  // +1 for an edge going up, -1 going down

  void start_at(int64_t y) {
    const i128 n = static_cast<i128>(y - lower_y) * dx;
    const i128 q = ceil_div(n, dy);
    x = lower_x + static_cast<int64_t>(q);
    error = static_cast<int64_t>(q * dy - n);
  }
  void advance() {
    x += step;
    error -= rem;
    if (error < 0) {
      ++x;
      error += dy;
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

// Edges and the scanline work space of one polygon; small polygons stay on the stack, larger ones
// take one allocation, which is not cleared: only what is used is touched.
class Edge_Store {
 public:
  static constexpr int32_t kInline = 16;
  // Room for `count` edges; false without memory.
  bool reserve(int32_t count) {
    if (count <= kInline) {
      m_edges = m_inline_edges;
      m_active = m_inline_active;
      m_keys = m_inline_keys;
      return true;
    }
    const auto n = static_cast<size_t>(count);
    m_heap.reset(new (std::nothrow) std::byte[n * (sizeof(Edge) + 2 * sizeof(uint64_t) + 2 * sizeof(int32_t))]);
    if (!m_heap) return false;
    m_edges = reinterpret_cast<Edge*>(m_heap.get());
    m_keys = reinterpret_cast<uint64_t*>(m_edges + n);
    m_active = reinterpret_cast<int32_t*>(m_keys + 2 * n);
    return true;
  }
  Edge* edges() { return m_edges; }
  // Twice the room of the edges: the active edges and a second buffer for sorting them.
  int32_t* active() { return m_active; }
  uint64_t* keys() { return m_keys; }

 private:
  Edge m_inline_edges[kInline];
  int32_t m_inline_active[2 * kInline];
  uint64_t m_inline_keys[2 * kInline];
  std::unique_ptr<std::byte[]> m_heap;
  Edge* m_edges = nullptr;
  int32_t* m_active = nullptr;
  uint64_t* m_keys = nullptr;
};

// Sorts keys[0, n) (below 2^bits) and the edge numbers in active[0, n) with them; keys + n and
// active + n hold n more each. The order of the scanline before is mostly kept, so insertion does
// it in step with the crossings that changed places; when that takes too long, a sort by bytes
// (least significant first) costs a few passes over the keys.
void sort_crossings(uint64_t* keys, int32_t* active, int32_t n, int bits) {
  int64_t budget = 4 * int64_t{n} + 32;
  int32_t i = 1;
  for (; i < n; ++i) {
    const uint64_t k = keys[i];
    const int32_t e = active[i];
    int32_t j = i;
    for (; j > 0 && keys[j - 1] > k && --budget > 0; --j) {
      keys[j] = keys[j - 1];
      active[j] = active[j - 1];
    }
    keys[j] = k;
    active[j] = e;
    if (budget <= 0) break;
  }
  if (i >= n) return;
  uint64_t* from_keys = keys;
  uint64_t* to_keys = keys + n;
  int32_t* from_active = active;
  int32_t* to_active = active + n;
  for (int shift = 0; shift < bits; shift += 8) {
    uint32_t count[257] = {};
    for (int32_t k = 0; k < n; ++k) ++count[((from_keys[k] >> shift) & 0xFF) + 1];
    if (count[((from_keys[0] >> shift) & 0xFF) + 1] == static_cast<uint32_t>(n)) continue;  // one value
    for (int d = 0; d < 256; ++d) count[d + 1] += count[d];
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t at = count[(from_keys[k] >> shift) & 0xFF]++;
      to_keys[at] = from_keys[k];
      to_active[at] = from_active[k];
    }
    std::swap(from_keys, to_keys);
    std::swap(from_active, to_active);
  }
  if (from_keys != keys) {
    std::copy(from_keys, from_keys + n, keys);
    std::copy(from_active, from_active + n, active);
  }
}

// Scanlines from the lowest up; each one's crossings are those of the edges that span it, kept in
// order from one scanline to the next and paired into spans. A crossing is kept as a key: its x
// cut to the window's columns and one more on the right (a crossing counts for the pixels at and
// right of it, so every pixel of the window stays on its side), above the bit that says whether
// its edge goes up.
void fill_polygon(const Fill_Target& target, const VT_DCI_Point* p, int32_t count, bool nonzero) {
  if (count < 3) return;
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) n += p[i].y != p[i + 1 < count ? i + 1 : 0].y ? 1 : 0;
  if (n < 2) return;
  Edge_Store store;
  if (!store.reserve(n)) return;
  Edge* edges = store.edges();
  int64_t y_min = INT64_MAX, y_max = INT64_MIN;
  for (int32_t i = 0, k = 0; i < count; ++i) {
    const VT_DCI_Point& a = p[i];
    const VT_DCI_Point& b = p[i + 1 < count ? i + 1 : 0];
    if (a.y == b.y) continue;
    const bool up = a.y < b.y;
    const VT_DCI_Point& lo = up ? a : b;
    const VT_DCI_Point& hi = up ? b : a;
    Edge& e = edges[k++];
    e.lower_x = lo.x;
    e.lower_y = lo.y;
    e.upper_y = hi.y;
    e.dx = int64_t{hi.x} - lo.x;
    e.dy = int64_t{hi.y} - lo.y;
    e.step = static_cast<int64_t>(floor_div(e.dx, e.dy));
    e.rem = e.dx - e.step * e.dy;
    e.winding = up ? 1 : -1;
    y_min = std::min<int64_t>(y_min, lo.y);
    y_max = std::max<int64_t>(y_max, hi.y);
  }
  const Window& window = target.window;
  const int64_t y_first = std::max(y_min, window.y0);
  const int64_t y_last = std::min(y_max - 1, window.y1);
  if (y_first > y_last) return;
  std::sort(edges, edges + n, [](const Edge& a, const Edge& b) { return a.lower_y < b.lower_y; });

  // Keys: (x - left) * 2 + (edge goes up), x cut to left .. right.
  const int64_t left = window.x0;
  const int64_t right = window.x1 + 1;
  const int key_bits = std::bit_width(static_cast<uint64_t>(right - left) * 2 + 1);
  const auto key_of = [&](const Edge& e) {
    return static_cast<uint64_t>(std::clamp(e.x, left, right) - left) << 1 | (e.winding > 0 ? 1u : 0u);
  };
  const auto x_of = [&](uint64_t key) { return static_cast<int64_t>(key >> 1) + left; };
  int32_t* active = store.active();  // edge numbers, in the order of their crossings
  uint64_t* keys = store.keys();     // their keys, in the same order
  int32_t active_count = 0;
  int32_t next = 0;
  for (int64_t y = y_first; y <= y_last; ++y) {
    // Keep the edges that go on (with their crossings here), then take on the edges that start
    // here (or started below the window).
    int32_t kept = 0;
    for (int32_t i = 0; i < active_count; ++i) {
      Edge& e = edges[active[i]];
      if (e.upper_y <= y) continue;
      e.advance();
      keys[kept] = key_of(e);
      active[kept++] = active[i];
    }
    active_count = kept;
    for (; next < n && edges[next].lower_y <= y; ++next) {
      Edge& e = edges[next];
      if (e.upper_y <= y) continue;
      e.start_at(y);
      keys[active_count] = key_of(e);
      active[active_count++] = next;
    }
    sort_crossings(keys, active, active_count, key_bits);
    if (nonzero) {
      int32_t winding = 0;
      int64_t begin = 0;
      for (int32_t i = 0; i < active_count; ++i) {
        const int32_t before = winding;
        winding += (keys[i] & 1) != 0 ? 1 : -1;
        if (before == 0) begin = x_of(keys[i]);
        if (winding == 0) target.span(y, begin, x_of(keys[i]));
      }
    } else {
      for (int32_t i = 0; i + 1 < active_count; i += 2) target.span(y, x_of(keys[i]), x_of(keys[i + 1]));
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
