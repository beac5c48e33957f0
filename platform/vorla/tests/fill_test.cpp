/*
 * Checks polygon fill and polytriangle drawing against an independent brute-force reference. Each
 * test draws into a Recording_Device, which keeps its dot calls in order; painted() folds them
 * into a pixel set and reference_fill() computes the set expected over an inclusive range of pixel
 * centres. Comparing sets catches wrong pixels, while comparing dots.size() or the ordered calls
 * also catches a pixel drawn twice or out of scanline order. Further tests pin down window and
 * clip bounds, outline pens, dot colour and depth, empty input and the order of a strip's
 * triangles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include <vorla/vorla.h>

#include "recording_device.h"

namespace {

using Pixels = std::set<std::pair<int64_t, int64_t>>;
using Polygon = std::vector<VT_DCI_Point>;

// Independent reference: a pixel centre (x, y) is inside when the crossings of the scanline at or
// left of it (edges half-open in y: lower end included) give an odd count / a nonzero winding.
Pixels reference_fill(const Polygon& p, bool nonzero, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  // Every pixel of the range is tested against every edge, so the cost grows with the range's area
  // times the point count.
  Pixels out;
  for (int64_t y = y0; y <= y1; ++y) {
    for (int64_t x = x0; x <= x1; ++x) {
      int winding = 0, crossings = 0;
      for (size_t i = 0; i < p.size(); ++i) {
        const VT_DCI_Point& a = p[i];
        const VT_DCI_Point& b = p[(i + 1) % p.size()];
        // A horizontal edge never crosses a scanline under the half-open rule; skipping it also
        // keeps dy positive below.
        if (a.y == b.y) continue;
        const VT_DCI_Point& lo = a.y < b.y ? a : b;
        const VT_DCI_Point& hi = a.y < b.y ? b : a;
        // Half-open in y: a vertex where one edge ends and the next starts is counted once, and
        // the top row is left out, so a rectangle from y 3 to 8 fills rows 3 to 7.
        if (y < lo.y || y >= hi.y) continue;
        const __int128 dy = int64_t{hi.y} - lo.y, dx = int64_t{hi.x} - lo.x;
        // The edge meets scanline y at lo.x + (y - lo.y) * dx / dy; both sides are multiplied by
        // the positive dy to avoid division, in 128 bits because 32-bit coordinates make products
        // near 2^64. Triangle (0,0),(4,0),(0,4) at y 1: the long edge gives 16 - 4 = 12 against
        // 4x, so it counts from x 3; with the left edge, x 0 to 2 have one crossing and are
        // inside, x 3 has two.
        if (__int128{lo.x} * dy + (y - lo.y) * dx <= __int128{x} * dy) {
          // Upward edges add one to the winding, downward ones take one away; the crossing count
          // ignores direction.
          winding += a.y < b.y ? 1 : -1;
          ++crossings;
        }
      }
      if (nonzero ? winding != 0 : (crossings & 1)) out.insert({x, y});
    }
  }
  return out;
}

Pixels painted(const Recording_Device& d) {
  Pixels out;
  // A set merges duplicates, so tests that must catch a pixel painted twice also compare
  // dots.size().
  for (const Dot_Call& c : d.dots) out.insert({c.point.x, c.point.y});
  return out;
}

std::string show(const Pixels& p) {
  std::string s;
  for (const auto& [x, y] : p) s += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
  return s;
}

// Rule 1 is nonzero and 0 even-odd, as FillRulesDifferOnOverlaps shows; the defaults give a plain
// fill with no outline.
void fill(Recording_Device& d, const Polygon& p, int32_t rule = 1, int32_t width = 1, bool wide = false,
          bool outline = false, const VT_Rendition& r = VT_Rendition()) {
  VD_Fill_2DI_Polygon(&d, r, static_cast<int32_t>(p.size()), p.data(), rule, width, wide, outline);
}

TEST(FillTest, KnownShapes) {
  struct Case {
    const char* name;
    Polygon polygon;
    size_t pixels;
  };
  // Counts follow the half-open rule in both axes: the rectangle (2,3) to (12,8) covers x 2 to 11
  // and y 3 to 7, 10 x 5 = 50, and the unit square at (7,7) only pixel (7,7).
  const std::vector<Case> cases = {
      {"rectangle: left and bottom edges only", {{2, 3, 0}, {12, 3, 0}, {12, 8, 0}, {2, 8, 0}}, 50},
      {"right triangle: 4 + 3 + 2 + 1", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, 10},
      {"clockwise order fills the same", {{0, 0, 0}, {0, 4, 0}, {4, 0, 0}}, 10},
      {"degenerate: all on a line", {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}}, 0},
      {"single pixel square", {{7, 7, 0}, {8, 7, 0}, {8, 8, 0}, {7, 8, 0}}, 1},
  };
  for (const Case& c : cases) {
    Recording_Device d(20, 20, 1);
    fill(d, c.polygon);
    EXPECT_EQ(d.dots.size(), c.pixels) << c.name << ": " << show(painted(d));
    EXPECT_EQ(painted(d), reference_fill(c.polygon, true, 0, 0, 20, 20)) << c.name;
  }
}

// Every pixel of the reference once, scanline by scanline from the bottom, left to right: random
// polygons of each kind below, with both fill rules.
TEST(FillTest, RandomPolygonsMatchTheReference) {
  std::mt19937 rng(20240611);
  const auto any = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  struct Style {
    const char* name;
    int32_t width, height;  // the window
    int points_min, points_max;
    std::function<VT_DCI_Point()> point;
  };
  // Full 32-bit coordinates exercise overflow in the edge arithmetic, multiples of 7 give
  // horizontal and collinear edges, and in the last style y is never inside 0 to 3, so an edge
  // joining the two sides spans the whole window.
  const Style styles[] = {
      {"small, on a grid", 20, 20, 3, 9, [&] { return VT_DCI_Point{any(-5, 25), any(-5, 25), 0}; }},
      {"vertices near the 32-bit limits", 20, 20, 3, 9,
       [&] { return VT_DCI_Point{any(INT32_MIN, INT32_MAX), any(INT32_MIN, INT32_MAX), 0}; }},
      {"horizontal edges, collinear points", 20, 20, 3, 24,
       [&] { return VT_DCI_Point{any(-2, 22), 7 * any(-1, 3), 0}; }},
      {"many edges, most starting below the window", 20, 20, 17, 64,
       [&] { return VT_DCI_Point{any(-30, 50), any(-60, 25), 0}; }},
      {"many edges across a wide window", 300, 3, 17, 48, [&] { return VT_DCI_Point{any(-50, 350), any(-3, 6), 0}; }},
      {"a tangle of edges that all cross the window", 300, 3, 150, 250,
       [&] { return VT_DCI_Point{any(-50, 350), any(0, 1) == 0 ? any(-40, -1) : any(4, 40), 0}; }},
  };
  for (const Style& style : styles) {
    for (int round = 0; round < 40; ++round) {
      Polygon p(static_cast<size_t>(any(style.points_min, style.points_max)));
      for (VT_DCI_Point& v : p) v = style.point();
      const bool nonzero = round % 2 == 0;
      Recording_Device d(style.width, style.height, 1);
      fill(d, p, nonzero ? 1 : 0);
      const Pixels want = reference_fill(p, nonzero, 0, 0, style.width, style.height);
      std::vector<std::pair<int64_t, int64_t>> got;  // (y, x): the order the dots must come in
      for (const Dot_Call& c : d.dots) got.emplace_back(c.point.y, c.point.x);
      std::vector<std::pair<int64_t, int64_t>> expected;
      for (const auto& [x, y] : want) expected.emplace_back(y, x);
      // Sorted by (y, x) the reference runs bottom scanline first, left to right; equality with
      // the raw calls fails on any missing, extra, repeated or misordered dot.
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(got, expected) << style.name << ", round " << round << (nonzero ? ", nonzero" : ", even-odd")
                               << "\n got: " << show(painted(d)) << "\nwant: " << show(want);
    }
  }
}

TEST(FillTest, FillRulesDifferOnOverlaps) {
  // A pentagram: its centre is wound twice.
  const Polygon star = {{10, 0, 0}, {16, 19, 0}, {0, 7, 0}, {20, 7, 0}, {4, 19, 0}};
  Recording_Device even_odd(20, 20, 1), winding(20, 20, 1);
  fill(even_odd, star, 0);
  fill(winding, star, 1);
  // Pixel (10,10) has winding 2: even-odd leaves it empty, nonzero fills it.
  EXPECT_FALSE(painted(even_odd).count({10, 10}));
  EXPECT_TRUE(painted(winding).count({10, 10}));
  EXPECT_EQ(painted(winding), reference_fill(star, true, 0, 0, 20, 20));
  EXPECT_EQ(painted(even_odd), reference_fill(star, false, 0, 0, 20, 20));
}

TEST(FillTest, NeighboursShareEdgesWithoutGapOrOverlap) {
  // Two triangles making one square, and a strip of four triangles making a 20 x 10 rectangle.
  Recording_Device d(30, 30, 1);
  fill(d, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  fill(d, {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  // 100 calls and 100 distinct pixels for a 10 x 10 square mean the shared diagonal is drawn by
  // one triangle only and no pixel is lost.
  EXPECT_EQ(d.dots.size(), 100u);
  EXPECT_EQ(painted(d).size(), 100u);

  Recording_Device s(30, 30, 1);
  const Polygon strip = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}, {20, 0, 0}, {20, 10, 0}};
  // Six points make four triangles; 200 dots equal the 20 x 10 rectangle, so shared edges are
  // neither doubled nor skipped.
  VD_Standard_Draw_DCI_Polytriangle(&s, VT_Rendition(), 6, strip.data());
  EXPECT_EQ(s.dots.size(), 200u);
  EXPECT_EQ(painted(s), reference_fill({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}}, true, 0, 0, 30, 30));
}

TEST(FillTest, DotsCarryNoColourAndTheFirstPointsZ) {
  Recording_Device d(20, 20, 1);
  VT_Rendition r;
  r.set_current_color(0xFF123456);
  // The first point has z 9 and the others 4, so z 9 on every dot shows depth comes from the first
  // point.
  fill(d, {{1, 1, 9}, {3, 1, 4}, {3, 3, 4}}, 1, 1, false, false, r);
  ASSERT_FALSE(d.dots.empty());
  for (const Dot_Call& c : d.dots) {
    EXPECT_FALSE(c.has_color);
    EXPECT_EQ(c.value, 0xFF123456u) << "the device takes the rendition's colour";
    EXPECT_EQ(c.point.z, 9);
  }
}

TEST(FillTest, OnlyTheWindowAndTheClipBoundsAreVisited) {
  const Polygon everything = {{-1000000000, -1000000000, 0}, {1000000000, -1000000000, 0},
                              {1000000000, 1000000000, 0}, {-1000000000, 1000000000, 0}};
  Recording_Device d(20, 10, 1);
  fill(d, everything);
  // Cut to the window: 20 x 10 gives 21 x 11 dots because both limits are included.
  EXPECT_EQ(d.dots.size(), 21u * 11u) << "the window's limits are both included";

  Recording_Device moved(5, 5, 1);
  // The origin shifts the covered range to x 100..105 and y 200..205, still 6 x 6 = 36 dots.
  moved.current_renderer_options().set_window_origin(100, 200);
  fill(moved, everything);
  ASSERT_EQ(moved.dots.size(), 36u);
  for (const Dot_Call& c : moved.dots) {
    EXPECT_TRUE(c.point.x >= 100 && c.point.x <= 105 && c.point.y >= 200 && c.point.y <= 205);
  }

  const VT_Point square[4] = {{5.5f, 5.5f, 0}, {8, 5.5f, 0}, {8, 8, 0}, {5.5f, 8, 0}};
  const int32_t length = 4;
  VT_Rendition clipped;
  clipped.set_clip_region(new VT_Contour_Set_Data(square, 4, &length, 1));
  Recording_Device c(20, 20, 1);
  fill(c, everything, 1, 1, false, false, clipped);
  // The expected pixels run from 5 to 8 both ways: the region's 5.5 is taken down and its 8 up.
  EXPECT_EQ(painted(c), reference_fill(everything, true, 5, 5, 8, 8))
      << "cut to the region's bounds, floor to ceiling; the device's dot does the exact clip";

  // Region bounds of any size: one beyond the 64-bit range leaves nothing, one around everything
  // leaves the window.
  const struct {
    const char* name;
    VT_Point corner0, corner1;
    size_t dots;
  } regions[] = {
      {"far below and left", {-3e38f, -3e38f, 0}, {-2e38f, -2e38f, 0}, 0},
      {"far above and right", {2e38f, 2e38f, 0}, {3e38f, 3e38f, 0}, 0},
      {"around everything", {-3e38f, -3e38f, 0}, {3e38f, 3e38f, 0}, 21u * 21u},
  };
  // Corners of 2e38 and 3e38 in size are beyond any 64-bit integer.
  for (const auto& region : regions) {
    const VT_Point corners[4] = {region.corner0, {region.corner1.x, region.corner0.y, 0}, region.corner1,
                                 {region.corner0.x, region.corner1.y, 0}};
    VT_Rendition r;
    r.set_clip_region(new VT_Contour_Set_Data(corners, 4, &length, 1));
    Recording_Device far(20, 20, 1);
    fill(far, everything, 1, 1, false, false, r);
    EXPECT_EQ(far.dots.size(), region.dots) << region.name;
  }

  Recording_Device edge(10, 10, 1);
  // A 10 x 10 window at INT32_MAX - 4 would run past INT32_MAX; the checks below fail if a
  // coordinate wraps to a negative value.
  edge.current_renderer_options().set_window_origin(INT32_MAX - 4, INT32_MAX - 2);
  fill(edge, everything);
  fill(edge, {{INT32_MAX - 8, INT32_MAX - 8, 0}, {INT32_MAX, INT32_MAX - 8, 0}, {INT32_MAX, INT32_MAX, 0},
              {INT32_MAX - 8, INT32_MAX, 0}});
  ASSERT_FALSE(edge.dots.empty());
  for (const Dot_Call& c : edge.dots) {
    EXPECT_GE(c.point.x, INT32_MAX - 4) << "a window reaching past the 32-bit range ends at its edge";
    EXPECT_GE(c.point.y, INT32_MAX - 2);
  }

  Recording_Device no_window(0, 0, 1);
  fill(no_window, everything);
  // Although limits are included elsewhere, a 0 x 0 window is expected to give no dot at all, not
  // one pixel.
  EXPECT_TRUE(no_window.dots.empty()) << "without a window nothing is drawn";
}

TEST(FillTest, OutlineWithAFlatPen) {
  const Polygon line = {{2, 5, 0}, {10, 5, 0}};
  struct Case {
    const char* name;
    int32_t width;
    bool wide;
    bool outline;
    Pixels expected;
  };
  auto rect = [](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    Pixels p;
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t x = x0; x <= x1; ++x) p.insert({x, y});
    return p;
  };
  // For a line at y 5 from x 2 to 10: wide spreads a width of 3 over rows 4 to 6, otherwise over
  // columns 1 to 11; width 2 adds the pixel after the centre, rows 5 and 6.
  const Case cases[] = {
      {"no outline: a line encloses nothing", 3, true, false, {}},
      {"wide: vertical pen of 3", 3, true, true, rect(2, 4, 10, 6)},
      {"not wide: horizontal pen of 3", 3, false, true, rect(1, 5, 11, 5)},
      {"even width: one more after the centre", 2, true, true, rect(2, 5, 10, 6)},
      {"width below 1 counts as 1", 0, true, true, rect(2, 5, 10, 5)},
  };
  for (const Case& c : cases) {
    Recording_Device d(20, 20, 1);
    fill(d, line, 1, c.width, c.wide, c.outline);
    EXPECT_EQ(painted(d), c.expected) << c.name << ": " << show(painted(d));
  }

  // A steep edge steps along y; a huge pen is bounded and stays within the window.
  Recording_Device d(20, 20, 1);
  // Out and back along one steep edge from y 0 to 20: one pixel per row, 21 in all.
  fill(d, {{5, 0, 0}, {7, 20, 0}, {5, 0, 0}}, 1, 1, false, true);
  EXPECT_EQ(painted(d).size(), 21u);
  Recording_Device big(20, 20, 1);
  fill(big, {{-2000000000, 3, 0}, {2000000000, 3, 0}}, 1, INT32_MAX, true, true);
  // A width of INT32_MAX with ends at plus and minus 2e9 gives exactly the window, 0 to 20 each
  // way.
  EXPECT_EQ(painted(big), rect(0, 0, 20, 20));
}

TEST(FillTest, NothingToDraw) {
  Recording_Device d(20, 20, 1);
  // Two points without an outline, a null point array, a null device and a strip of two points
  // each draw nothing.
  const Polygon two = {{0, 0, 0}, {5, 5, 0}};
  fill(d, two);
  VD_Fill_2DI_Polygon(&d, VT_Rendition(), 3, nullptr, 1, 1, false, true);
  VD_Fill_2DI_Polygon(nullptr, VT_Rendition(), 2, two.data(), 1, 1, false, true);
  VD_Standard_Draw_DCI_Polytriangle(&d, VT_Rendition(), 2, two.data());
  EXPECT_TRUE(d.dots.empty());
  d.actions().draw_dci_dot.active = 0;
  fill(d, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  EXPECT_TRUE(d.dots.empty()) << "an inactive dot action is not called";
}

TEST(PolytriangleTest, EachTriangleOfTheStripInOrder) {
  const Polygon strip = {{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {8, 8, 0}, {0, 16, 0}};
  Recording_Device d(20, 20, 1);
  VT_Rendition r;
  r.set_mode(64);
  VD_Standard_Draw_DCI_Polytriangle(&d, r, 5, strip.data());
  Pixels expected;
  size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    const Pixels t = reference_fill({strip[k], strip[k + 1], strip[k + 2]}, true, 0, 0, 20, 20);
    // Triangle k's dots follow those of triangle k - 1.
    Pixels got;
    // Takes the next t.size() dots from where the last triangle stopped, so a triangle drawn out
    // of order makes its set differ.
    for (size_t i = 0; i < t.size() && at < d.dots.size(); ++i, ++at)
      got.insert({d.dots[at].point.x, d.dots[at].point.y});
    EXPECT_EQ(got, t) << "triangle " << k;
    expected.insert(t.begin(), t.end());
  }
  // Reaching the end means no dots beyond the three triangles.
  EXPECT_EQ(at, d.dots.size());
  EXPECT_EQ(painted(d), expected);
}

}  // namespace
