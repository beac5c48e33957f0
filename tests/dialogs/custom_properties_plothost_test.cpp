// plothost's properties command: the action script format, and the whole way from a configuration
// through the Custom Properties dialog to a plot whose printer data carries what the dialog wrote.
#include "dialog_test_support.h"
#include "host/decoder/printer_stream.h"
#include "host/plothost/host_error.h"
#include "host/plothost/properties.h"
#include "settings_text_support.h"

namespace dialog_test {
namespace {

using plothost::Action_Script;
using Kind = zwin::UserAction::Kind;

// The script mixes a comment line, a blank line, a line ending in a carriage return and line feed,
// and both spellings of colour, and every statement must still land in its dialog section or in
// one of the answer lists.
TEST(ActionScript, EachStatementBecomesItsActionOrAnswer) {
  // The second argument is the name that error messages carry, and the third is the folder against
  // which a relative file-dialog path is resolved, so "in/..." becomes "/base/in/...".
  const Action_Script script = plothost::parse_action_script(
      "# a comment\n"
      "\n"
      "dialog 101\n"
      "  check 1001 on\n"
      "  check 1005 off\n"
      "  pick 1002 3\n"
      "  pick 1008 \"Other Colors\"\n"
      "  cancel-list 1004\r\n"
      "  arrow 1012 1\n"
      "  click 1032\n"
      "  type 1036 \"-2\\b5\"\n"
      "  append 1036 \"0\"\n"
      "  paste 1044 \"1a\"\n"
      "  drag 1034 -20 -35\n"
      "  f1\n"
      "  enter\n"
      "  ok\n"
      "dialog 133\n"
      "dialog 133\n"
      "  escape\n"
      "dialog 101\n"
      "  cancel\n"
      "message-box yes\n"
      "file-dialog \"in/zernaQZ46X86X.px_\"\n"
      "file-dialog cancel\n"
      "colour 10\n"
      "color 0x20\n",
      "s.actions", "/base");
  // Two "dialog 133" lines in a row give two sections, not one: an empty section is kept, and a
  // repeated id never merges with the section before it.
  ASSERT_EQ(script.dialogs.size(), 4u);
  EXPECT_EQ(script.dialogs[0].template_id, 101);
  EXPECT_EQ(script.dialogs[1].template_id, 133);
  EXPECT_TRUE(script.dialogs[1].actions.empty());
  EXPECT_EQ(script.dialogs[2].template_id, 133);
  ASSERT_EQ(script.dialogs[2].actions.size(), 1u);
  // A section holding only escape has exactly that one action, so nothing else is added to end the
  // dialog.
  EXPECT_EQ(script.dialogs[2].actions[0].kind, Kind::escape);
  EXPECT_EQ(script.dialogs[3].template_id, 101);
  ASSERT_EQ(script.dialogs[3].actions.size(), 1u);
  EXPECT_EQ(script.dialogs[3].actions[0].kind, Kind::click);
  // "cancel" is stored as a click on IDCANCEL, just as "ok" becomes a click on IDOK at the end of
  // the first section.
  EXPECT_EQ(script.dialogs[3].actions[0].control, IDCANCEL);
  // The value field holds the check state (1 for on, 0 for off), the list index of a pick by
  // number, -1 for a pick by text, or the arrow step; the path field holds a drag's positions in
  // order.
  struct Expected {
    Kind kind;
    int control, value;
    std::wstring text;
    std::vector<int> path;
  };
  // The source literal "-2\\b5" puts a backslash and a b into the script, and the parser turns
  // them into one backspace character, which is why the expected text is L"-2\b5"; f1 and enter
  // name no control, so their control stays 0.
  const Expected expected[] = {
      {Kind::set_check, 1001, 1, L"", {}},    {Kind::set_check, 1005, 0, L"", {}},
      {Kind::pick, 1002, 3, L"", {}},         {Kind::pick, 1008, -1, L"Other Colors", {}},
      {Kind::cancel_list, 1004, 0, L"", {}},  {Kind::arrow_select, 1012, 1, L"", {}},
      {Kind::click, 1032, 0, L"", {}},        {Kind::type, 1036, 0, L"-2\b5", {}},
      {Kind::append, 1036, 0, L"0", {}},      {Kind::paste, 1044, 0, L"1a", {}},
      {Kind::drag, 1034, 0, L"", {-20, -35}}, {Kind::f1, 0, 0, L"", {}},
      {Kind::enter, 0, 0, L"", {}},           {Kind::click, IDOK, 0, L"", {}},
  };
  const auto& actions = script.dialogs[0].actions;
  ASSERT_EQ(actions.size(), std::size(expected));
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // The index goes into any failure message, so a mismatch points at the statement whose action
    // differs.
    SCOPED_TRACE(i);
    EXPECT_EQ(actions[i].kind, expected[i].kind);
    EXPECT_EQ(actions[i].control, expected[i].control);
    EXPECT_EQ(actions[i].value, expected[i].value);
    EXPECT_EQ(actions[i].text, expected[i].text);
    EXPECT_EQ(actions[i].path, expected[i].path);
  }
  // Answers are not part of any dialog section; they are kept in order in their own lists, and
  // "yes" maps to IDYES.
  EXPECT_EQ(script.message_box_answers, std::vector<int>{IDYES});
  ASSERT_EQ(script.file_answers.size(), 2u);
  EXPECT_FALSE(script.file_answers[0].cancel);
  // The relative path is joined to "/base" and then converted to its Windows form before the
  // comparison.
  EXPECT_EQ(script.file_answers[0].path, zwin::windows_path("/base/in/zernaQZ46X86X.px_"));
  // "file-dialog cancel" is stored as a cancelled answer, not as a path named cancel.
  EXPECT_TRUE(script.file_answers[1].cancel);
  // "colour 10" and "color 0x20" both add to the same list, and the hexadecimal 0x20 is read as
  // 32.
  EXPECT_EQ(script.colour_choices, (std::vector<int>{10, 32}));
}

TEST(ActionScript, AMistakeNamesTheFileAndLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"click 1001\n", "s.actions:1: 'click' comes before any 'dialog' line"},
      {"dialog 101\nfrobnicate 3\n", "s.actions:2: unknown statement 'frobnicate'"},
      {"dialog 101\npick 1002\n", "s.actions:2: 'pick' takes 2 arguments"},
      {"dialog 101\ncheck 1001 maybe\n", "s.actions:2: check takes on or off"},
      {"dialog x\n", "s.actions:1: 'x' is not a number"},
      {"dialog 101\ntype 1036 \"12\n", "s.actions:2: a quoted text is not closed"},
      {"message-box later\n", "s.actions:1: message-box takes ok, cancel, yes, no, abort, retry or ignore"},
      {"colour 256\n", "s.actions:1: a colour index is 0 to 255"},
      {"dialog 101\ndrag 1034\n", "s.actions:2: drag takes a slider and at least one position"},
      // A line after the action that ends its dialog would never be done.
      {"dialog 101\n  ok\n  check 1001 on\n",
       "s.actions:3: 'check' follows 'ok' (line 2), which ends dialog 101: the action would never be done; move it "
       "before that line, or begin a new 'dialog 101' section for the next such dialog"},
      {"dialog 133\n  escape\n\n  # the next one\n  ok\n",
       "s.actions:5: 'ok' follows 'escape' (line 2), which ends dialog 133: the action would never be done; move it "
       "before that line, or begin a new 'dialog 133' section for the next such dialog"},
  };
  // Every case must throw Host_Error; if the parser returns, the case is reported as wrongly
  // accepted.
  for (const auto& [text, message] : cases) {
    try {
      plothost::parse_action_script(text, "s.actions", "/base");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const plothost::Host_Error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// Each test gets a fresh temporary folder and its own copy of the plug-in; SetUp copies the
// plug-in there before any plothost run, and the runs need that copy.
class PropertiesCommand : public ::testing::Test {
 protected:
  void SetUp() override { plugin_ = copy_test_plugin(folder_.path()); }
  // Runs plothost with the test's own copy of the plug-in in the test's folder, which is also the
  // user's temporary folder.
  Command_Run plothost(const std::vector<std::string>& args) {
    return run_plothost(ZERNA_TEST_PLOTHOST, plugin_, folder_.path(), args);
  }
  fs::path file(const std::string& name) const { return folder_.path() / name; }
  // The working settings file is derived from the plug-in copy and the test folder, so each test
  // reads and writes its own.
  fs::path working_file() const { return zerna_test::working_settings_file(plugin_, folder_.path()); }

  zerna_test::Temp_Folder folder_;
  fs::path plugin_;
};

// The host's Custom Properties button, then a plot: the substitution row set in the dialog and
// the ink density that reached the dialog through the configuration both arrive in the printer
// data; the other resolution's ink density comes from the working settings file.
TEST_F(PropertiesCommand, WhatTheDialogWritesReachesThePlot) {
  // The configuration turns on colour substitution and its first row, and without them control
  // 1004 is disabled (the red pick then fails, as the next test shows); the ink density 25 for 360
  // dpi is the value that must reach the dialog through the configuration.
  Command_Run run = plothost({"config", "create", "a.cfg", "--size", "User-Card", "--width", "30", "--height", "24",
                              "--resolution", "360 x 360 dpi, Colour (256)", "--set", "InkDensity_360=25", "--set",
                              "RASTER_ChangeColor=true", "--set", "RASTER_ConvertColor1=true"});
  ASSERT_EQ(run.status, 0) << run.err;
  // An earlier session left paper01 at 720 dpi with an ink density of -15.
  std::string working;
  {
    // This is one paper block with eleven tags in a fixed order; every paper starts as a copy of
    // it.
    const std::string plain = "<gamma>1</gamma><bothway>1</bothway><inkdensity>0</inkdensity><delaytime>0</delaytime>"
                              "<feedoffset>0</feedoffset><vacuum>0</vacuum><rolltension>0</rolltension>"
                              "<paperthick>1</paperthick><gap>0</gap><mono>3</mono><pagedrying>0</pagedrying>";
    working = "<zerna>\n";
    // The file gets two resolution sections of sixteen papers each, paper01 to paper16.
    for (const char* dpi : {"dpi360", "dpi720"}) {
      working += std::string("  <") + dpi + ">\n";
      for (int n = 1; n <= 16; ++n) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "paper%02d", n);
        std::string line = plain;
        // Thirteen characters are exactly "<inkdensity>0", so only paper01 at 720 dpi gets -15;
        // every other block keeps 0.
        if (n == 1 && std::string(dpi) == "dpi720") line.replace(line.find("<inkdensity>0"), 13, "<inkdensity>-15");
        working += std::string("    <") + tag + ">\n      " + line + "\n    </" + tag + ">\n";
      }
      working += std::string("  </") + dpi + ">\n";
    }
    working += "</zerna>\n";
  }
  // The file is written before the properties run, so the dialog reads it when it opens.
  write_text(working_file(), working);
  write_text(file("red-to-blue.actions"),
             "# Row 1 replaces red by blue.\n"
             "dialog 101\n"
             "  pick 1004 \"Red\"\n"
             "  pick 1008 \"Blue\"\n"
             "  ok\n");
  // --pictures saves a picture of each dialog when it opens and as it closes, named by the order
  // of opening and by the template id.
  run = plothost({"properties", "--config", "a.cfg", "--actions", "red-to-blue.actions", "--pictures", "pictures"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Custom Properties: OK\n"), std::string::npos) << run.out;
  // The output lists each custom item the dialog changed; this value is what substitution row 1
  // now holds.
  EXPECT_NE(run.out.find("  custom RASTER_RGB_Swap1_IndexColor = 0xFF0000\n"), std::string::npos) << run.out;
  // The 720 dpi density does not come from a.cfg at all; the dialog took -15 from the working
  // settings file.
  EXPECT_NE(run.out.find("  custom InkDensity_720 = -15\n"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(file("pictures/01-dialog101-opened.png")));
  EXPECT_TRUE(fs::exists(file("pictures/01-dialog101-closing.png")));
  const std::string config = read_text(file("a.cfg"));
  EXPECT_NE(config.find("custom RASTER_RGB_Swap1_IndexColor = 0xFF0000\n"), std::string::npos) << config;
  // The 360 dpi density set at creation is still in the configuration after the dialog's OK.
  EXPECT_NE(config.find("custom InkDensity_360 = 25\n"), std::string::npos) << config;
  // The save leaves no a.cfg.new file behind.
  EXPECT_FALSE(fs::exists(file("a.cfg.new")));

  // A red square drawn as image rows; the page prints it blue.
  std::string red_rows;
  // Sixteen pixel words, one for each pixel of the 4 by 4 square from 20,20 to 23,23, which the
  // blue count below expects.
  for (int i = 0; i < 16; ++i) red_rows += "0000FF00";
  write_text(file("square.drawing"), "zerna-drawing 1\nunits px\npage\nrows32 20 20 23 23 0 " + red_rows + "\n");
  run = plothost({"plot", "--config", "a.cfg", "square.drawing"});
  ASSERT_EQ(run.status, 0) << run.err;
  run = plothost({"decode", "a.prn", "--out", "decoded"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string records = read_text(file("decoded/a-records.txt"));
  // A density of 25 % is recorded as (1 + 0.25) x 1024 = 1280, so the configuration's 360 dpi
  // value reached the plot.
  EXPECT_NE(records.find("job1.adjustment.ink_density = 1280\n"), std::string::npos) << records;

  const std::string stream_text = read_text(file("a.prn"));
  const std::vector<uint8_t> bytes(stream_text.begin(), stream_text.end());
  // The raw .prn bytes are parsed into jobs and pages, and decode_page then calls back once for
  // each decoded row with three bytes per pixel.
  const printer_stream::Stream stream = printer_stream::parse(bytes);
  ASSERT_EQ(stream.jobs.size(), 1u);
  ASSERT_EQ(stream.jobs[0].pages.size(), 1u);
  int blue = 0, red = 0;
  printer_stream::decode_page(bytes, stream.jobs[0].pages[0], [&](uint32_t, const uint8_t* rgb) {
    // Within each row, p[0], p[1] and p[2] are red, green and blue, and pixels matching pure blue
    // or pure red are counted across the page width.
    for (uint32_t x = 0; x < stream.jobs[0].pages[0].width; ++x) {
      const uint8_t* p = rgb + 3 * x;
      blue += p[0] == 0 && p[1] == 0 && p[2] == 255;
      red += p[0] == 255 && p[1] == 0 && p[2] == 0;
    }
  });
  // All sixteen pixels of the square print blue and none print red, so the substitution row the
  // dialog wrote was applied.
  EXPECT_EQ(blue, 16);
  EXPECT_EQ(red, 0);
}

TEST_F(PropertiesCommand, WithoutAScriptTheDialogEndsAsCancelAndTheFileStays) {
  Command_Run run = plothost({"config", "create", "a.cfg", "--size", "User-Card", "--width", "30", "--height", "24"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string before = read_text(file("a.cfg"));
  // With no --actions, nothing presses OK: the dialog ends as Cancel, the command still exits 0,
  // and the file is not touched.
  run = plothost({"properties", "--config", "a.cfg"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Custom Properties: Cancel"), std::string::npos) << run.out;
  EXPECT_EQ(read_text(file("a.cfg")), before);

  // A script whose action cannot be done cancels the dialog; one whose dialog never opens is
  // reported after it (tests/dialogs/custom_properties_safety_test.cpp has every case).
  write_text(file("bad.actions"), "dialog 101\n  pick 1004 \"Red\"\n  ok\ndialog 133\n  ok\n");
  // This configuration has substitution off, so the pick on 1004 fails: the run exits 1, the
  // dialog is cancelled, and a.cfg stays byte for byte the same.
  run = plothost({"properties", "--config", "a.cfg", "--actions", "bad.actions"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("1004 is disabled"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Custom Properties: Cancel"), std::string::npos) << run.out;
  EXPECT_EQ(read_text(file("a.cfg")), before);
  write_text(file("unused.actions"), "dialog 101\n  ok\ndialog 133\n  ok\n");
  // Control 1032 is never clicked, so dialog 133 never opens; the run exits 1 for the unused
  // section, yet the first dialog's OK still counts and reports no change.
  run = plothost({"properties", "--config", "a.cfg", "--actions", "unused.actions"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the actions for dialog 133 were not used"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("Custom Properties: OK\nno custom item changed\n"), std::string::npos) << run.out;
}

// One script plays what the handlers need: the picker's colour, the import's file dialog, and the
// export's refusal in a fresh process (no OK has committed the settings yet), shown on standard
// error. OK then writes the picked colour and the imported values.
TEST_F(PropertiesCommand, AScriptPicksAColourImportsAFileAndHearsWhyExportWaits) {
  // Substitution row 1 is enabled here as well, so the dialog's colour controls can be used.
  Command_Run run = plothost({"config", "create", "a.cfg", "--size", "User-Card", "--width", "30", "--height", "24",
                              "--resolution", "360 x 360 dpi, Colour (256)", "--set", "RASTER_ChangeColor=true",
                              "--set", "RASTER_ConvertColor1=true"});
  ASSERT_EQ(run.status, 0) << run.err;
  fs::create_directories(file("saved"));
  // The saved block for paper01 at 360 dpi lists its values in the order of the working file's
  // tags: gamma 0, ink density 9 and page drying 5, which the import must bring back.
  write_text(file("saved") / settings_file_name(),
             settings_text({{"paper01/dpi360", {0, 1, 9, 0, 0, 0, 0, 1, 0, 3, 5}}}));
  // The answer lines come after the dialog section; the colour picker and the import's file dialog
  // take them in order when they ask.
  write_text(file("all.actions"),
             "dialog 101\n"
             "  click 1034\n"
             "  pick 1008 \"Other Colors\"\n"
             "  click 1033\n"
             "  ok\n"
             "colour 10\n"
             "file-dialog \"saved/" + std::string(settings_file_name()) + "\"\n");
  run = plothost({"properties", "--config", "a.cfg", "--actions", "all.actions"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The refusal to export is shown on standard error, yet the run still exits 0.
  EXPECT_NE(run.err.find("You cannot export until the Custom Properties settings have been set."), std::string::npos)
      << run.err;
  // This is the colour that the "colour 10" answer produced for row 1.
  EXPECT_NE(run.out.find("  custom RASTER_RGB_Swap1_IndexColor = 0x0101FF\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  custom InkDensity_360 = 9\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  custom PageDryingTime_360 = 5\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  custom GammaMode_360 = 0\n"), std::string::npos) << run.out;
}

// "Paper Config..." in the host's Custom Properties dialog: the values set there reach the
// configuration file, the working settings file and the adjustment record of the printer data.
TEST_F(PropertiesCommand, PaperConfigValuesReachThePlot) {
  // The resolution is 720 dpi, so every item this test checks ends in _720.
  Command_Run run = plothost({"config", "create", "a.cfg", "--size", "User-Card", "--width", "30", "--height", "24",
                              "--resolution", "720 x 720 dpi, Colour (256)"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Clicking 1032 inside dialog 101 opens dialog 133, which gets its own section; the same id 1032
  // in that section is a list, not the button.
  write_text(file("paper.actions"),
             "dialog 101\n"
             "  click 1032\n"
             "  ok\n"
             "# Paper Config\n"
             "dialog 133\n"
             "  type 1036 \"-20\"\n"
             "  type 1037 \"15\"\n"
             "  paste 1044 \"30\"\n"
             "  drag 1039 10 40\n"
             "  type 1033 \"3\"\n"
             "  drag 1040 1 2\n"
             "  pick 1032 \"High\"\n"
             "  pick 1041 \"Narrow\"\n"
             "  ok\n");
  run = plothost({"properties", "--config", "a.cfg", "--actions", "paper.actions", "--pictures", "pictures"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Each drag keeps its last position (40 and 2), and each pick by text keeps the value its entry
  // names ("High" gives 2, "Narrow" gives 4).
  const std::pair<const char*, const char*> items[] = {
      {"InkDensity_720", "-20"}, {"PathDelayTime_720", "15"}, {"PageDryingTime_720", "30"}, {"FeedOffset_720", "40"},
      {"PaperThick_720", "3"},   {"VacuumIndex_720", "2"},    {"RollTensionMode_720", "2"}, {"PlatenGapMode_720", "4"}};
  const std::string config = read_text(file("a.cfg"));
  // Each item must appear in the indented report and in the configuration file.
  for (const auto& [key, value] : items) {
    const std::string line = std::string("custom ") + key + " = " + value + "\n";
    EXPECT_NE(run.out.find("  " + line), std::string::npos) << run.out;
    EXPECT_NE(config.find(line), std::string::npos) << config;
  }
  // Paper Config is the second dialog to open, so its pictures carry the number 02.
  EXPECT_TRUE(fs::exists(file("pictures/02-dialog133-opened.png")));
  EXPECT_TRUE(fs::exists(file("pictures/02-dialog133-closing.png")));
  const std::string working = read_text(working_file());
  // The search starts at <dpi720>, so the 360 dpi section's paper01 cannot match.
  const std::size_t paper01 = working.find("<paper01>", working.find("<dpi720>"));
  ASSERT_NE(paper01, std::string::npos);
  // The working file keeps the same values under its own tags and in its own order.
  EXPECT_NE(working.find("<inkdensity>-20</inkdensity><delaytime>15</delaytime><feedoffset>40</feedoffset><vacuum>2"
                         "</vacuum><rolltension>2</rolltension><paperthick>3</paperthick><gap>4</gap>",
                         paper01),
            std::string::npos)
      << working;

  std::string rows;
  for (int i = 0; i < 16; ++i) rows += "0000FF00";
  write_text(file("square.drawing"), "zerna-drawing 1\nunits px\npage\nrows32 20 20 23 23 0 " + rows + "\n");
  run = plothost({"plot", "--config", "a.cfg", "square.drawing"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Only the records are read here, so no pictures are made.
  run = plothost({"decode", "a.prn", "--out", "decoded", "--no-pictures"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string records = read_text(file("decoded/a-records.txt"));
  // Density -20 % is (1 - 0.2) x 1024; suction step 2 and the list entries are the values they name.
  for (const char* line : {"job1.adjustment.ink_density = 819\n", "job1.adjustment.path_delay_time = 15\n",
                           "job1.adjustment.page_drying_time = 30\n", "job1.adjustment.feed_offset = 40\n",
                           "job1.adjustment.paper_thick = 3\n", "job1.adjustment.suction = 66\n",
                           "job1.adjustment.roll_tension = 2\n", "job1.adjustment.platen_gap = 4\n"}) {
    EXPECT_NE(records.find(line), std::string::npos) << line << records;
  }
}

// A value that a number field filters or holds to its range as it is typed is pointed out, one line
// per action with what the field holds; the run goes on, and what the field holds is written. A value
// the field keeps as typed, appended to or pasted, is not.
TEST_F(PropertiesCommand, ATypedValueTheFieldChangesIsPointedOut) {
  // No resolution is given, so the items are the _360 ones.
  Command_Run run = plothost({"config", "create", "a.cfg", "--size", "User-Card", "--width", "30", "--height", "24"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The string "2\b3" holds a real backspace, which removes the 2 and leaves 3 as typed, so it
  // draws no warning; "1" typed and "2" appended give 12, also with no warning.
  write_text(file("typed.actions"),
             "dialog 101\n"
             "  click 1032\n"
             "  ok\n"
             "dialog 133\n"
             "  type 1036 \"-7.5\"\n"
             "  type 1037 \"1\"\n"
             "  append 1037 \"2\"\n"
             "  paste 1044 \"75\"\n"
             "  type 1033 \"2\b3\"\n"
             "  ok\n");
  run = plothost({"properties", "--config", "a.cfg", "--actions", "typed.actions"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Both warnings end with the same advice.
  const std::string remedy =
      "\": it drops what it does not take and holds the value to its range; write a whole number in the range "
      "docs/plothost.md gives for it\n";
  // Standard error must hold exactly the two warnings, each naming its statement and its line in
  // the script, so the fields that kept their input add nothing.
  EXPECT_EQ(run.err,
            "plothost: warning: dialog 133: type 1036 \"-7.5\" (line 5): the number field holds \"-50\", not "
            "\"-7.5" +
                remedy +
                "plothost: warning: dialog 133: paste 1044 \"75\" (line 8): the number field "
                "holds \"60\", not \"75" +
                remedy);
  // What each field held is written: the held -50 and 60 replace what the script gave, and 12 and
  // 3 are taken as typed.
  for (const char* line : {"  custom InkDensity_360 = -50\n", "  custom PathDelayTime_360 = 12\n",
                           "  custom PageDryingTime_360 = 60\n", "  custom PaperThick_360 = 3\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
}

}  // namespace
}  // namespace dialog_test
