// Polygon filling by scanlines with exact integer edge stepping, and the standard polytriangle.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Edges and the scanline work space of one polygon; small polygons stay on the stack.
class Edge_Store {
 public:
  static constexpr int kInline = 16;
  bool reserve(int32_t count) {
    if (count <= kInline) {
      m_edges = m_inline_edges;
      m_active = m_inline_active;
      return true;
    }
    try {
      m_heap_edges.resize(static_cast<size_t>(count));
      m_heap_active.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      return false;
    }
    m_edges = m_heap_edges.data();
    m_active = m_heap_active.data();
    return true;
  }
  Edge* edges() { return m_edges; }
  Edge** active() { return m_active; }

 private:
  Edge m_inline_edges[kInline];
  Edge* m_inline_active[kInline];
  std::vector<Edge> m_heap_edges;
  std::vector<Edge*> m_heap_active;
  Edge* m_edges = nullptr;
  Edge** m_active = nullptr;
};

void fill_polygon(const Fill_Target& target, const VT_DCI_Point* p, int32_t count, bool nonzero) {
  if (count < 3) return;
  Edge_Store store;
  if (!store.reserve(count)) return;
  Edge* edges = store.edges();
  int32_t n = 0;
  int64_t y_min = INT64_MAX, y_max = INT64_MIN;
  for (int32_t i = 0; i < count; ++i) {
    const VT_DCI_Point& a = p[i];
    const VT_DCI_Point& b = p[i + 1 < count ? i + 1 : 0];
    if (a.y == b.y) continue;
    const bool up = a.y < b.y;
    const VT_DCI_Point& lo = up ? a : b;
    const VT_DCI_Point& hi = up ? b : a;
    Edge& e = edges[n++];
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
  if (n < 2) return;
  const int64_t y_first = std::max(y_min, target.window.y0);
  const int64_t y_last = std::min(y_max - 1, target.window.y1);
  if (y_first > y_last) return;
  std::sort(edges, edges + n, [](const Edge& a, const Edge& b) { return a.lower_y < b.lower_y; });

  Edge** active = store.active();
  int32_t active_count = 0;
  int32_t next = 0;
  for (int64_t y = y_first; y <= y_last; ++y) {
    // Drop finished edges, then take on the edges that start here (or started below the window).
    int32_t kept = 0;
    for (int32_t i = 0; i < active_count; ++i) {
      if (active[i]->upper_y > y) active[kept++] = active[i];
    }
    active_count = kept;
    for (; next < n && edges[next].lower_y <= y; ++next) {
      if (edges[next].upper_y <= y) continue;
      edges[next].start_at(y);
      active[active_count++] = &edges[next];
    }
    // Keep the crossings in order; the list is nearly sorted from the scanline before.
    for (int32_t i = 1; i < active_count; ++i) {
      Edge* e = active[i];
      int32_t j = i;
      for (; j > 0 && active[j - 1]->x > e->x; --j) active[j] = active[j - 1];
      active[j] = e;
    }
    if (nonzero) {
      int32_t winding = 0;
      int64_t begin = 0;
      for (int32_t i = 0; i < active_count; ++i) {
        const int32_t before = winding;
        winding += active[i]->winding;
        if (before == 0 && winding != 0) begin = active[i]->x;
        if (before != 0 && winding == 0) target.span(y, begin, active[i]->x);
      }
    } else {
      for (int32_t i = 0; i + 1 < active_count; i += 2) target.span(y, active[i]->x, active[i + 1]->x);
    }
    for (int32_t i = 0; i < active_count; ++i) active[i]->advance();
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
