// The Paper Config dialog through the loaded plug-in: Custom Properties over a host window, then
// "Paper Config...", the user played by the automation in both dialogs. What Paper Config stores
// reaches the configuration's items (and the working settings file) through the OK of Custom
// Properties, which is where these tests read it.
#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "dialog_test_support.h"
#include "paper_config_support.h"
#include "host/plothost/custom_keys.h"
#include "properties/per_paper_values.h"

namespace dialog_test {
namespace {

class PaperConfig : public Dialog_Test {
 protected:
  // A configuration at 720 dpi in colour whose Paper Config values are kStart.
  VT_Plotter_Definition& started() { return definition(make_config(kColour720, items_of(kStart, "_720"))); }

  void TearDown() override {
    EXPECT_EQ(zwin::automation_errors(), std::vector<std::wstring>{});
    EXPECT_EQ(message_texts(), std::vector<std::wstring>{}) << "no message box in any of these";
    Dialog_Test::TearDown();
  }
};

// ---- Opening ------------------------------------------------------------------------------------

TEST_F(PaperConfig, OpensOnTheCurrentPapersValuesAndCancelStoresNothing) {
  VT_Plotter_Definition& definition = started();
  Paper_Config_Shown shown;
  struct Slider {
    int id, lowest, highest, tic_frequency, tics;
  };
  const Slider sliders[] = {{kDensitySlider, -50, 50, 50, 3},
                            {kHeadPassSlider, 0, 50, 1, 2},  // no automatic tick marks: the ends only
                            {kPageSlider, 0, 60, 1, 2},
                            {kFeedSlider, -70, 70, 70, 3},
                            {kSuctionSlider, 0, 4, 1, 5}};
  std::vector<zwin::WindowState> slider_states, field_states;
  zwin::WindowState tension, gap;
  std::vector<LRESULT> tics;
  EXPECT_TRUE(paper_config(definition, {read(shown), look([&](HWND dialog) {
                                          for (const Slider& s : sliders) {
                                            slider_states.push_back(zwin::control_state(dialog, s.id));
                                            tics.push_back(SendDlgItemMessageW(dialog, s.id, TBM_GETNUMTICS, 0, 0));
                                          }
                                          for (int id : {kFeed, kHeadPass, kPage, kThickness, kDensity})
                                            field_states.push_back(zwin::control_state(dialog, id));
                                          tension = zwin::control_state(dialog, kRollTension);
                                          gap = zwin::control_state(dialog, kPlatenGap);
                                        }),
                                        act::click(IDCANCEL)}));
  EXPECT_EQ(shown, shown_for(kStart));
  ASSERT_EQ(slider_states.size(), std::size(sliders));
  for (std::size_t i = 0; i < std::size(sliders); ++i) {
    SCOPED_TRACE(sliders[i].id);
    const zwin::WindowState& s = slider_states[i];
    EXPECT_EQ((std::array{s.range_min, s.range_max, s.tic_freq, s.page_size}),
              (std::array{sliders[i].lowest, sliders[i].highest, sliders[i].tic_frequency, 1}));
    EXPECT_EQ(tics[i], sliders[i].tics);
  }
  std::vector<int> limits;
  for (const auto& f : field_states) limits.push_back(f.text_limit);
  EXPECT_EQ(limits, (std::vector<int>{3, 2, 2, 2, 3}));
  EXPECT_EQ(tension.items, (std::vector<std::wstring>{L"Auto", L"Normal", L"High", L"Extra High"}));
  EXPECT_EQ(gap.items, (std::vector<std::wstring>{L"Auto", L"Wider", L"Wide", L"Standard", L"Narrow"}));
  EXPECT_EQ(stored(definition, "_720"), kStart);
}

// Values the configuration holds beyond what the controls take come into range before the
// controls are set up: no length-limit message for a text the user never typed. A list value
// outside the list selects nothing and is kept, also when the list reports a selection change.
TEST_F(PaperConfig, StoredValuesOutOfRangeComeIntoRangeListValuesStay) {
  struct Case {
    const char* name;
    std::size_t field;  // place in Values
    int value;          // in the configuration
    std::wstring text;  // shown ("" for a slider or list)
    int shown;          // slider position or list selection
    int stored;         // after OK
  };
  const Case cases[] = {
      {"density 1000", 0, 1000, L"50", 50, 50},       {"head pass 99", 1, 99, L"50", 50, 50},
      {"page drying -3", 2, -3, L"0", 0, 0},          {"feed -1000", 3, -1000, L"-70", -70, -70},
      {"thickness 0", 4, 0, L"1", 0, 1},              {"thickness 99", 4, 99, L"15", 0, 15},
      {"suction 9", 5, 9, L"", 4, 4},                 {"roll tension 7", 6, 7, L"", -1, 7},
      {"platen gap -1", 7, -1, L"", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Values start = kStart;
    start[c.field] = c.value;
    VT_Plotter_Definition& definition = this->definition(make_config(kColour720, items_of(start, "_720")));
    Paper_Config_Shown shown;
    // The lists report a selection change with nothing selected, as a program could make them do.
    const auto report_selection_changes = look([](HWND dialog) {
      for (int id : {kRollTension, kPlatenGap})
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    });
    EXPECT_TRUE(paper_config(definition, {read(shown), report_selection_changes, act::click(IDOK)}));
    if (!c.text.empty()) {
      EXPECT_EQ(shown.texts[c.field], c.text);
    }
    const int shown_value = c.field == 6 ? shown.tension : c.field == 7 ? shown.gap : shown.positions[c.field];
    EXPECT_EQ(shown_value, c.shown);
    Values expected = kStart;
    expected[c.field] = c.stored;
    EXPECT_EQ(stored(definition, "_720"), expected);
  }
}

// ---- The number fields --------------------------------------------------------------------------

TEST_F(PaperConfig, TheNumberFieldsFilterWhatTheUserEnters) {
  struct Case {
    const char* name;
    zwin::UserAction action;
    std::size_t field;  // place in Values
    std::wstring text;  // the field afterwards
    int value;          // stored after OK
    int caret;          // -1: not looked at
  };
  const Case cases[] = {
      {"a lone minus in the feed field keeps the value", act::type(kFeed, L"-"), 3, L"-", -30, -1},
      {"a lone minus in the page drying field empties it", act::type(kPage, L"-"), 2, L"", 20, -1},
      {"feed 99 becomes the highest value", act::type(kFeed, L"99"), 3, L"70", 70, 2},
      {"density -60 becomes the lowest value", act::type(kDensity, L"-60"), 0, L"-50", -50, 3},
      {"page drying 1a typed is cut to 1", act::type(kPage, L"1a"), 2, L"1", 1, 1},
      {"page drying 1a pasted is cut to 1", act::paste(kPage, L"1a"), 2, L"1", 1, 1},
      {"thickness 0 becomes 1", act::type(kThickness, L"0"), 4, L"1", 1, -1},
      {"thickness 16 becomes 15", act::type(kThickness, L"16"), 4, L"15", 15, -1},
      {"thickness 7 stays", act::type(kThickness, L"7"), 4, L"7", 7, -1},
      {"head pass +5 is emptied and keeps the value", act::paste(kHeadPass, L"+5"), 1, L"", 7, -1},
      {"page drying x is emptied and the lists keep their entries", act::type(kPage, L"x"), 2, L"", 20, -1},
      // The slider moves to 5 and its custom draw writes the field as the slider shows it.
      {"a plus sign is a sign in the feed field", act::paste(kFeed, L"+5"), 3, L"5", 5, 1},
      {"density 5x9 is cut before the letter", act::paste(kDensity, L"5x9"), 0, L"5", 5, 1},
      {"backspace to nothing keeps the value", act::type(kDensity, L"3\b"), 0, L"", 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VT_Plotter_Definition& definition = started();
    Paper_Config_Shown shown;
    zwin::WindowState field;
    EXPECT_TRUE(paper_config(
        definition,
        {c.action, read(shown), look([&](HWND dialog) { field = zwin::control_state(dialog, kFields[c.field]); }),
         act::click(IDOK)}));
    EXPECT_EQ(field.text, c.text);
    if (c.caret >= 0) {
      EXPECT_EQ((std::pair{field.sel_start, field.sel_end}), (std::pair{c.caret, c.caret}));
    }
    // Only the field's own slider follows it; the thickness field has none.
    Values expected = kStart;
    expected[c.field] = c.value;
    Paper_Config_Shown expected_shown = shown_for(kStart);
    expected_shown.texts[c.field] = c.text;
    if (kSliders[c.field] != 0) expected_shown.positions[c.field] = c.value;
    EXPECT_EQ(shown, expected_shown);
    EXPECT_EQ(stored(definition, "_720"), expected);
  }
}

// ---- Lists and sliders --------------------------------------------------------------------------

TEST_F(PaperConfig, ListsAndSlidersSetTheirValues) {
  struct Case {
    const char* name;
    zwin::UserAction action;
    std::size_t field;
    std::wstring text;  // the number field afterwards ("" for none)
    int value;
  };
  const Case cases[] = {
      {"High in the roll tension list", act::pick(kRollTension, L"High"), 6, L"", 2},
      {"Narrow in the platen gap list", act::pick(kPlatenGap, L"Narrow"), 7, L"", 4},
      {"the suction slider dragged to its fourth tick", act::drag(kSuctionSlider, std::vector<int>{1, 2, 3}), 5, L"",
       3},
      {"the feed slider dragged to 35", act::drag(kFeedSlider, std::vector<int>{10, 35}), 3, L"35", 35},
      {"the density slider dragged below its range", act::drag(kDensitySlider, -80), 0, L"-50", -50},
      {"the page drying slider dragged to 45", act::drag(kPageSlider, 45), 2, L"45", 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VT_Plotter_Definition& definition = started();
    Paper_Config_Shown shown;
    EXPECT_TRUE(paper_config(definition, {c.action, read(shown), act::click(IDOK)}));
    Values expected = kStart;
    expected[c.field] = c.value;
    Paper_Config_Shown expected_shown = shown_for(expected);
    EXPECT_EQ(shown, expected_shown);
    if (!c.text.empty()) {
      EXPECT_EQ(shown.texts[c.field], c.text);
    }
    EXPECT_EQ(stored(definition, "_720"), expected);
  }
}

// ---- Reset To Defaults --------------------------------------------------------------------------

TEST_F(PaperConfig, ResetToDefaultsLoadsTheCurrentPapersFactoryRow) {
  struct Case {
    const char* name;
    const char* entry;
    float dpi;  // 0: the entry's own
    std::vector<std::pair<std::string, std::string>> paper;
    const char* family;
    Values after;  // shown after Reset and stored after OK
    bool ok;
    const char* picture;
  };
  const Values zeros_but_thickness = {0, 0, 0, 0, 1, 0, 0, 0};
  const Case cases[] = {
      {"colour, matte black, paper 3, 720 dpi",
       kColour720,
       0,
       {{"PaperKindMode_mk_color", "3"}},
       "_720",
       {0, 0, 0, 0, 2, 0, 0, 0},
       true,
       "paper_config_reset_to_defaults"},
      {"monochrome, 360 dpi, paper 2",
       kMono360,
       0,
       {{"PaperKindMode_mk_mono", "2"}},
       "_360",
       {0, 0, 0, 0, 1, 0, 0, 0},
       true,
       nullptr},
      {"colour, 360 dpi, paper 1 (page drying 14)",
       kColour360,
       0,
       {{"PaperKindMode_mk_color", "1"}},
       "_360",
       {0, 0, 14, 0, 1, 0, 0, 0},
       true,
       nullptr},
      // The photo-black rows are all zero; the thickness comes into its range.
      {"photo black, colour, 720 dpi, paper 0",
       kColour720,
       0,
       {{"CartrigeOpt", "1"}, {"PaperKindMode_pk_color", "0"}},
       "_720",
       zeros_but_thickness,
       true,
       nullptr},
      {"600 dpi takes the 360 dpi block",
       kColour720,
       600.0f,
       {{"PaperKindMode_mk_color", "7"}},
       "_720",
       {0, 0, 0, 0, 3, 0, 0, 0},
       true,
       nullptr},
      {"a paper far past the table loads nothing",
       kColour720,
       0,
       {{"PaperKindMode_mk_color", "1000000"}},
       "_720",
       kStart,
       true,
       nullptr},
      {"a paper past its block loads nothing",
       kColour360,
       0,
       {{"PaperKindMode_mk_color", "25"}},
       "_360",
       kStart,
       true,
       nullptr},
      {"a negative paper loads nothing",
       kColour720,
       0,
       {{"PaperKindMode_mk_color", "-1"}},
       "_720",
       kStart,
       true,
       nullptr},
      {"the largest photo-black paper loads nothing",
       kMono360,
       0,
       {{"CartrigeOpt", "1"}, {"PaperKindMode_pk_mono", "2147483647"}},
       "_360",
       kStart,
       true,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VT_Plotter_Definition& definition = this->definition(make_config(c.entry, items_of(kStart, c.family, c.paper)));
    if (c.dpi != 0) selected_entry(definition)->set_resolution(c.dpi, c.dpi);
    Paper_Config_Shown shown;
    std::vector<zwin::UserAction> actions = {act::click(kReset), read(shown)};
    if (c.picture) actions.push_back(picture(c.picture));
    actions.push_back(act::click(IDOK));
    EXPECT_TRUE(paper_config(definition, actions));
    EXPECT_EQ(shown, shown_for(c.after));
    EXPECT_EQ(stored(definition, c.family), c.after);
  }
  EXPECT_TRUE(fs::exists(fs::path(ZERNA_TEST_PICTURE_DIR) / "paper_config_reset_to_defaults.png"));
}

TEST_F(PaperConfig, ResetToDefaultsThenCancelStoresNothing) {
  VT_Plotter_Definition& definition =
      this->definition(make_config(kColour720, items_of(kStart, "_720", {{"PaperKindMode_mk_color", "3"}})));
  Paper_Config_Shown shown;
  EXPECT_TRUE(
      paper_config(definition, {act::type(kFeed, L"55"), act::click(kReset), read(shown), act::click(IDCANCEL)}));
  EXPECT_EQ(shown, shown_for({0, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(stored(definition, "_720"), kStart);
}

// ---- Into the configuration and the working file ------------------------------------------------

// OK of Paper Config, then OK of Custom Properties: the bound family's items and the current
// paper's block in the working file hold the new values; the other family comes from the file.
TEST_F(PaperConfig, WhatPaperConfigStoresReachesTheItemsAndTheWorkingFile) {
  VT_Plotter_Definition& definition = this->definition(
      make_config(kColour720, items_of(kStart, "_720", items_of({9, 9, 9, 9, 9, 4, 3, 4}, "_360"))));
  EXPECT_TRUE(paper_config(definition,
                           {act::type(kDensity, L"-20"), act::type(kHeadPass, L"15"), act::paste(kPage, L"30"),
                            act::drag(kFeedSlider, 40), act::type(kThickness, L"3"), act::drag(kSuctionSlider, 2),
                            act::pick(kRollTension, 2), act::pick(kPlatenGap, L"Narrow"), act::click(IDOK)}));
  const Values set = {-20, 15, 30, 40, 3, 2, 2, 4};
  EXPECT_EQ(stored(definition, "_720"), set);
  // paper01 at 360 dpi is the default block of the working file made at opening.
  EXPECT_EQ(stored(definition, "_360"), (Values{0, 0, 0, 0, 1, 0, 0, 0}));
  const std::string text = working_text();
  const std::size_t section = text.find("<paper01>", text.find("<dpi720>"));
  ASSERT_NE(section, std::string::npos);
  const std::string block = text.substr(section, text.find("</paper01>", section) - section);
  EXPECT_NE(
      block.find("<inkdensity>-20</inkdensity><delaytime>15</delaytime><feedoffset>40</feedoffset><vacuum>2</vacuum>"
                 "<rolltension>2</rolltension><paperthick>3</paperthick><gap>4</gap>"),
      std::string::npos)
      << block;
  EXPECT_NE(block.find("<pagedrying>30</pagedrying>"), std::string::npos) << block;
}

// ---- One table of the per-paper values ----------------------------------------------------------

// What Paper Config lets the user set and what plothost allows are the ranges of the table of
// per-paper values (properties/per_paper_values.h): a slider spans its value's range; a number
// field is as long as the longer end's text, brings a text beyond either end back to that end, and
// takes a sign only where the range goes below 0; a list has an entry per value. plothost allows
// both keys of every value exactly its range.
TEST_F(PaperConfig, ItsLimitsAndPlothostsRangesAreThoseOfThePerPaperTable) {
  std::vector<const Per_Paper_Value*> edited;
  for (const Per_Paper_Value& value : perPaperValues) {
    if (value.dialog == IDD_PAPER_CONFIG) edited.push_back(&value);
  }
  ASSERT_EQ(edited.size(), 8u);

  // The controls as the dialog opens, then what each number field makes of a text beyond either end.
  std::map<int, zwin::WindowState> controls;
  EXPECT_TRUE(paper_config(started(), {look([&](HWND dialog) {
                                         for (const Per_Paper_Value* value : edited) {
                                           for (int id : {value->control, value->slider}) {
                                             if (id != 0) controls[id] = zwin::control_state(dialog, id);
                                           }
                                         }
                                       }),
                                       act::click(IDCANCEL)}));
  const auto is_field = [&](const Per_Paper_Value& value) {
    return value.control != 0 && controls[value.control].class_name == L"Edit";
  };
  std::map<int, std::pair<std::wstring, std::wstring>> beyond;  // above, below
  std::vector<zwin::UserAction> typing;
  for (const Per_Paper_Value* value : edited) {
    if (!is_field(*value)) continue;
    const int id = value->control;
    typing.push_back(act::paste(id, std::to_wstring(value->highest + 1)));
    typing.push_back(look([&beyond, id](HWND dialog) { beyond[id].first = zwin::control_state(dialog, id).text; }));
    typing.push_back(act::paste(id, std::to_wstring(value->lowest - 1)));
    typing.push_back(look([&beyond, id](HWND dialog) { beyond[id].second = zwin::control_state(dialog, id).text; }));
  }
  typing.push_back(act::click(IDCANCEL));
  VT_Plotter_Definition& definition = started();
  EXPECT_TRUE(paper_config(definition, typing));

  for (const Per_Paper_Value* value : edited) {
    SCOPED_TRACE(std::string(value->keyStem));
    if (value->slider != 0) {
      const zwin::WindowState& slider = controls[value->slider];
      EXPECT_EQ((std::pair{slider.range_min, slider.range_max}), (std::pair{value->lowest, value->highest}));
    }
    if (value->control == 0) continue;
    const zwin::WindowState& control = controls[value->control];
    if (is_field(*value)) {
      const std::wstring lowest = std::to_wstring(value->lowest), highest = std::to_wstring(value->highest);
      EXPECT_EQ(control.text_limit, static_cast<int>(std::max(lowest.size(), highest.size())));
      EXPECT_EQ(beyond[value->control].first, highest);
      EXPECT_EQ(beyond[value->control].second, value->lowest == 0 ? L"" : lowest);
    } else {
      EXPECT_EQ(value->lowest, 0);
      EXPECT_EQ(static_cast<int>(control.items.size()), value->highest + 1) << "an entry per value";
    }
  }

  const std::vector<plothost::Custom_Key> keys = plothost::read_custom_keys(definition);
  for (const Per_Paper_Value& value : perPaperValues) {
    for (const bool family360 : {true, false}) {
      const std::string name = plothost::narrow(per_paper_key(value, family360));
      SCOPED_TRACE(name);
      const plothost::Custom_Key* key = plothost::find_key(keys, name);
      ASSERT_NE(key, nullptr);
      const auto allowed = plothost::allowed_values(*key, keys);
      ASSERT_TRUE(allowed);
      EXPECT_EQ((std::pair{allowed->min, allowed->max}), (std::pair{value.lowest, value.highest}));
    }
  }
}

}  // namespace
}  // namespace dialog_test
