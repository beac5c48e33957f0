// Contour_Edge_Index: an interval tree of a clip region's edges over the heights they span.
#include "contour_edges.h"

#include <cmath>

namespace vorla_detail {

namespace {

float low_end(const Contour_Edge& e) { return std::min(e.ay, e.by); }
float high_end(const Contour_Edge& e) { return std::max(e.ay, e.by); }

}  // namespace

Contour_Edge_Index::Contour_Edge_Index(const VT_Point* points, const int32_t* lengths, size_t contour_count) {
  std::vector<Contour_Edge> edges;
  size_t total = 0;
  for (size_t c = 0; c < contour_count; ++c) total += static_cast<size_t>(lengths[c]);
  edges.reserve(total);
  size_t base = 0;
  for (size_t c = 0; c < contour_count; ++c) {
    const VT_Point* p = points + base;
    const int32_t n = lengths[c];
    base += static_cast<size_t>(n);
    if (n < 3) continue;
    for (int32_t i = 0, j = n - 1; i < n; j = i++) {
      const Contour_Edge e{0.0f, p[j].x, p[j].y, p[i].x, p[i].y};
      if (std::isnan(e.ax) || std::isnan(e.ay) || std::isnan(e.bx) || std::isnan(e.by)) continue;
      edges.push_back(e);
    }
  }
  m_nodes.reserve(edges.size());
  m_by_low.reserve(edges.size());
  m_by_high.reserve(edges.size());
  std::vector<float> ends;
  ends.reserve(2 * edges.size());
  m_root = build(edges, 0, edges.size(), ends);
}

int32_t Contour_Edge_Index::build(std::vector<Contour_Edge>& edges, size_t begin, size_t end,
                                  std::vector<float>& ends) {
  if (begin == end) return -1;
  ends.clear();
  for (size_t i = begin; i < end; ++i) {
    ends.push_back(low_end(edges[i]));
    ends.push_back(high_end(edges[i]));
  }
  const auto median = ends.begin() + static_cast<std::ptrdiff_t>(end - begin);
  std::nth_element(ends.begin(), median, ends.end());
  const float centre = *median;
  // Below the centre, holding it (never empty: the centre is an end of some edge), above it.
  const auto first = edges.begin() + static_cast<std::ptrdiff_t>(begin);
  const auto last = edges.begin() + static_cast<std::ptrdiff_t>(end);
  const auto below_end = std::partition(first, last, [&](const Contour_Edge& e) { return high_end(e) < centre; });
  const auto here_end = std::partition(below_end, last, [&](const Contour_Edge& e) { return !(low_end(e) > centre); });

  const auto number = static_cast<int32_t>(m_nodes.size());
  const auto at = static_cast<uint32_t>(m_by_low.size());
  m_nodes.push_back(Node{centre, -1, -1, at, static_cast<uint32_t>(here_end - below_end)});
  for (auto e = below_end; e != here_end; ++e) {
    m_by_low.push_back(*e);
    m_by_low.back().key = low_end(*e);
    m_by_high.push_back(*e);
    m_by_high.back().key = high_end(*e);
  }
  const auto by_key = [](const Contour_Edge& a, const Contour_Edge& b) { return a.key < b.key; };
  std::sort(m_by_low.begin() + at, m_by_low.end(), by_key);
  std::sort(m_by_high.begin() + at, m_by_high.end(),
            [&](const Contour_Edge& a, const Contour_Edge& b) { return by_key(b, a); });

  const size_t below_count = static_cast<size_t>(below_end - first);
  const size_t here_count = static_cast<size_t>(here_end - below_end);
  const int32_t below = build(edges, begin, begin + below_count, ends);
  const int32_t above = build(edges, begin + below_count + here_count, end, ends);
  m_nodes[static_cast<size_t>(number)].below = below;
  m_nodes[static_cast<size_t>(number)].above = above;
  return number;
}

}  // namespace vorla_detail
