#include <gtest/gtest.h>

#include <vector>

#include <vorla/vt_contour_set.h>
#include <vorla/vt_rendition.h>

namespace {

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

void check(const VT_Contour_Set_Data& r, const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    EXPECT_EQ(r.point_inside(p.point), p.inside)
        << p.name << " (" << p.point.x << ", " << p.point.y << "): expected "
        << (p.inside ? "inside" : "outside");
  }
}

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

TEST(ContourSetTest, InnerContourMakesAHole) {
  VT_Counted_Ref<VT_Contour_Set_Data> r(region({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                                 {{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}}}));
  check(*r, {{"ring", {1, 5, 0}, true}, {"hole", {5, 5, 0}, false}, {"hole edge", {3, 5, 0}, true}});
}

TEST(ContourSetTest, ShortContoursEncloseNothing) {
  VT_Counted_Ref<VT_Contour_Set_Data> r(region({{{0, 0, 0}, {10, 10, 0}}}));
  EXPECT_FALSE(r->point_inside({5, 5, 0}));
  EXPECT_FALSE(r->point_inside({0, 0, 0}));
}

TEST(ContourSetTest, LengthsAreCutToThePointsGiven) {
  const VT_Point pts[6] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {9, 9, 0}, {8, 8, 0}};
  const int32_t lengths[3] = {-1, 4, 10};
  VT_Counted_Ref<VT_Contour_Set_Data> r(new VT_Contour_Set_Data(pts, 6, lengths, 3));
  ASSERT_EQ(r->contour_count(), 3);
  EXPECT_EQ(r->contour_lengths()[0], 0);
  EXPECT_EQ(r->contour_lengths()[1], 4);
  EXPECT_EQ(r->contour_lengths()[2], 2);
  EXPECT_EQ(r->point_count(), 6);
  EXPECT_TRUE(r->point_inside({2, 2, 0}));

  VT_Counted_Ref<VT_Contour_Set_Data> extra(new VT_Contour_Set_Data(pts, 6, lengths + 1, 1));
  EXPECT_EQ(extra->point_count(), 4) << "points after the last contour are not kept";
  float x0, y0, x1, y1;
  ASSERT_TRUE(extra->bounds(x0, y0, x1, y1));
  EXPECT_EQ(x1, 4.0f);

  VT_Counted_Ref<VT_Contour_Set_Data> empty(new VT_Contour_Set_Data(nullptr, 3, lengths, 2));
  EXPECT_EQ(empty->point_count(), 0);
  EXPECT_FALSE(empty->bounds(x0, y0, x1, y1));
  EXPECT_FALSE(empty->point_inside({0, 0, 0}));
}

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

}  // namespace
