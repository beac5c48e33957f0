#include <gtest/gtest.h>

#include <plotcfg/vt_fault.h>
#include <vorla/vt_options.h>
#include <vorla/vt_palette.h>

namespace {

void set_entry(VT_Palette& p, int i, uint32_t color) {
  ASSERT_EQ(p.entry_helper(i), i);
  VT_Palette_Entry* e = p.writable_entry(i);
  ASSERT_NE(e, nullptr);
  e->color = color;
  ++e->count;
}

TEST(PaletteTest, CopyKeepsItsEntriesWhenTheOriginalIsWritten) {
  VT_Palette original;
  set_entry(original, 0, 0xFF112233);
  set_entry(original, 1, 0xFF445566);
  VT_Palette copy(original);
  EXPECT_EQ(copy.entry(0), original.entry(0)) << "a copy shares the entry data until a write";

  set_entry(original, 0, 0xFF000000);
  ASSERT_EQ(original.entry(0)->color, 0xFF000000u);
  EXPECT_EQ(original.entry(0)->count, 2);
  EXPECT_EQ(copy.entry(0)->color, 0xFF112233u);
  EXPECT_EQ(copy.entry(0)->count, 1);
  EXPECT_NE(copy.entry(0), original.entry(0));

  // Growing the original is a write as well: the copy keeps its size.
  ASSERT_EQ(original.entry_helper(5), 5);
  EXPECT_EQ(original.size(), 6);
  EXPECT_EQ(copy.size(), 2);

  // And the other way round, through assignment.
  VT_Palette assigned;
  assigned = copy;
  set_entry(copy, 1, 0xFFFFFFFF);
  EXPECT_EQ(assigned.entry(1)->color, 0xFF445566u);
}

TEST(PaletteTest, CopyOutlivesTheOriginal) {
  VT_Palette copy;
  {
    VT_Palette original;
    set_entry(original, 3, 0xFF0000FF);
    copy = original;
  }
  ASSERT_EQ(copy.size(), 4);
  EXPECT_EQ(copy.entry(3)->color, 0xFF0000FFu);
  EXPECT_EQ(copy.entry(0)->color, 0u) << "entries made by growing are zero";
}

TEST(PaletteTest, EntryAccessOutsideThePalette) {
  VT_Palette p;
  EXPECT_EQ(p.size(), 0);
  EXPECT_EQ(p.entry(0), nullptr);
  EXPECT_EQ(p.writable_entry(0), nullptr);
  EXPECT_EQ(p.entry_helper(-1), -1);
  EXPECT_EQ(p.entry_helper(256), -1);
  EXPECT_EQ(p.size(), 0);
  EXPECT_EQ(p.entry_helper(255), 255);
  EXPECT_EQ(p.size(), 256);
  EXPECT_EQ(p.entry(256), nullptr);
}

TEST(PaletteTest, FailedCopyLeavesBothPalettesAsTheyWere) {
  VT_Palette original;
  set_entry(original, 0, 0xFF010203);
  VT_Palette copy(original);
  vt_fault::fail_allocation(1);
  EXPECT_EQ(original.writable_entry(0), nullptr);
  vt_fault::fail_allocation(1);
  EXPECT_EQ(original.entry_helper(9), -1);
  vt_fault::reset();
  EXPECT_EQ(original.size(), 1);
  EXPECT_EQ(original.entry(0)->color, 0xFF010203u);
  EXPECT_EQ(copy.entry(0), original.entry(0)) << "still shared";
}

TEST(ColorCubeTest, SixCubedFromIndexOneInstallsTwoHundredSixteenEntries) {
  // As a device builds its palette: a 2 x 2 x 2 cube made first, then 6 levels per primary.
  VT_Color_Cube cube({2, 2, 2}, 1.0f, 0);
  cube.set_levels({6, 6, 6});
  EXPECT_EQ(cube.entry_count(), 0) << "new levels need validating";
  EXPECT_EQ(cube.validate(), 216);
  cube.set_first_index(1);

  VT_Palette p;
  set_entry(p, 0, 0xFF808080);
  ASSERT_TRUE(p.install(cube));
  ASSERT_EQ(p.size(), 217);
  EXPECT_EQ(p.entry(0)->color, 0xFF808080u) << "entries before the cube stay";
  EXPECT_EQ(p.entry(1)->color, 0xFF000000u);
  EXPECT_EQ(p.entry(2)->color, 0xFF000033u) << "blue varies fastest";
  EXPECT_EQ(p.entry(7)->color, 0xFF003300u);
  EXPECT_EQ(p.entry(37)->color, 0xFF330000u);
  EXPECT_EQ(p.entry(216)->color, 0xFFFFFFFFu);
  for (int i = 1; i <= 216; ++i) ASSERT_EQ(p.entry(i)->count, 1) << "entry " << i;

  // Installing again raises every count once more.
  ASSERT_TRUE(p.install(cube));
  EXPECT_EQ(p.entry(100)->count, 2);
}

TEST(ColorCubeTest, ValidateGivesTheEntryCountOrZero) {
  struct Case {
    const char* name;
    VT_Int_RGB levels;
    int expected;
  };
  const Case cases[] = {
      {"two cubed", {2, 2, 2}, 8},       {"six cubed", {6, 6, 6}, 216},
      {"one level", {1, 1, 1}, 1},       {"256 reds", {256, 1, 1}, 256},
      {"too many", {7, 7, 7}, 0},        {"zero level", {0, 6, 6}, 0},
      {"negative", {-2, -2, 2}, 0},      {"one over", {257, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    VT_Color_Cube cube(c.levels, 1.0f, 0);
    EXPECT_EQ(cube.validate(), c.expected) << c.name;
    EXPECT_EQ(cube.entry_count(), c.expected) << c.name;
  }
}

TEST(ColorCubeTest, InstallRefusesCubesThatDoNotFit) {
  VT_Palette p;
  set_entry(p, 0, 0xFF123456);
  VT_Color_Cube unvalidated({6, 6, 6}, 1.0f, 1);
  EXPECT_FALSE(p.install(unvalidated));
  VT_Color_Cube past_the_end({6, 6, 6}, 1.0f, 41);
  ASSERT_EQ(past_the_end.validate(), 216);
  EXPECT_FALSE(p.install(past_the_end));
  VT_Color_Cube negative({2, 2, 2}, 1.0f, -1);
  ASSERT_EQ(negative.validate(), 8);
  EXPECT_FALSE(p.install(negative));
  EXPECT_EQ(p.size(), 1) << "a refused install changes nothing";

  VT_Color_Cube last_fit({6, 6, 6}, 1.0f, 40);
  ASSERT_EQ(last_fit.validate(), 216);
  EXPECT_TRUE(p.install(last_fit));
  EXPECT_EQ(p.size(), 256);
}

TEST(ColorCubeTest, GammaBendsTheMiddleLevels) {
  VT_Color_Cube linear({3, 1, 1}, 1.0f, 0);
  VT_Color_Cube bent({3, 1, 1}, 2.0f, 0);
  ASSERT_EQ(linear.validate(), 3);
  ASSERT_EQ(bent.validate(), 3);
  EXPECT_EQ(linear.color(1), 0xFF800000u);  // 127.5 rounds to 128
  EXPECT_EQ(bent.color(1), 0xFFB40000u);    // 255 x sqrt(0.5) = 180
  EXPECT_EQ(bent.color(2), 0xFFFF0000u);
  EXPECT_EQ(bent.color(3), 0u) << "outside the cube";
}

TEST(RendererOptionsTest, PaletteIsSharedNotCopied) {
  VT_Palette p;
  set_entry(p, 0, 0xFF0000FF);
  VT_Renderer_Options o;
  o.set_palette(p);
  EXPECT_EQ(o.palette().entry(0), p.entry(0));
  set_entry(p, 0, 0xFFFF0000);
  EXPECT_EQ(o.palette().entry(0)->color, 0xFF0000FFu);
}

}  // namespace
