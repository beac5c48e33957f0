// The settings vocabulary: list walking, the tables' documented values and the selection rules.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include <zerna_build_config.h>

#include "properties/vocabulary.h"
#include "properties/per_paper_values.h"
#include "properties/vocabulary_build.h"

namespace {

std::wstring name_of(const Raster_Paper_Type& t) { return t.name; }

TEST(Vocabulary_Lists, WalkToTheirDocumentedLengths) {
  struct Case {
    const char* list;
    std::size_t got;
    std::size_t expected;
  };
  const Case cases[] = {
      {"gammaList", list_length(gammaList), 2},
      {"monoGammaList", list_length(monoGammaList), 5},
      {"colorCorrectList", list_length(colorCorrectList), 2},
      {"rollTensionList", list_length(rollTensionList), 4},
      {"platenGapList", list_length(platenGapList), 5},
      {"paperTypesMkColor", list_length(paperTypesMkColor), 10},
      {"paperTypesMkMono", list_length(paperTypesMkMono), 6},
      {"paperTypesPkColor", list_length(paperTypesPkColor), 0},
      {"paperTypesPkMono", list_length(paperTypesPkMono), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected) << c.list;
  }
}

TEST(Vocabulary_Lists, WalkingStopsAtTheFirstEmptyRecordAndAtTheEndOfTheArray) {
  Raster_Choice rows[3] = {{L"a", 1}, {L"", 2}, {L"c", 3}};
  EXPECT_EQ(list_length(std::span<const Raster_Choice>(rows)), 1u);
  EXPECT_EQ(list_entry(std::span<const Raster_Choice>(rows), 2), nullptr) << "row after the end record";
  rows[1].label[0] = L'b';
  EXPECT_EQ(list_length(std::span<const Raster_Choice>(rows)), 3u) << "no end record: the array bounds the walk";
}

TEST(Vocabulary_Lists, ChoiceValuesReachTheOutputModuleByIndex) {
  EXPECT_EQ(choice_value(colorCorrectList, 1), 12) << "quality 1, Charts and Graphs";
  EXPECT_EQ(choice_value(colorCorrectList, 0), 0);
  EXPECT_EQ(choice_value(gammaList, 0), 180);
  EXPECT_EQ(choice_value(monoGammaList, 4), 240);
  EXPECT_EQ(choice_value(platenGapList, 3), 3);
  EXPECT_EQ(choice_value(rollTensionList, 3), 3);
  EXPECT_EQ(choice_value(gammaList, 2), std::nullopt) << "the end record is no choice";
  EXPECT_EQ(choice_value(gammaList, -1), std::nullopt);
  EXPECT_EQ(std::wstring(colorCorrectList[1].label), L"Charts and Graphs");
  EXPECT_EQ(std::wstring(monoGammaList[2].label), L"2.0");
}

TEST(Vocabulary_Papers, TheMonochromeListRepeatsTheFirstSixColourPapers) {
  for (std::size_t i = 0; i < kMkMonoPaperCount; ++i) {
    EXPECT_EQ(name_of(paperTypesMkMono[i]), name_of(paperTypesMkColor[i])) << "paper " << i;
    EXPECT_EQ(paperTypesMkMono[i].wideGamma, paperTypesMkColor[i].wideGamma) << "paper " << i;
  }
}

TEST(Vocabulary_Papers, ShippedPapersAllUseTheColourGammaList) {
  for (const auto& paper : paperTypesMkColor) {
    EXPECT_EQ(paper.wideGamma, 0) << std::string(name_of(paper).begin(), name_of(paper).end());
    EXPECT_EQ(paper.reserved, 0);
  }
  EXPECT_EQ(mono_wide_gamma(0, 5, 0), 0);
  EXPECT_EQ(mono_wide_gamma(0, 6, 0), 0) << "beyond the six monochrome papers";
  EXPECT_EQ(mono_wide_gamma(1, 0, 0), 0) << "the photo-black list is empty";
  EXPECT_EQ(mono_wide_gamma(0, -1, 0), 0);
}

TEST(Vocabulary_Papers, SelectionByCartridgeAndMode) {
  EXPECT_EQ(paper_type_list(0, true).data(), paperTypesMkColor.data());
  EXPECT_EQ(paper_type_list(0, false).data(), paperTypesMkMono.data());
  EXPECT_EQ(paper_type_list(2, true).data(), paperTypesPkColor.data());
  EXPECT_EQ(paper_type_list(-1, false).data(), paperTypesPkMono.data());
  EXPECT_EQ(std::wstring(paper_kind_key(0, true)), L"PaperKindMode_mk_color");
  EXPECT_EQ(std::wstring(paper_kind_key(0, false)), L"PaperKindMode_mk_mono");
  EXPECT_EQ(std::wstring(paper_kind_key(1, true)), L"PaperKindMode_pk_color");
  EXPECT_EQ(std::wstring(paper_kind_key(1, false)), L"PaperKindMode_pk_mono");
  EXPECT_TRUE(is_color_count(4));
  EXPECT_TRUE(is_color_count(256));
  for (int32_t count : {-256, -4, 2, 0, 16}) {
    EXPECT_FALSE(is_color_count(count)) << count;
  }
}

TEST(Vocabulary_Defaults, APapersRowsAreEqualAt360And720Dpi) {
  for (std::size_t i = 0; i < kPaperDefaultsBlock; ++i) {
    for (const std::size_t block : {std::size_t{0}, std::size_t{40}}) {
      const Raster_Paper_Params& a = paperDefaults[block + i];
      const Raster_Paper_Params& b = paperDefaults[block + kPaperDefaultsBlock + i];
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "rows " << block + i << " and " << block + 20 + i;
    }
  }
}

TEST(Vocabulary_Defaults, PhotoBlackRowsAreZeroAndMatteBlackRowsCarryTheirType) {
  const Raster_Paper_Params zero{};
  for (std::size_t row = 0; row < paperDefaults.size(); ++row) {
    const std::size_t inBlock = row % kPaperDefaultsBlock;
    const bool colour = row < 40;
    const bool matte = inBlock < (colour ? kMkColorPaperCount : kMkMonoPaperCount);
    if (!matte) {
      EXPECT_EQ(std::memcmp(&paperDefaults[row], &zero, sizeof zero), 0) << "row " << row;
      continue;
    }
    const Raster_Paper_Params& p = paperDefaults[row];
    EXPECT_EQ(p.gamma, 1) << "row " << row;
    EXPECT_EQ(p.bothway, 1) << "row " << row;
    EXPECT_EQ(p.mono, 3) << "row " << row;
    EXPECT_EQ(p.inkdensity + p.delaytime + p.feedoffset + p.vacuum + p.rolltension + p.gap, 0) << "row " << row;
  }
  const int32_t thickness[] = {1, 1, 1, 2, 2, 1, 3, 3, 2, 2};
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(paperDefaults[i].paperthick, thickness[i]) << "paper " << i;
    EXPECT_EQ(paperDefaults[i].pagedrying, i == 1 ? 14 : 0) << "paper " << i;
  }
  EXPECT_EQ(paperDefaults[41].pagedrying, 14) << "monochrome paper 1";
}

