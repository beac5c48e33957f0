// The edges of a clip region and what each one does at a point, shared by the plain edge-by-edge
// test and the scanline answers; and an index that finds the edges a scanline meets without
// looking at the others.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vorla/vt_geometry.h"

namespace vorla_detail {

// Where the edge from a to b crosses scanline py (ay and by on either side of it, half open).
// Not a number when a coordinate is infinite in a way that leaves no place.
[[gnu::always_inline]] inline double crossing_x(double ax, double ay, double bx, double by, double py) {
  return ax + (py - ay) * (bx - ax) / (by - ay);
}

// True when the edge's half-open y extent holds py: it crosses the scanline, and counts for the
// points left of crossing_x.
[[gnu::always_inline]] inline bool crosses(double ay, double by, double py) { return (ay > py) != (by > py); }

// What the edge from a to b does at p: true when p lies on it (the cross product is exactly zero,
// within the edge's box). Otherwise `inside` flips when the edge crosses p's scanline right of p.
[[gnu::always_inline]] inline bool edge_at(double ax, double ay, double bx, double by, double px, double py,
                                           bool& inside) {
  const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  if (cross == 0.0 && px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by) &&
      py <= std::max(ay, by)) {
    return true;
  }
  if (crosses(ay, by, py) && px < crossing_x(ax, ay, bx, by, py)) inside = !inside;
  return false;
}

// One edge from a (the contour's point before) to b, and the y by which its list is ordered.
struct Contour_Edge {
  float key = 0;
  float ax = 0, ay = 0, bx = 0, by = 0;
};

// The edges of contours of three points or more, by their closed y extents
// [min(ay, by), max(ay, by)], in a centred interval tree: a node holds the edges whose extent
// holds its centre, in two lists (low ends rising, high ends falling); edges wholly below or above
// it go to its children. The centre is the median of the ends, so every child holds at most half
// of its parent's edges. A scanline visits one node per level and, in each, the edges it reports
// and one more. Edges with a coordinate that is not a number are left out: they never change an
// answer (every expression of edge_at with one is not a number).
class Contour_Edge_Index {
 public:
  // Indexes the contours (`lengths` of them, points one after another). Throws std::bad_alloc.
  Contour_Edge_Index(const VT_Point* points, const int32_t* lengths, size_t contour_count);

  // Calls f(edge) for every edge whose y extent holds y, until f answers true; answers whether it did.
  template <typename F>
  bool any_at(double y, F&& f) const {
    for (int32_t k = m_root; k >= 0;) {
      const Node& node = m_nodes[static_cast<size_t>(k)];
      if (y < node.centre) {
        const Contour_Edge* e = m_by_low.data() + node.first;
        for (uint32_t i = 0; i < node.count && e[i].key <= y; ++i) {
          if (f(e[i])) return true;
        }
        k = node.below;
      } else if (y > node.centre) {
        const Contour_Edge* e = m_by_high.data() + node.first;
        for (uint32_t i = 0; i < node.count && e[i].key >= y; ++i) {
          if (f(e[i])) return true;
        }
        k = node.above;
      } else {
        if (y == node.centre) {
          const Contour_Edge* e = m_by_low.data() + node.first;
          for (uint32_t i = 0; i < node.count; ++i) {
            if (f(e[i])) return true;
          }
        }
        return false;
      }
    }
    return false;
  }

 private:
  struct Node {
    double centre = 0;
    int32_t below = -1, above = -1;  // children, -1: none
    uint32_t first = 0, count = 0;   // the node's edges in both lists
  };
  // Makes the node of edges[begin, end) and its children; answers its number (-1 for no edges).
  int32_t build(std::vector<Contour_Edge>& edges, size_t begin, size_t end, std::vector<float>& ends);

  std::vector<Node> m_nodes;
  std::vector<Contour_Edge> m_by_low;   // key: low end
  std::vector<Contour_Edge> m_by_high;  // key: high end
  int32_t m_root = -1;
};

}  // namespace vorla_detail
