/*
 * Tests VT_Contour_Set_Data's point-in-region answers and how renditions and VT_Counted_Ref share
 * a region by reference count. Hand-made squares, a U-shaped region and a square with a hole set
 * the answers on edges, corners and at vertex heights. A test of odd lengths shows how the
 * constructor cuts contours to the points given. A randomized test then checks that point_inside
 * agrees with point_inside_uncached across many region styles and query orders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include <vorla/vt_contour_set.h>
#include <vorla/vt_rendition.h>

namespace {

// Concatenates the contours into one point array with a length per contour. The returned region
// holds no reference yet, so the caller must hand it to a VT_Counted_Ref or a rendition.
VT_Contour_Set_Data* region(const std::vector<std::vector<VT_Point>>& contours) {
  std::vector<VT_Point> points;
  std::vector<int32_t> lengths;
  for (const auto& c : contours) {
    points.insert(points.end(), c.begin(), c.end());
    lengths.push_back(static_cast<int32_t>(c.size()));
  }
  return new VT_Contour_Set_Data(points.data(), static_cast<int32_t>(points.size()), lengths.data(),
                                 static_cast<int32_t>(lengths.size()));
}

struct Probe {
  const char* name;
  VT_Point point;
  bool inside;
};

// Failures name the probe and its point, so one run reports every wrong probe.
void check(const VT_Contour_Set_Data& r, const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    EXPECT_EQ(r.point_inside(p.point), p.inside)
        << p.name << " (" << p.point.x << ", " << p.point.y << "): expected "
        << (p.inside ? "inside" : "outside");
  }
}

// Points on edges and corners count as inside, and z is ignored. A point outside the square at the
// height of a vertex stays outside.
TEST(ContourSetTest, PointInsideASquare) {
  VT_Counted_Ref<VT_Contour_Set_Data> r(region({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}));
  check(*r, {{"centre", {5, 5, 0}, true},
             {"z is not looked at", {5, 5, 1e9f}, true},
             {"left edge", {0, 5, 0}, true},
             {"right edge", {10, 5, 0}, true},
             {"top edge", {5, 10, 0}, true},
             {"corner", {10, 10, 0}, true},
             {"just right", {10.001f, 5, 0}, false},
             {"just below", {5, -0.001f, 0}, false},
             {"level with a vertex, outside", {-3, 10, 0}, false},
             {"far away", {1e6f, 1e6f, 0}, false}});
}

TEST(ContourSetTest, PointInsideAConcaveRegion) {
  // A U open to the top: the notch from x 3 to 7 above y 4 is outside.
  VT_Counted_Ref<VT_Contour_Set_Data> r(region({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {7, 10, 0},
                                                  {7, 4, 0}, {3, 4, 0}, {3, 10, 0}, {0, 10, 0}}}));
  check(*r, {{"bottom bar", {5, 2, 0}, true},
             {"left arm", {1.5f, 8, 0}, true},
             {"right arm", {8.5f, 8, 0}, true},
             {"in the notch", {5, 8, 0}, false},
             {"notch floor", {5, 4, 0}, true},
             {"notch wall", {7, 6, 0}, true},
             {"ray through both arms", {-1, 8, 0}, false},
             {"level with the notch floor", {-1, 4, 0}, false},
             {"right of everything at vertex height", {11, 10, 0}, false}});
}

// The inner square makes a hole, whose boundary still counts as inside.
TEST(ContourSetTest, InnerContourMakesAHole) {
  VT_Counted_Ref<VT_Contour_Set_Data> r(region({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                                 {{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}}}));
  check(*r, {{"ring", {1, 5, 0}, true}, {"hole", {5, 5, 0}, false}, {"hole edge", {3, 5, 0}, true}});
}

// A two-point contour bounds no area, so even its own vertex is outside.
TEST(ContourSetTest, ShortContoursEncloseNothing) {
  VT_Counted_Ref<VT_Contour_Set_Data> r(region({{{0, 0, 0}, {10, 10, 0}}}));
  EXPECT_FALSE(r->point_inside({5, 5, 0}));
  EXPECT_FALSE(r->point_inside({0, 0, 0}));
}

// Lengths are clamped to the points left: -1 becomes 0, 4 stays 4, and 10 with only 2 points left
// becomes 2, so all 6 points are used.
TEST(ContourSetTest, LengthsAreCutToThePointsGiven) {
  const VT_Point pts[6] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {9, 9, 0}, {8, 8, 0}};
  const int32_t lengths[3] = {-1, 4, 10};
  VT_Counted_Ref<VT_Contour_Set_Data> r(new VT_Contour_Set_Data(pts, 6, lengths, 3));
  ASSERT_EQ(r->contour_count(), 3);
  EXPECT_EQ(r->contour_lengths()[0], 0);
  EXPECT_EQ(r->contour_lengths()[1], 4);
  EXPECT_EQ(r->contour_lengths()[2], 2);
  EXPECT_EQ(r->point_count(), 6);
  // Point 2, 2 lies inside the second contour, the square from 0 to 4.
  EXPECT_TRUE(r->point_inside({2, 2, 0}));

  // Points beyond the last contour are dropped, so the bounds stop at x 4 instead of reaching 9.
  VT_Counted_Ref<VT_Contour_Set_Data> extra(new VT_Contour_Set_Data(pts, 6, lengths + 1, 1));
  EXPECT_EQ(extra->point_count(), 4) << "points after the last contour are not kept";
  float x0, y0, x1, y1;
  ASSERT_TRUE(extra->bounds(x0, y0, x1, y1));
  EXPECT_EQ(x1, 4.0f);

  // Null points give an empty region, with no bounds and nothing inside.
  VT_Counted_Ref<VT_Contour_Set_Data> empty(new VT_Contour_Set_Data(nullptr, 3, lengths, 2));
  EXPECT_EQ(empty->point_count(), 0);
  EXPECT_FALSE(empty->bounds(x0, y0, x1, y1));
  EXPECT_FALSE(empty->point_inside({0, 0, 0}));
}

// The count is 1 once a holds the region and 2 after copying to b. It is 3 while held exists, back
// to 2 when held goes, 1 when b clears its region, and 2 after b = a. Leaving the scope drops both
// references.
TEST(ContourSetTest, RenditionsHoldTheRegion) {
  auto* r = region({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
  {
    VT_Rendition a;
    a.set_clip_region(r);
    EXPECT_EQ(r->reference_count(), 1);
    VT_Rendition b(a);
    EXPECT_EQ(r->reference_count(), 2);
    {
      VT_Counted_Ref<VT_Contour_Set_Data> held(a.clip_region());
      EXPECT_EQ(r->reference_count(), 3);
    }
    b.set_clip_region(nullptr);
    EXPECT_EQ(r->reference_count(), 1);
    b = a;
    EXPECT_EQ(r->reference_count(), 2);
  }
  // Both renditions are gone and with them the region (ASan reports a leak otherwise).
}

// point_inside (edges found through the index, scanlines worked out into breaks) must give the
// answer of the plain edge-by-edge test for every point. Regions of each kind below: on grids (so
// that points fall on edges and vertices), with fractions, horizontal edges and collinear points,
// many small contours (many breaks along a scanline), long self-intersecting contours, points that
// are not numbers, infinite, huge or tiny. Asked along rows both ways, in the column-by-column
// order of block dots, at random, and on and beside slanted edges.
TEST(ContourSetTest, AnswersAreThoseOfThePlainTest) {
  // A fixed seed makes each failing shape and point reproducible.
  std::mt19937 random(20240611);
  // Gives a multiple of unit between 0 and steps * unit.
  const auto grid = [&](int steps, float unit) { return static_cast<float>(random() % (steps + 1)) * unit; };
  // Seven of twelve draws are special values; the rest are integer grid points from 0 to 20.
  const auto special = [&]() -> float {
    switch (random() % 12) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return std::numeric_limits<float>::infinity();
      case 2: return -std::numeric_limits<float>::infinity();
      case 3: return 3.0e38f;
      case 4: return -3.0e38f;
      case 5: return 1e-40f;
      case 6: return -0.0f;
      default: return grid(20, 1.0f);
    }
  };
  // Half the draws are scaled, either by 1e30 around zero or by 1e-30; the rest stay on the grid.
  const auto huge_or_tiny = [&]() -> float {
    const float g = grid(20, 1.0f);
    switch (random() % 4) {
      case 0: return (g - 10.0f) * 1e30f;
      case 1: return g * 1e-30f;
      default: return g;
    }
  };
  struct Style {
    const char* name;
    int contours;    // 1 to this many contours
    int points;      // of 0 to this many points each
    int shapes;
    std::function<float()> x, y;
  };
  const Style styles[] = {
      {"integer grid", 3, 12, 30, [&] { return grid(20, 1.0f); }, [&] { return grid(20, 1.0f); }},
      {"half-integer grid", 3, 12, 30, [&] { return grid(40, 0.5f); }, [&] { return grid(40, 0.5f); }},
      {"random floats", 3, 12, 30, [&] { return std::uniform_real_distribution<float>(-2.0f, 22.0f)(random); },
       [&] { return std::uniform_real_distribution<float>(-2.0f, 22.0f)(random); }},
      {"horizontal edges, collinear points", 3, 12, 30, [&] { return grid(20, 1.0f); }, [&] { return grid(2, 10.0f); }},
      {"many small contours", 40, 5, 12, [&] { return grid(20, 1.0f); }, [&] { return grid(40, 0.5f); }},
      {"long contour", 1, 100, 12, [&] { return grid(40, 0.5f); }, [&] { return grid(20, 1.0f); }},
      {"not numbers, infinite, huge", 3, 12, 30, special, special},
      {"huge and tiny", 3, 12, 30, huge_or_tiny, huge_or_tiny},
  };
  for (const Style& style : styles) {
    for (int shape = 0; shape < style.shapes; ++shape) {
      std::vector<VT_Point> points;
      std::vector<int32_t> lengths;
      // Between 1 and style.contours contours, each of 0 to style.points points. Zero-length
      // contours are kept in the region.
      const int contours = 1 + static_cast<int>(random() % static_cast<unsigned>(style.contours));
      for (int c = 0; c < contours; ++c) {
        const int n = static_cast<int>(random() % static_cast<unsigned>(style.points + 1));
        lengths.push_back(n);
        for (int i = 0; i < n; ++i) points.push_back({style.x(), style.y(), 0.0f});
      }
      VT_Counted_Ref<VT_Contour_Set_Data> r(new VT_Contour_Set_Data(
          points.data(), static_cast<int32_t>(points.size()), lengths.data(), static_cast<int32_t>(lengths.size())));
      const auto compare = [&](float x, float y) {
        const VT_Point p{x, y, 0.0f};
        // point_inside_uncached is the plain edge-by-edge answer that every cached answer is
        // checked against.
        ASSERT_EQ(r->point_inside(p), r->point_inside_uncached(p))
            << style.name << ", shape " << shape << " at (" << x << ", " << y << ")";
      };
      // Each row is walked left to right and then back, so answers reused along a scanline are
      // tried in both directions.
      for (float y = -2.0f; y <= 22.0f; y += 0.5f) {
        for (float x = -2.0f; x <= 22.0f; x += 0.5f) compare(x, y);
        for (float x = 22.0f; x >= -2.0f; x -= 0.5f) compare(x, y);
      }
      // Blocks start every two rows and span four, so rows are visited again and out of order.
      for (int top = -3; top <= 21; top += 2) {  // 4 x 4 blocks, column by column, over a row of dots
        for (int left = -3; left <= 21; ++left) {
          for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) compare(static_cast<float>(left + c), static_cast<float>(top + row));
          }
        }
      }
      // Random points are drawn the same way as the shape's own vertices.
      for (int i = 0; i < 500; ++i) compare(style.x(), style.y());
      // Points on and a few floats beside slanted edges, where the on-edge test decides.
      for (size_t i = 0; i + 1 < points.size() && i < 24; ++i) {
        // Consecutive points are paired among the first 24, even across contour ends. Pairs with
        // equal y, or with NaN or non-finite differences, are skipped.
        const VT_Point a = points[i], b = points[i + 1];
        if (!(a.y != b.y) || !std::isfinite(a.x - b.x) || !std::isfinite(a.y - b.y)) continue;
        for (int step = 0; step <= 8; ++step) {
          // Nine heights from a.y to b.y; x is where the line through a and b crosses each height.
          const float y = a.y + (b.y - a.y) * static_cast<float>(step) / 8.0f;
          float x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
          // Backs off three floats and then walks seven, covering three floats on each side of the
          // computed x.
          for (int k = 0; k < 3; ++k) x = std::nextafter(x, -1e30f);
          for (int k = 0; k < 7; ++k, x = std::nextafter(x, 1e30f)) {
            compare(x, y);
            compare(x, y);  // asked again: answered from the scanline's breaks
          }
        }
      }
    }
  }
}

}  // namespace