TEST(Vocabulary_Defaults, RowsOfSettingsSectionsAndOfResetToDefaults) {
  EXPECT_EQ(default_rows_for_section(1)->row360, 0u);
  EXPECT_EQ(default_rows_for_section(1)->row720, 20u);
  EXPECT_EQ(default_rows_for_section(10)->row720, 29u);
  EXPECT_EQ(default_rows_for_section(11)->row360, 40u);
  EXPECT_EQ(default_rows_for_section(16)->row720, 65u);
  EXPECT_FALSE(default_rows_for_section(0));
  EXPECT_FALSE(default_rows_for_section(17));

  struct Case {
    const char* name;
    bool colour;
    double dpi;
    int32_t cartrige;
    int32_t paper;
    std::optional<std::size_t> row;
  };
  const Case cases[] = {
      {"colour 720", true, 720.0, 0, 3, 23},
      {"colour 360", true, 360.0, 0, 3, 3},
      {"colour 600 takes the 360 block", true, 600.0, 0, 3, 3},
      {"monochrome 720", false, 720.0, 0, 5, 65},
      {"photo black colour", true, 720.0, 1, 0, 30},
      {"photo black monochrome", false, 360.0, 1, 0, 46},
      {"paper beyond the block", true, 360.0, 0, 20, std::nullopt},
      {"photo black paper beyond the block", false, 360.0, 1, 14, std::nullopt},
      {"negative paper", true, 360.0, 0, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reset_defaults_row(c.colour, c.dpi, c.cartrige, c.paper), c.row) << c.name;
  }
}

TEST(Vocabulary_Keys, FortyOneKeysOfTwoKindsThenTheHelpTexts) {
  int booleans = 0, longs = 0;
  for (std::size_t i = 0; i < kCustomKeyCount; ++i) {
    (custom_key_kind(i) == Custom_Key_Kind::Boolean ? booleans : longs) += 1;
  }
  EXPECT_EQ(booleans, 5);
  EXPECT_EQ(longs, 36);
  EXPECT_EQ(custom_key_kind(kKeyConvertColor1 + 2), Custom_Key_Kind::Boolean);
  EXPECT_EQ(custom_key_kind(kKeyCompareColor1), Custom_Key_Kind::Long);

  EXPECT_EQ(std::wstring(customKeyNames[kKeyChangeColor]), L"RASTER_ChangeColor");
  EXPECT_EQ(std::wstring(customKeyNames[kKeySwapColor1 + 2]), L"RASTER_RGB_Swap3_IndexColor");
  EXPECT_EQ(std::wstring(customKeyNames[kKeyCartrigeOpt]), L"CartrigeOpt");
  EXPECT_EQ(std::wstring(customKeyNames[kKeyFirst360]), L"GammaMode_360");
  EXPECT_EQ(std::wstring(customKeyNames[kKeyFirst720 + 10]), L"PageDryingTime_720");
  EXPECT_EQ(std::wstring(customKeyNames[kHelpTopicIndex]), L"html/menu02");
  const std::wstring help = zerna::kHostVersion <= 13 ? L"drv_zerna_qz46x86x_" : L"drv_zerna_QZ46X86X_";
  EXPECT_EQ(std::wstring(customKeyNames[kHelpFileNameIndex]), help + ZERNA_TEST_LANGUAGE + L".chm");
}

// The help file name of every build: the language tag, and the model in lower case before 14.
TEST(Vocabulary_Keys, TheHelpFileNameOfEachBuild) {
  struct Case {
    const wchar_t* language;
    int version;
    const wchar_t* name;
  };
  const Case cases[] = {
      {L"en", 14, L"drv_zerna_QZ46X86X_en.chm"}, {L"ko", 14, L"drv_zerna_QZ46X86X_ko.chm"},
      {L"en", 13, L"drv_zerna_qz46x86x_en.chm"}, {L"ge", 12, L"drv_zerna_qz46x86x_ge.chm"},
      {L"tc", 10, L"drv_zerna_qz46x86x_tc.chm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::wstring(vocabulary_build::build_help_file_name(c.language, c.version).data()), c.name) << c.version;
  }
}

TEST(Vocabulary_Keys, TheDeviceTableIsFourOwnKeysThenTheFortyOne) {
  EXPECT_EQ(std::wstring(deviceKeyNames[0]), L"RASTER_IE_File_Type");
  EXPECT_EQ(std::wstring(deviceKeyNames[3]), L"RASTER_RGB_Back_Color");
  for (std::size_t i = 0; i < kCustomKeyCount; ++i) {
    EXPECT_EQ(std::wstring(deviceKeyNames[kDeviceOnlyKeyCount + i]), std::wstring(customKeyNames[i])) << i;
  }
}

TEST(Vocabulary_Keys, ThePerResolutionFamilyFollowsTheExactResolution) {
  EXPECT_TRUE(uses_360_keys(360.0));
  for (double dpi : {720.0, 600.0, 359.9}) {
    EXPECT_FALSE(uses_360_keys(dpi)) << dpi;
  }
  EXPECT_EQ(std::wstring(per_resolution_keys(360.0)[0]), L"GammaMode_360");
  EXPECT_EQ(std::wstring(per_resolution_keys(600.0)[2]), L"FeedOffset_720");
  ASSERT_EQ(per_resolution_keys(720.0).size(), perResolutionKeyFields.size());

  // Each key of the family carries the field its name says.
  Raster_Paper_Params p{};
  p.feedoffset = 7;
  p.vacuum = 9;
  EXPECT_EQ(p.*perResolutionKeyFields[2], 7) << "FeedOffset";
  EXPECT_EQ(p.*perResolutionKeyFields[6], 9) << "VacuumIndex";
}

// A per-paper value kept as an index into a list ranges over the list's entries, in the editors
// and in plothost alike (both take the range from perPaperValues).
TEST(Vocabulary_PerPaperValues, AnIndexRangesOverItsList) {
  const struct {
    int32_t Raster_Paper_Params::*field;
    std::size_t entries;
  } lists[] = {
      {&Raster_Paper_Params::gamma, list_length(gammaList)},
      {&Raster_Paper_Params::mono, list_length(monoGammaList)},
      {&Raster_Paper_Params::rolltension, list_length(rollTensionList)},
      {&Raster_Paper_Params::gap, list_length(platenGapList)},
  };
  for (const auto& list : lists) {
    const Per_Paper_Value& value = per_paper_value(list.field);
    EXPECT_EQ((std::pair{value.lowest, value.highest}), (std::pair{0, static_cast<int32_t>(list.entries) - 1}))
        << value.tag;
  }
}

}  // namespace
