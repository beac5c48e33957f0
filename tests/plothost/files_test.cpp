// plothost's own files: the plotter configuration (its text, read back, and applied to the
// plug-in's definition) and the drawing file (every statement, and malformed input reported with
// file, line and reason).
#include "plothost_test_support.h"

#include <unistd.h>

#include <functional>

#include "host/plothost/custom_keys.h"
#include "host/plothost/host_error.h"
#include "host/plothost/info.h"
#include "host/plothost/plotter_config.h"
#include "host/plothost/progress.h"
#include "host/plothost/sample.h"

namespace plothost_test {
namespace {

using plothost::Call_Kind;
using plothost::Host_Error;
using plothost::Image_Form;
using plothost::Units;

// The message of the Host_Error that `body` raises, or "no error".
template <class F>
std::string error_of(F&& body) {
  // Only Host_Error is caught and turned into text. Any other exception, such as the plug-in's own
  // error type, leaves error_of and fails the calling test. A wrong kind of error therefore cannot
  // pass as a matching message.
  try {
    body();
  } catch (const Host_Error& e) {
    // Callers compare this text with the whole expected message, or with an exact prefix of it.
    // Any change to the wording of a host message must also be made in the tables below.
    return e.what();
  }
  // The sample-sheet cases compare against this exact text to mean that the body ran without
  // raising a host error.
  return "no error";
}

constexpr const char* kConfigHead =
    "zerna-plotter-config 1\nmedia_size = A1_Roll_Paper_Portrait\nres_color_mem = x\noutput = o.prn\n";

// The configuration is written with config_text and parsed back, and each field is compared on its
// own. A field that the writer drops or rounds shows up by name in the failure.
TEST(ConfigFileTest, TextReadsBackAsTheSameConfiguration) {
  plothost::Plotter_Config config;
  config.model = "QZ46X86X-24";
  config.media_source = "P3";
  config.media_size = "User-Poster";
  config.media_width_mm = 123.456;
  config.media_height_mm = 700;
  config.res_color_mem = "720 x 720 dpi, Monochrome (4)";
  config.copies = 12;
  config.port = "USB001:";
  config.output = "/tmp/some where/out.prn";
  config.background = 0xFFFFFF;
  plothost::set_custom_item(config, "RASTER_ChangeColor", "true");
  plothost::set_custom_item(config, "RASTER_RGB_Swap2_IndexColor", "0x00FF00");
  plothost::set_custom_item(config, "FeedOffset_720", "-70");

  // The second argument is the name used in messages. The third is the folder that a relative
  // output is joined to. Here the output is absolute, so "/base" has no effect.
  const plothost::Plotter_Config back = plothost::parse_config(plothost::config_text(config), "cfg", "/base");
  EXPECT_EQ(back.model, config.model);
  EXPECT_EQ(back.media_source, config.media_source);
  EXPECT_EQ(back.media_size, config.media_size);
  // The comparison is exact, so the written text must carry every digit of 123.456 for the parsed
  // double to come back equal.
  EXPECT_EQ(back.media_width_mm, config.media_width_mm);
  EXPECT_EQ(back.media_height_mm, config.media_height_mm);
  EXPECT_EQ(back.res_color_mem, config.res_color_mem);
  EXPECT_EQ(back.copies, config.copies);
  EXPECT_EQ(back.port, config.port);
  EXPECT_EQ(back.output, config.output);
  EXPECT_EQ(back.background, config.background);
  // The whole custom list is compared, so the order of the items matters as well as their values.
  EXPECT_EQ(back.custom, config.custom);
  ASSERT_NE(plothost::find_custom_item(back, "FeedOffset_720"), nullptr);
  EXPECT_EQ(plothost::find_custom_item(back, "FeedOffset_720")->value, "-70");
  // The parser records the line each custom item came from, counted in the text config_text
  // produced. Adding, removing or reordering a written key moves this number.
  EXPECT_EQ(plothost::find_custom_item(back, "FeedOffset_720")->line, 15) << "where the text gives it";
}

TEST(ConfigFileTest, RelativeOutputIsTakenFromTheFilesFolder) {
  // The relative "o.prn" from kConfigHead is joined to the folder passed as the third argument,
  // which gives /plots/o.prn.
  const auto config = plothost::parse_config(kConfigHead, "cfg", "/plots");
  EXPECT_EQ(config.output, fs::path("/plots/o.prn"));
}

// This suffix follows every unknown-key message and names the accepted keys. If the set of keys
// changes, this text must change with it.
const std::string kKeys =
    " (the keys are model, media_source, media_size, media_width, media_height, res_color_mem, copies, port, output, "
    "background and 'custom KEY')";

// When a single line is at fault, the message has the form "cfg:N:". When a problem only shows
// once the whole file is read, the message has no line number. That covers a missing key, a size
// that is half given, and dimensions given for a listed size.
TEST(ConfigFileTest, MalformedTextNamesFileLineAndReason) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"not a configuration", "hello\n",
       "cfg:1: not a plotter configuration (the first line must be 'zerna-plotter-config 1')"},
      {"empty", "# nothing\n", "cfg: empty, not a plotter configuration"},
      {"no equals sign", std::string(kConfigHead) + "copies 3\n", "cfg:5: expected 'key = value'"},
      {"unknown key", std::string(kConfigHead) + "colour = red\n", "cfg:5: unknown key 'colour'" + kKeys},
      {"custom key without 'custom'", std::string(kConfigHead) + "InkDensity_360 = 5  # darker\n",
       "cfg:5: unknown key 'InkDensity_360': a custom key of the plug-in is written 'custom InkDensity_360 = 5'"},
      {"key twice", std::string(kConfigHead) + "copies = 1\ncopies = 2\n", "cfg:6: copies is given twice"},
      {"no copies", std::string(kConfigHead) + "copies = 0\n", "cfg:5: copies must be 1 to 9999"},
      {"copies not a number", std::string(kConfigHead) + "copies = three\n", "cfg:5: copies must be 1 to 9999"},
      {"empty value", std::string(kConfigHead) + "port =\n", "cfg:5: port has no value"},
      {"custom item twice", std::string(kConfigHead) + "custom A = 1\ncustom  A = 2\n",
       "cfg:6: custom A is given twice"},
      {"custom item without a value", std::string(kConfigHead) + "custom A =   # later\n",
       "cfg:5: custom A has no value"},
      {"background", std::string(kConfigHead) + "background = 0x1000000\n",
       "cfg:5: background must be a colour 0x000000 to 0xFFFFFF"},
      {"sheet width", std::string(kConfigHead) + "media_width = -3\n",
       "cfg:5: media_width must be a size in millimetres above 0 up to 10000"},
      {"dimensions of a listed size", std::string(kConfigHead) + "media_width = 3\nmedia_height = 4\n",
       "cfg: media_width and media_height belong to a \"User-\" size only"},
      {"half a size", "zerna-plotter-config 1\nmedia_size = User-X\nmedia_width = 3\nres_color_mem = x\noutput = o\n",
       "cfg: media_width and media_height go together"},
      {"no size", "zerna-plotter-config 1\nres_color_mem = x\noutput = o\n", "cfg: no media_size"},
      {"no entry", "zerna-plotter-config 1\nmedia_size = x\noutput = o\n", "cfg: no res_color_mem"},
      {"no output", "zerna-plotter-config 1\nmedia_size = x\nres_color_mem = x\n", "cfg: no output"},
  };
  for (const Case& c : cases) {
    // The name "cfg" and the base folder "/" are fixed here, so each expected message can start
    // with "cfg:" and contain no path.
    EXPECT_EQ(error_of([&] { plothost::parse_config(c.text, "cfg", "/"); }), c.message) << c.name;
  }
}

// write_config checks that every value will parse back the same before it touches the file. A
// value that would not read back raises an error, and no file is created.
TEST(ConfigFileTest, ValuesThatWouldNotReadBackAreNotWritten) {
  Temp_Folder folder;
  const fs::path file = folder.path() / "c.cfg";
  struct Case {
    const char* name;
    std::function<void(plothost::Plotter_Config&)> change;
    std::string message;
  };
  // The messages show control characters as \x0A and \x0D, so the error stays on one line. A
  // trailing blank is refused too, since the value would not read back with it.
  const Case cases[] = {
      {"line break in the output", [](plothost::Plotter_Config& c) { c.output = "/plots/a\nb.prn"; },
       "its output '/plots/a\\x0Ab.prn' does not fit on one line"},
      {"blank at the end of the size", [](plothost::Plotter_Config& c) { c.media_size = "User-A "; },
       "its media_size 'User-A ' does not fit on one line"},
      {"carriage return in the entry", [](plothost::Plotter_Config& c) { c.res_color_mem = "720\r"; },
       "its res_color_mem '720\\x0D' does not fit on one line"},
  };
  for (const Case& c : cases) {
    // Each case starts from a configuration that writes cleanly and changes one field. The message
    // then comes from that field alone.
    plothost::Plotter_Config config;
    config.media_size = "A4_Roll_Paper_Portrait";
    config.res_color_mem = "360 x 360 dpi, Colour (256)";
    config.output = "/plots/a.prn";
    c.change(config);
    EXPECT_EQ(error_of([&] { plothost::write_config(config, file); }),
              "cannot write the configuration " + file.string() + ": " + c.message)
        << c.name;
    // The file is checked after each case. A refused write must not leave even an empty or partial
    // file.
    EXPECT_FALSE(fs::exists(file)) << c.name;
  }
}

// A comment after a value (after a blank) is the user's; a '#' inside a word is part of the value.
TEST(ConfigFileTest, CommentAfterAValueIsNotPartOfIt) {
  // A '#' starts a comment only after a blank, and a tab counts as a blank, as in the media_size
  // line. This holds on the header line and on custom lines too. In "/plots/#1.prn" the '#'
  // follows a slash, so it stays in the path.
  const auto config = plothost::parse_config(
      "zerna-plotter-config 1   # plotter\nmedia_size = A1_Roll_Paper_Portrait\t# roll\nres_color_mem = x\n"
      "copies = 2  # note\noutput = /plots/#1.prn # the first\ncustom GammaMode_720 = 0 #linear\n",
      "cfg", "/");
  EXPECT_EQ(config.media_size, "A1_Roll_Paper_Portrait");
  EXPECT_EQ(config.copies, 2);
  EXPECT_EQ(config.output, fs::path("/plots/#1.prn"));
  ASSERT_EQ(config.custom.size(), 1u);
  // "0 #linear" becomes "0", because the comment starts at the blank before '#'.
  EXPECT_EQ(config.custom[0].value, "0");
}

// A value may begin with '#' when no blank comes before it ("key=#7"); written back, fresh, changed or
// new, it must not turn into a comment (found by the fuzz target).
TEST(ConfigFileTest, ValueBeginningWithAHashReadsBack) {
  // In "Note_720=#7" no blank comes before the '#', so "#7" is the value and not a comment.
  const std::string previous =
      "zerna-plotter-config 1\nmedia_size = A1\nres_color_mem = x\noutput = /p.prn\ncustom Note_720=#7\n";
  plothost::Plotter_Config config = plothost::parse_config(previous, "cfg", "/");
  ASSERT_EQ(config.custom.size(), 1u);
  EXPECT_EQ(config.custom[0].value, "#7");
  // A fresh config_text must write the value in a form that parses back as "#7" and is not taken
  // as a comment.
  EXPECT_EQ(plothost::parse_config(plothost::config_text(config), "back", "/").custom[0].value, "#7");
  // Note_720 is changed and Other_720 is added. This covers both ways a rewrite puts a '#' value
  // into text taken from the previous file.
  plothost::set_custom_item(config, "Note_720", "#8");
  plothost::set_custom_item(config, "Other_720", "#9");
  // With the previous text and the base folder, config_text rewrites the earlier file and does not
  // produce a fresh one.
  const plothost::Plotter_Config back =
      plothost::parse_config(plothost::config_text(config, previous, "/"), "back", "/");
  ASSERT_EQ(back.custom.size(), 2u);
  EXPECT_EQ(back.custom[0].value, "#8");
  EXPECT_EQ(back.custom[1].value, "#9");
}

// config set rewrites only what changed: the user's comments, blank lines and order stay, a
// comment after a changed value stays with it, a key that is gone goes, a new one follows at the end
// (a key the file leaves to its default only once its value changes).
TEST(ConfigFileTest, ChangedConfigurationKeepsTheUsersLines) {
  // The previous text has a leading comment, a blank line, the keys in the user's own order, an
  // indented line ending in \r\n, and a comment line before the custom items. Every one of them
  // must survive the rewrite.
  const std::string previous =
      "# my poster plotter\n"
      "zerna-plotter-config 1\n"
      "\n"
      "output = poster.prn   # beside this file\n"
      "media_size = User-Poster\n"
      "media_width = 800.0\n"
      "media_height = 1000\n"
      "res_color_mem = 720 x 720 dpi, Colour (256)\n"
      "  copies = 2  # two for the wall\r\n"
      "background = 0xFFFFFF\n"
      "# the paper\n"
      "custom PaperThick_720 = 0x3\n"
      "custom GammaMode_720 = 1\n";
  plothost::Plotter_Config config = plothost::parse_config(previous, "cfg", "/plots");
  config.copies = 3;
  // An unset background does not write an empty value. The expected text below has no background
  // line at all.
  config.background.reset();
  plothost::set_custom_item(config, "GammaMode_720", "0");
  plothost::set_custom_item(config, "InkDensity_720", "7");
  // Only the copies value changes on its line. The two leading spaces, the comment and the \r\n
  // stay. GammaMode_720 is changed in place. InkDensity_720 was not in the file, so it goes after
  // the last line.
  EXPECT_EQ(plothost::config_text(config, previous, "/plots"),
            "# my poster plotter\n"
            "zerna-plotter-config 1\n"
            "\n"
            "output = poster.prn   # beside this file\n"
            "media_size = User-Poster\n"
            "media_width = 800.0\n"
            "media_height = 1000\n"
            "res_color_mem = 720 x 720 dpi, Colour (256)\n"
            "  copies = 3  # two for the wall\r\n"
            "# the paper\n"
            "custom PaperThick_720 = 0x3\n"
            "custom GammaMode_720 = 0\n"
            "custom InkDensity_720 = 7\n");
  // The previous text has no model line, because the model was left to its default. Setting one
  // now must add a line for it.
  config.model = "QZ46X86X-24";
  EXPECT_NE(plothost::config_text(config, previous, "/plots").find("\nmodel = QZ46X86X-24\n"),
            std::string::npos)
      << "a key left to its default is written once it changes";
}

TEST(ConfigFileTest, WriteReplacesTheFileWholeOrNotAtAll) {
  Temp_Folder folder;
  const fs::path file = folder.path() / "c.cfg";
  plothost::Plotter_Config config;
  config.media_size = "A4_Roll_Paper_Portrait";
  config.res_color_mem = "360 x 360 dpi, Colour (256)";
  config.output = folder.path() / "c.prn";
  write_text(file, "old text\n");
  // The file gets mode 0640, which differs from what a freshly created file would usually get.
  // This shows whether the replacement copies the mode over.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  plothost::write_config(config, file);
  EXPECT_EQ(plothost::read_config(file).media_size, "A4_Roll_Paper_Portrait");
  // The status is masked with perms::all, so type bits and special bits do not enter the
  // comparison.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "the new file keeps the mode of the one it replaces";

  // A folder that cannot be written: the reason is named and the previous file is left as it was.
  const auto before = read_bytes(file);
  // With owner write removed from the folder, no new file can be created beside c.cfg. The
  // replacement then has to fail before it changes the old file.
  fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::remove);
  // When the process can still write to the folder, as root can, the failure case cannot happen.
  // Its checks are skipped, and the mode is still restored.
  const bool writable_anyway = ::access(folder.path().c_str(), W_OK) == 0;  // as root
  config.copies = 5;
  if (!writable_anyway) {
    EXPECT_EQ(error_of([&] { plothost::write_config(config, file); }),
              "cannot write " + file.string() + ": Permission denied");
    EXPECT_EQ(read_bytes(file), before);
  }
  // Write permission is given back before the folder is listed and later changed.
  fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
  // After a successful write and a refused one, c.cfg is the only entry. c.prn is only named in
  // the configuration and is never created, so it does not count.
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

TEST(ConfigFileTest, OutputThatCannotBeWrittenIsSaidInPlainWords) {
  Temp_Folder folder;
  write_text(folder.path() / "file", "x");
  const std::string root = folder.path().string();
  struct Case {
    const char* name;
    fs::path output;
    std::string problem;  // empty: none
  };
  const Case cases[] = {
      {"writable folder", folder.path() / "a.prn", ""},
      {"missing folder", folder.path() / "missing" / "a.prn", "the folder " + root + "/missing does not exist"},
      {"a file as the folder", folder.path() / "file" / "a.prn", root + "/file is not a folder"},
  };
  for (const Case& c : cases) {
    // output_problem returns nothing when the folder is usable. value_or("") maps that to the
    // empty string the table uses for "no problem".
    EXPECT_EQ(plothost::output_problem(c.output).value_or(""), c.problem) << c.name;
  }
}

TEST(ConfigFileTest, MissingFileIsOneLine) {
  // A read that finds no file gives one line with the path. It does not raise some other kind of
  // exception.
  EXPECT_EQ(error_of([] { plothost::read_config("/nonexistent/plot.cfg"); }),
            "cannot read the configuration /nonexistent/plot.cfg: no such file");
}

// ---- Drawing files ------------------------------------------------------------------------------------

plothost::Drawing parse(const std::string& body) {
  return plothost::parse_drawing("zerna-drawing 1\n" + body, "d", "/art");
}

TEST(DrawingFileTest, EveryStatementBecomesItsCall) {
  const plothost::Drawing d = parse(
      "# a comment\n"
      "clear\n"
      "dot 1 2\n"
      "dot -3 4 0x00FF0000   # own colour\n"
      "color 0x123456\n"
      "index 255\n"
      "scale 0.25\n"
      "mode 64\n"
      "polytriangle 0 0 10 0 0 10\n"
      "polygon 0 0 5 0 5 5\n"
      "clip 0 0 10 0 10 10 / 2 2 3 2 3 3 2 3\n"
      "clip none\n"
      "rows8 0 1 2 0 3 010203 040506\n"
      "rows32 0 0 1 0 0 0000FF00 00FF0000\n"
      "bitonal 0 0 9 0 2 3 FFC0\n"
      "image 5 6 rgb 1 1 010203FF\n"
      "image 5 6 index 2 1 0708\n"
      "image 5 6 bits 9 2 1 FF80 0000\n"
      "page\n"
      "units mm\n"
      "image 1.5 2.5 png \"pictures/a b.png\" transparent\n"
      "image 1 2 pattern rings 30 20\n"
      "dot 0.5 -0.25\n"
      "image 3 4 png \"pictures/../pictures/a b.png\"\n");
  // The first call opens page 1 without a page statement. The explicit "page" statement opens page
  // 2.
  ASSERT_EQ(d.pages.size(), 2u) << "the first call starts page 1";
  const auto calls = d.calls_of(d.pages[0]);
  // There are 17 calls before "page": clear, two dots, color, index, scale, mode, polytriangle,
  // polygon, two clips, rows8, rows32, bitonal and three images. The comment line makes no call.
  ASSERT_EQ(calls.size(), 17u);
  auto data = [&](std::size_t i) {
    const auto bytes = d.data_of(calls[i]);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(calls[0].kind, Call_Kind::clear);
  EXPECT_EQ(calls[1].kind, Call_Kind::dot);
  EXPECT_EQ(d.points_of(calls[1])[0].y, 2);
  // A dot without a colour word carries no colour of its own. The next dot, which names
  // 0x00FF0000, does.
  EXPECT_FALSE(calls[1].has_color());
  EXPECT_TRUE(calls[2].has_color());
  EXPECT_EQ(calls[2].color(), 0x00FF0000u);
  EXPECT_EQ(calls[2].line, 5);
  EXPECT_EQ(calls[3].color(), 0x123456u);
  EXPECT_EQ(calls[4].value(), 255);
  EXPECT_EQ(calls[5].scale(), 0.25f);
  EXPECT_EQ(calls[6].value(), 64);
  EXPECT_EQ(d.points_of(calls[7]).size(), 3u);
  EXPECT_EQ(calls[8].kind, Call_Kind::polygon);
  EXPECT_EQ(calls[9].kind, Call_Kind::clip);
  // The '/' splits the clip into a contour of 3 points and one of 4. contours_of gives those
  // counts.
  const auto contours = d.contours_of(calls[9]);
  EXPECT_EQ(std::vector<int32_t>(contours.begin(), contours.end()), (std::vector<int32_t>{3, 4}));
  // points_of gives all 7 points in one run, so a contour starts at the sum of the counts before
  // it: index 3 for the second contour.
  EXPECT_EQ(d.points_of(calls[9]).size(), 7u);
  EXPECT_EQ(d.points_of(calls[9])[3].x, 2) << "the second contour follows the first";
  EXPECT_EQ(calls[10].kind, Call_Kind::clip_none);
  EXPECT_EQ(calls[11].kind, Call_Kind::rows8);
  // The two hex words "010203" and "040506" are joined into one run of 6 bytes. The last number
  // before the data, 3, is the call's value.
  EXPECT_EQ(calls[11].value(), 3);
  EXPECT_EQ(data(11), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(calls[12].kind, Call_Kind::rows32);
  // Two 4-byte hex words give 8 bytes for rows32.
  EXPECT_EQ(data(12).size(), 8u);
  // Format 3 in the drawing file becomes VT_Bitonal_Set_Black. The error table below names 1 and 3
  // as the only accepted formats.
  EXPECT_EQ(calls[13].format(), VT_Bitonal_Set_Black);
  EXPECT_EQ(data(13), (std::vector<uint8_t>{0xFF, 0xC0}));
  EXPECT_EQ(calls[14].image_form, Image_Form::rgb32);
  // A 1 x 1 rgb image takes exactly 4 bytes. The error table shows that 5 bytes are refused.
  EXPECT_EQ(data(14), (std::vector<uint8_t>{1, 2, 3, 0xFF}));
  EXPECT_EQ(calls[15].image_form, Image_Form::index8);
  EXPECT_EQ(calls[15].width(), 2);
  EXPECT_EQ(calls[16].image_form, Image_Form::bitonal);
  // The "bits" image form gives a bitonal call whose format is Set_Not_Black.
  EXPECT_EQ(calls[16].format(), VT_Bitonal_Set_Not_Black);
  EXPECT_EQ(calls[16].height(), 2);

  const auto second = d.calls_of(d.pages[1]);
  ASSERT_EQ(second.size(), 4u);
  // "units mm" applies to every later statement on the page, not only the next one.
  EXPECT_EQ(second[0].units, Units::millimetres);
  // The quoted name keeps its blank and is resolved against the base folder "/art".
  EXPECT_EQ(d.png_of(second[0]), fs::path("/art/pictures/a b.png"));
  EXPECT_TRUE(second[0].transparent());
  EXPECT_EQ(second[1].image_form, Image_Form::pattern);
  EXPECT_EQ(second[1].pattern(), plothost::Pattern::rings);
  EXPECT_FALSE(second[1].transparent());
  EXPECT_EQ(second[1].width(), 30);
  // In millimetres, fractions and negative values are taken. In pixels, "dot 1.5 2" is refused, as
  // the error table shows.
  EXPECT_EQ(d.points_of(second[2])[0].x, 0.5);
  EXPECT_EQ(d.points_of(second[2])[0].y, -0.25);
  // "pictures/../pictures/a b.png" is normalised to the same path as the first image, so both
  // calls refer to one file.
  EXPECT_EQ(d.png_of(second[3]), d.png_of(second[0]));
  EXPECT_EQ(d.files.size(), 1u) << "a PNG file drawn twice is named once";
}

// A parsed drawing holds a few times its file's size at most, whatever its statements: the
// statements a drawing holds most of, at their shortest.
TEST(DrawingFileTest, ParsedDrawingHoldsAFewTimesItsFileSize) {
  // Each case repeats one short statement until the text reaches 200000 bytes. Per-call overhead
  // then dominates what the drawing holds.
  struct Case {
    const char* name;
    std::string units;
    std::string line;
  };
  const Case cases[] = {
      {"dots", "px", "dot 1 2\n"},
      {"dots in mm", "mm", "dot .5 2\n"},
      {"dots of their own colour", "px", "dot 1 2 0xFF\n"},
      {"strips", "px", "polytriangle 1 2 3 4 5 6 7 8\n"},
      {"strips in mm", "mm", "polytriangle .1 2 3 4 5 6 7 8\n"},
      {"colours", "px", "color 0xFF\n"},
      {"clears", "px", "clear\n"},
      {"pages", "px", "page\n"},
      {"clips", "px", "clip 0 0 9 0 9 9\n"},
      {"rows", "px", "rows8 0 0 1 0 2 0102\n"},
      {"patterns", "px", "image 1 2 pattern rings 9 9\n"},
  };
  for (const Case& c : cases) {
    std::string text = "zerna-drawing 1\nunits " + c.units + "\npage\n";
    while (text.size() < 200000) text += c.line;
    const plothost::Drawing d = plothost::parse_drawing(text, "d", "/");
    // The limit is five times the file's bytes. A statement of a few bytes, such as "page\n", must
    // therefore cost the parsed drawing no more than about 25 bytes.
    EXPECT_LE(d.memory_bytes(), 5 * text.size()) << c.name << ": " << d.memory_bytes() << " bytes for " << text.size();
  }
}

TEST(DrawingFileTest, MalformedInputNamesFileLineAndReason) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::string h = "zerna-drawing 1\npage\n";
  // The number messages depend on the units in force. In pixels they ask for a whole number of
  // pixels; after "units mm" they ask for a number of millimetres.
  const Case cases[] = {
      {"not a drawing", "hello\n", "d:1: not a drawing file (the first line must be 'zerna-drawing 1')"},
      {"other version", "zerna-drawing 2\n", "d:1: not a drawing file (the first line must be 'zerna-drawing 1')"},
      {"empty", "\n# only a comment\n", "d: empty, not a drawing file"},
      {"no page", "zerna-drawing 1\nunits mm\n", "d: the drawing has no page"},
      {"unknown statement", h + "frobnicate 1 2\n", "d:3: unknown statement 'frobnicate'"},
      {"missing coordinate", h + "dot 1\n", "d:3: missing y"},
      {"fraction of a pixel", h + "dot 1.5 2\n", "d:3: x must be a whole number of pixels, not '1.5'"},
      {"not a number", h + "units mm\ndot 1 two\n", "d:4: y must be a number of millimetres, not 'two'"},
      {"trailing word", h + "clear now\n", "d:3: unexpected 'now' at the end of the line"},
      {"odd point", h + "polygon 1 2 3\n", "d:3: polygon: a point needs x and y"},
      {"no points", h + "polytriangle\n", "d:3: polytriangle needs at least one point"},
      {"bad colour", h + "color red\n", "d:3: colour must be a colour 0xRRGGBB (up to 8 hex digits), not 'red'"},
      {"index range", h + "index 256\n", "d:3: colour index must be a whole number from 0 to 255, not '256'"},
      {"bad units", h + "units inches\n", "d:3: units are 'px' or 'mm', not 'inches'"},
      {"rows in mm", h + "units mm\nrows8 0 0 1 1 2 00000000\n", "d:4: rows8 takes device pixels ('units px')"},
      {"short row data", h + "rows8 0 1 2 0 3 0102030405\n", "d:3: needs 6 bytes of data, has 5"},
      {"odd hex", h + "rows8 0 0 0 0 1 123\n", "d:3: data must be hexadecimal bytes (pairs of digits)"},
      {"not hex", h + "rows8 0 0 0 0 1 zz\n", "d:3: data must be hexadecimal bytes, not 'zz'"},
      {"short row bytes", h + "bitonal 0 0 9 0 1 3 FF\n", "d:3: row bytes must hold the rectangle's width in bits"},
      {"bitonal format", h + "bitonal 0 0 7 0 1 2 FF\n",
       "d:3: bitonal format must be 1 (set bit not black) or 3 (set bit black)"},
      {"image data size", h + "image 0 0 rgb 1 1 0102030405\n", "d:3: needs exactly 4 bytes of data, has 5"},
      {"image form", h + "image 0 0 jpeg x.jpg\n", "d:3: unknown image form 'jpeg' (bits, index, rgb, png, pattern)"},
      {"pattern name", h + "image 0 0 pattern zebra 4 4\n", "d:3: unknown pattern 'zebra' (checker, gradient, rings)"},
      {"pattern size", h + "image 0 0 pattern rings 0 4\n",
       "d:3: image width must be a whole number from 1 to 65536, not '0'"},
      {"transparent word", h + "image 0 0 pattern rings 4 4 opaque\n",
       "d:3: expected 'transparent' or the end of the line"},
      {"open quote", h + "image 0 0 png \"a.png\n", "d:3: a quoted text is not closed"},
      {"clip contour", h + "clip 0 0 1 1 /\n", "d:3: clip contour needs at least one point"},
  };
  for (const Case& c : cases) {
    // The name "d" and the base "/" are fixed, so each message starts with "d:" and includes no
    // folder.
    EXPECT_EQ(error_of([&] { plothost::parse_drawing(c.text, "d", "/"); }), c.message) << c.name;
  }
}

// Whatever a file holds, its message stays one line: control characters are shown as \xNN.
TEST(FileMessagesTest, ControlCharactersAreShownNotSent) {
  // Each case parses text with a control character or a very long word. The message must show it
  // escaped or cut, and must not pass it on.
  struct Case {
    const char* name;
    std::function<void()> parse;
    std::string message;
  };
  const Case cases[] = {
      {"carriage return in a configuration key",
       [] { plothost::parse_config("zerna-plotter-config 1\nmedia\r_size = A4\n", "cfg", "/"); },
       "cfg:2: unknown key 'media\\x0D_size'" + kKeys},
      {"escape sequence in a drawing statement",
       [] { plothost::parse_drawing("zerna-drawing 1\n\x1b[2Jdot 1 1\n", "d", "/"); },
       "d:2: unknown statement '\\x1B[2Jdot'"},
      {"carriage return in a quoted statement",
       [] { plothost::parse_drawing("zerna-drawing 1\n\"a\rb\"\n", "d", "/"); }, "d:2: unknown statement 'a\\x0Db'"},
      {"line break in the file's name", [] { plothost::parse_drawing("zerna-drawing 1\nfrob\n", "two\nlines", "/"); },
       "two\\x0Alines:2: unknown statement 'frob'"},
      // A very long line is quoted by its first 60 bytes.
      {"very long statement",
       [] { plothost::parse_drawing("zerna-drawing 1\n" + std::string(100000, 'w') + "\n", "d", "/"); },
       "d:2: unknown statement '" + std::string(60, 'w') + "...'"},
      {"very long data word",
       [] {
         // The whole bad word is quoted, not only the "zz" at its end. So the first 60 'A's
         // appear, followed by "...".
         plothost::parse_drawing("zerna-drawing 1\nrows8 0 0 0 0 1 " + std::string(100000, 'A') + "zz\n", "d", "/");
       },
       "d:2: data must be hexadecimal bytes, not '" + std::string(60, 'A') + "...'"},
      {"cut where a character starts",
       [] { plothost::parse_drawing("zerna-drawing 1\n" + std::string(59, 'w') + "\u00e9\u00e9\n", "d", "/"); },
       "d:2: unknown statement '" + std::string(59, 'w') + "...'"},
      {"very long configuration key",
       [] { plothost::parse_config("zerna-plotter-config 1\n" + std::string(100000, 'k') + " = 1\n", "cfg", "/"); },
       "cfg:2: unknown key '" + std::string(60, 'k') + "...'" + kKeys},
      {"very long unknown key without a value",
       [] { plothost::parse_config("zerna-plotter-config 1\n" + std::string(100000, 'k') + " =\n", "cfg", "/"); },
       "cfg:2: " + std::string(60, 'k') + "... has no value"},
  };
  // The "cut where a character starts" case puts two 2-byte UTF-8 characters after 59 'w's. A cut
  // at byte 60 would split the first one, so the quote stops at 59 bytes and adds "...".
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(c.parse), c.message) << c.name;
  }
}

TEST(DrawingFileTest, MissingFileIsOneLine) {
  // A drawing that cannot be read gives the same one-line form as a configuration that cannot be
  // read.
  EXPECT_EQ(error_of([] { plothost::read_drawing("/nonexistent/sheet.drawing"); }),
            "cannot read the drawing /nonexistent/sheet.drawing: no such file");
}

// ---- The sample sheet ---------------------------------------------------------------------------------

// Every size of the sample sheet scales with its printable area; one too small to frame is refused
// at once rather than drawn with a grid that never advances.
TEST(SampleSheetTest, TooSmallAPrintableAreaIsRefused) {
  struct Case {
    const char* name;
    double width, height;     // sheet, mm
    // The bounds are x_min, x_max, y_min and y_max. For "just too low", 97 - 3 = 94.0 and 15.9 - 4
    // = 11.9, which is the area the message reports.
    VT_Media_Bounds bounds;   // printable area from the top left corner
    std::string message;      // empty: the sheet is drawn
  };
  // The reported area is clipped to the sheet. The borderless strip spans 11.93 x 2.98 mm but
  // offers 6.0 x 1.0. When the margins cross, as in 2 - 3, the size shows as 0.0.
  const Case cases[] = {
      {"borderless strip", 6, 1, {-2.9633f, 8.9633f, 0, 2.9756f},
       "the sample sheet needs a printable area of at least 12 x 12 mm; User-S offers 6.0 x 1.0 mm"},
      {"just too low", 100, 20, {3, 97, 4, 15.9f},
       "the sample sheet needs a printable area of at least 12 x 12 mm; User-S offers 94.0 x 11.9 mm"},
      {"margins wider than the sheet", 5, 5, {3, 2, 3, 2},
       "the sample sheet needs a printable area of at least 12 x 12 mm; User-S offers 0.0 x 0.0 mm"},
      {"smallest that fits", 12, 12, {0, 12, 0, 12}, ""},
  };
  for (const Case& c : cases) {
    plothost::Page_Setup page;
    page.size_name = L"User-S";
    page.sheet_width_mm = c.width;
    page.sheet_height_mm = c.height;
    page.bounds = c.bounds;
    // A resolution is set even though the refused cases never get to draw. This lets the one case
    // that fits produce a full sample.
    page.dpi_x = page.dpi_y = 360;
    // The page-count check runs only when sample_drawing returns text. A refused size raises
    // before parse_drawing is reached.
    const std::string got = error_of([&] {
      const plothost::Drawing d = plothost::parse_drawing(plothost::sample_drawing(page), "sample", "/");
      EXPECT_EQ(d.pages.size(), 1u);
    });
    // An empty expected message means the sheet must be drawn without a host error, which error_of
    // reports as "no error".
    EXPECT_EQ(got, c.message.empty() ? "no error" : c.message) << c.name;
  }
}

// ---- The configuration applied to the plug-in's definition -------------------------------------------

class ConfigApplyTest : public Plot_Test {};

TEST_F(ConfigApplyTest, WhatTheModelDoesNotOfferIsRefusedByName) {
  struct Case {
    const char* name;
    Plot_Setup setup;
    std::string message;
  };
  // Every case starts from the 24-inch model's setup and changes one thing. The message then names
  // only that change.
  Plot_Setup base;
  base.model = 24;
  // The change is made on a copy, so base stays the same for every case.
  auto changed = [&](auto change) {
    Plot_Setup s = base;
    change(s);
    return s;
  };
  // Several lambdas join two assignments with the comma operator. Both assignments take effect
  // before the setup is returned.
  const Case cases[] = {
      {"source", changed([](Plot_Setup& s) { s.source = "P7"; }),
       "media source 'P7' is not offered by QZ46X86X-24 (P0, P1, P2, P3)"},
      {"size of another source", changed([](Plot_Setup& s) { s.size = "A4_Manual_Feed", s.width_mm = 0; }),
       "media size 'A4_Manual_Feed' is not offered by source P0 of QZ46X86X-24 (plothost info lists the sizes; "
       "custom sizes begin with \"User-\")"},
      {"size of the other model", changed([](Plot_Setup& s) { s.size = "A0_Roll_Paper_Portrait", s.width_mm = 0; }),
       "media size 'A0_Roll_Paper_Portrait' is not offered by source P0 of QZ46X86X-24 (plothost info lists the "
       "sizes; custom sizes begin with \"User-\")"},
      {"custom size without its sheet", changed([](Plot_Setup& s) { s.width_mm = 0; }),
       "the custom media size User-Test needs its width and height in millimetres"},
      {"custom size smaller than the margins",
       changed([](Plot_Setup& s) { s.source = "P3", s.width_mm = 10, s.height_mm = 16; }),
       "the custom media size User-Test is smaller than the margins of source P3"},
      {"entry", changed([](Plot_Setup& s) { s.entry = "1440 dpi"; }), "res_color_mem '1440 dpi' is not offered"},
      {"port", changed([](Plot_Setup& s) { s.port = "LPT1:"; }),
       "port 'LPT1:' is not offered by QZ46X86X-24 (FILE:, USB001:)"},
      {"very long custom size name",
       changed([](Plot_Setup& s) { s.size = "User-" + std::string(100000, 'Q'), s.width_mm = 0; }),
       "the custom media size User-" + std::string(55, 'Q') + "... needs its width and height in millimetres"},
  };
  for (const Case& c : cases) {
    // The Plotter is built and dropped at once. Only its constructor's checks against the
    // description file run.
    const std::string got = error_of([&] { plothost::Plotter(*plugin_, make_config(c.setup, output())); });
    // Only the start of each message is compared. Anything the message adds after it does not
    // matter here.
    EXPECT_EQ(got.substr(0, c.message.size()), c.message) << c.name;
  }
  // The first 49 characters stop just before the folders that were searched. Those depend on where
  // the test installed the plug-in.
  EXPECT_EQ(error_of([&] { plothost::Plotter(*plugin_, "QZ46X86X-99"); }).substr(0, 49),
            "no description file for model QZ46X86X-99 (looked");
  // An overlong model name is quoted by its first 60 bytes. It is refused as a name and is not
  // looked up as a file.
  EXPECT_EQ(error_of([&] { plothost::Plotter(*plugin_, std::string(100000, 'M')); }),
            "'" + std::string(60, 'M') + "...' is not a model name (a description file name without .DRC)");
}

// The custom keys are the plug-in's: what its default configuration names, with kinds and defaults
// from the model's description file; a setting is checked against them when it is applied.
TEST_F(ConfigApplyTest, CustomKeysComeFromThePlugIn) {
  // A model name alone is enough to build a Plotter and read its custom keys.
  const plothost::Plotter plotter(*plugin_, "QZ46X86X-24");
  const std::vector<plothost::Custom_Key>& keys = plotter.custom_keys();
  // The count and the first and last names pin the order in which the plug-in names its keys.
  ASSERT_EQ(keys.size(), 41u);
  EXPECT_EQ(keys.front().name, "RASTER_ChangeColor");
  EXPECT_EQ(keys.back().name, "PageDryingTime_720");
  const plothost::Custom_Key* draw2black = plothost::find_key(keys, "RASTER_Draw2Black");
  ASSERT_NE(draw2black, nullptr);
  EXPECT_EQ(draw2black->kind, plothost::Custom_Kind::boolean);
  // A switch is a key with kind and default, but it is not one of the model's capabilities.
  EXPECT_FALSE(draw2black->offered) << "the switches are no capabilities";
  const plothost::Custom_Key* gamma = plothost::find_key(keys, "MonoGammaMode_360");
  ASSERT_NE(gamma, nullptr);
  EXPECT_EQ(gamma->kind, plothost::Custom_Kind::integer);
  EXPECT_EQ(gamma->default_value, 3);
  EXPECT_TRUE(gamma->offered);
  // The background is set through the host's own key, so the plug-in's colour key for it is not
  // listed as a custom key.
  EXPECT_EQ(plothost::find_key(keys, "RASTER_RGB_Back_Color"), nullptr) << "the host's background is not a custom key";
}

// Each line parses as a configuration. The refusal comes only when the Plotter checks the setting
// against the plug-in's key kinds.
TEST_F(ConfigApplyTest, CustomSettingsAreCheckedAgainstThePlugInsKeys) {
  const std::string head =
      "zerna-plotter-config 1\nmedia_size = A4_Roll_Paper_Portrait\nres_color_mem = 360 x 360 dpi, Colour (256)\n"
      "output = o.prn\n";
  struct Case {
    const char* name;
    std::string line;
    std::string message;
  };
  // 4294967296 is 2^32, one more than the largest 32-bit unsigned value, so it is refused like a
  // fraction. The 100000-digit value is quoted by its first 60 digits.
  const Case cases[] = {
      {"unknown custom key", "custom Gamma = 1", "cfg:5: 'Gamma' is not a custom key (plothost info lists them)"},
      {"Boolean item", "custom RASTER_ChangeColor = maybe",
       "cfg:5: RASTER_ChangeColor takes true or false, not 'maybe'"},
      {"Long item", "custom GammaMode_720 = 1.5", "cfg:5: GammaMode_720 takes a 32-bit integer, not '1.5'"},
      {"Long item too large", "custom GammaMode_720 = 4294967296",
       "cfg:5: GammaMode_720 takes a 32-bit integer, not '4294967296'"},
      {"Boolean word for a Long item", "custom InkDensity_720 = true",
       "cfg:5: InkDensity_720 takes a 32-bit integer, not 'true'"},
      {"very long custom value", "custom InkDensity_720 = " + std::string(100000, '9'),
       "cfg:5: InkDensity_720 takes a 32-bit integer, not '" + std::string(60, '9') + "...'"},
  };
  for (const Case& c : cases) {
    const plothost::Plotter_Config config = plothost::parse_config(head + c.line + "\n", "cfg", folder_.path());
    EXPECT_EQ(error_of([&] { plothost::Plotter(*plugin_, config); }), c.message) << c.name;
  }
}

// A value the device cannot use is warned of with the range its key allows and what the device
// makes of it; the model decides the Device_ID range.
TEST_F(ConfigApplyTest, ValuesOutsideTheirRangeAreWarnedOf) {
  struct Case {
    const char* name;
    int model;
    std::string key, value;
    std::string warning;  // empty: none
  };
  // An empty warning marks a value inside its range, such as the last paper type 9 and the lowest
  // feed offset -70. A key with no known range, such as CartrigeOpt, also gets none.
  const Case cases[] = {
      {"paper type past the list", 44, "PaperKindMode_mk_color", "10",
       "PaperKindMode_mk_color = 10 is outside 0 to 9 (paper type of the matte-black colour list): the device finds "
       "no print mode for it, so the job records 0 dpi, colour flag 0 and media type 0"},
      {"last paper type", 44, "PaperKindMode_mk_color", "9", ""},
      {"monochrome paper type", 44, "PaperKindMode_mk_mono", "6",
       "PaperKindMode_mk_mono = 6 is outside 0 to 5 (paper type of the matte-black monochrome list): the device finds "
       "no print mode for it, so the job records 0 dpi, colour flag 0 and media type 0"},
      {"photo-black paper", 44, "PaperKindMode_pk_color", "1",
       "PaperKindMode_pk_color = 1 is not 0 (paper of the photo-black colour print mode): the device finds no print "
       "mode for it, so the job records 0 dpi, colour flag 0 and media type 0"},
      {"ink density", 24, "InkDensity_720", "1000000",
       "InkDensity_720 = 1000000 is outside -50 to 50 (colour density, %): the device computes its density factor "
       "from it as it stands"},
      {"lowest feed offset", 24, "FeedOffset_360", "-70", ""},
      {"gamma", 24, "GammaMode_360", "2",
       "GammaMode_360 = 2 is not 0 or 1 (gamma: 0 is 1.8, 1 is 2.2): the device leaves the record's field at 0"},
      {"suction", 24, "VacuumIndex_720", "-1",
       "VacuumIndex_720 = -1 is outside 0 to 4 (paper suction: 0 standard, 1 to 4 weaker steps): the device leaves "
       "the record's field at 0"},
      {"other model's Device_ID", 44, "Device_ID", "1",
       "Device_ID = 1 is not 2 or 3 (the media size tables of this model): the device reads another model's media "
       "tables (outside 0 to 3 none, and the job has no paper sizes)"},
      {"24-inch Device_ID", 24, "Device_ID", "99",
       "Device_ID = 99 is not 0 or 1 (the media size tables of this model): the device reads another model's media "
       "tables (outside 0 to 3 none, and the job has no paper sizes)"},
      {"own Device_ID", 24, "Device_ID", "1", ""},
      {"colour with a top byte", 44, "RASTER_RGB_Swap2_IndexColor", "0x01000000",
       "RASTER_RGB_Swap2_IndexColor = 0x01000000 is outside 0x000000 to 0xFFFFFF (colour printed instead, 0x00BBGGRR, "
       "white 0x000000, black 0xFFFFFF): only its low 24 bits reach the device"},
      {"any cartridge", 44, "CartrigeOpt", "-5", ""},
      {"switch", 44, "RASTER_ChangeColor", "true", ""},
  };
  for (const Case& c : cases) {
    Plot_Setup setup;
    setup.model = c.model;
    setup.custom[c.key] = c.value;
    const plothost::Plotter_Config config = make_config(setup, output());
    // The Plotter is built first to confirm the value is accepted. A value out of range only gives
    // a warning and is not an error.
    const plothost::Plotter plotter(*plugin_, config);
    // The warnings are derived from the configuration and the plug-in's keys, not from the
    // Plotter's state.
    const std::vector<std::string> warnings = plothost::custom_value_warnings(config, plotter.custom_keys());
    EXPECT_EQ(warnings.empty() ? "" : warnings.front(), c.warning) << c.name;
    // One value out of range must give one warning, never a warning per place the value is used.
    EXPECT_LE(warnings.size(), 1u) << c.name;
  }
}

// A key the plug-in's description file adds (or renames) is taken as it is; nothing of plothost
// lists the keys.
TEST_F(ConfigApplyTest, KeyThePlugInAddsIsTaken) {
  // unload_plugin returns the folder with the description files, so the 44-inch model's file can
  // be edited while the plug-in is not loaded.
  const fs::path drc = unload_plugin() / "QZ46X86X-44.DRC";
  const auto bytes = read_bytes(drc);
  std::string text(bytes.begin(), bytes.end());
  // The two leading spaces and the trailing blank match the name only as a whole word, so a longer
  // key that contains it is not renamed.
  const std::string renamed = "  InkDensity_720 ";
  const std::size_t at = text.find(renamed);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, renamed.size(), "  InkStrength_720 ");
  write_text(drc, text);
  // The plug-in is loaded again so that it reads the edited file.
  load_plugin();

  Plot_Setup setup;
  setup.custom["InkStrength_720"] = "7";
  const plothost::Plotter_Config config = make_config(setup, output());
  const plothost::Plotter plotter(*plugin_, config);
  EXPECT_NE(plothost::find_key(plotter.custom_keys(), "InkStrength_720"), nullptr);
  // The old name is gone. This shows the key list comes from the edited file and not from a list
  // kept by plothost.
  EXPECT_EQ(plothost::find_key(plotter.custom_keys(), "InkDensity_720"), nullptr);
  EXPECT_EQ(plothost::find_custom_item(plotter.current_config(), "InkStrength_720")->value, "7");
  EXPECT_TRUE(plothost::custom_value_warnings(config, plotter.custom_keys()).empty()) << "no range is known for it";
  setup.custom = {{"InkDensity_720", "7"}};
  // The old name is now refused in the same way as any unknown key.
  EXPECT_EQ(error_of([&] { plothost::Plotter(*plugin_, make_config(setup, output())); }),
            "'InkDensity_720' is not a custom key (plothost info lists them)");
}

// info tells what comes from the plug-in's own description file (the 44-inch model's texts, whatever
// the model) apart from the chosen model's capabilities, and gives printable areas in the drawing
// file's frame.
TEST_F(ConfigApplyTest, InfoSaysWhereEachPartComesFrom) {
  const plothost::Plotter plotter(*plugin_, "QZ46X86X-24");
  const std::string text = plothost::info_text(*plugin_, plotter);
  // The plug-in's own section names the 44-inch model even when the 24-inch model is chosen. It
  // must come before the chosen model's section.
  const std::size_t own = text.find("\nFrom the plug-in's own description file (the same whatever model is chosen):\n"
                                    "  Model:              ZERNA QZ46X86X-44\n");
  const std::size_t chosen = text.find("\nChosen model: QZ46X86X-24 (description file ");
  ASSERT_NE(own, std::string::npos) << text;
  ASSERT_NE(chosen, std::string::npos) << text;
  EXPECT_LT(own, chosen);
  // The y range is turned bottom-up on the 297 mm sheet. 297 - 294.0050 = 2.9950 and 297 - 2.9633
  // = 294.0367. The top-down values follow in brackets.
  EXPECT_NE(text.find("    A4_Roll_Paper_Portrait                      210.0 x 297.0   printable x 2.9633 .. 207.0100, "
                      "y 2.9950 .. 294.0367 (from the top: 2.9633 .. 294.0050)\n"),
            std::string::npos)
      << "the bottom-up y of the drawing file: " << text;
  // The key table gives the name, the kind, the default and the meaning of its range for the
  // chosen model.
  EXPECT_NE(
      text.find(
          "  Device_ID                         Long     0           0 or 1: the media size tables of this model\n"),
      std::string::npos)
      << text;
}

TEST_F(ConfigApplyTest, CustomSizeTakesTheMarginsOfItsSource) {
  Plot_Setup s;
  s.source = "P3";
  s.width_mm = 500;
  s.height_mm = 600;
  // Only the source, width and height differ from the default setup, so the margins come from
  // source P3 alone.
  const plothost::Plotter plotter(*plugin_, make_config(s, output()));
  const plothost::Page_Setup& page = plotter.page();
  EXPECT_EQ(page.sheet_width_mm, 500);
  EXPECT_EQ(page.sheet_height_mm, 600);
  // Manual feed: 42/360 inch at the sides, 120/360 inch at top and bottom.
  EXPECT_NEAR(page.bounds.x_min, 2.9633, 1e-4);
  EXPECT_NEAR(page.bounds.x_max, 500 - 2.9633, 1e-3);
  // 120/360 inch × 25.4 = 8.4667 mm, and 42/360 inch × 25.4 = 2.9633 mm. The far edges are these
  // margins taken from 600 and 500 mm.
  EXPECT_NEAR(page.bounds.y_min, 8.4667, 1e-4);
  EXPECT_NEAR(page.bounds.y_max, 600 - 8.4667, 1e-3);
}

TEST_F(ConfigApplyTest, ConfigurationReachesTheDefinition) {
  Plot_Setup s;
  s.model = 24;
  s.size = "ARCH_D_Roll_Paper_Portrait";
  // A width of 0 goes with a listed size, which brings its own dimensions.
  s.width_mm = 0;
  s.entry = "720 x 720 dpi, Indexed Monochrome";
  s.copies = 4;
  s.port = "USB001:";
  s.background = 0x00FFFF;
  s.custom = {{"RASTER_ChangeColor", "true"}, {"PaperThick_720", "5"}};
  const plothost::Plotter plotter(*plugin_, make_config(s, output()));
  // current_config reads the settings back from the definition, so what was applied is checked,
  // not the configuration that was passed in.
  const plothost::Plotter_Config back = plotter.current_config();
  EXPECT_EQ(back.model, "QZ46X86X-24");
  EXPECT_EQ(back.media_size, "ARCH_D_Roll_Paper_Portrait");
  EXPECT_EQ(back.res_color_mem, s.entry);
  EXPECT_EQ(back.copies, 4);
  EXPECT_EQ(back.port, "USB001:");
  EXPECT_EQ(back.background, 0x00FFFFu);
  auto value_of = [&](const char* key) {
    const plothost::Custom_Setting* setting = plothost::find_custom_item(back, key);
    return setting ? setting->value : "(none)";
  };
  EXPECT_EQ(value_of("RASTER_ChangeColor"), "true");
  EXPECT_EQ(value_of("PaperThick_720"), "5");
  // Device_ID was not set, so it reads back as the 24-inch model's default of 0.
  EXPECT_EQ(value_of("Device_ID"), "0") << "the 24-inch model's default";
  // This colour was not set either. Its default comes back written in hexadecimal.
  EXPECT_EQ(value_of("RASTER_RGB_Swap1_IndexColor"), "0xFFFFFF") << "colours read back in hexadecimal";
  EXPECT_EQ(plotter.page().dpi_x, 720.0f);
  EXPECT_EQ(plotter.page().color_system, 0);
  // The resolution, colour system and colour count are the values the chosen res_color_mem entry
  // gives the page.
  EXPECT_EQ(plotter.page().color_count, -256);
}

}  // namespace
}  // namespace plothost_test

// ---- The status window's progress on the terminal ---------------------------------------------------

namespace plothost_test {
namespace {

std::string shown(std::FILE* f) {
  // The stream is flushed before rewinding, so text still buffered reaches the file before it is
  // read.
  std::fflush(f);
  std::rewind(f);
  // The loop below reads 512 bytes at a time and stops when fread returns 0, so text of any length
  // is gathered.
  std::string text;
  char buffer[512];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
  return text;
}

// A visible bar with its range and position, tied to its status window by parent. The display
// groups bars by that window.
zwin::ProgressState bar(HWND handle, HWND window, int max, int position) {
  zwin::ProgressState s;
  s.bar = handle;
  s.parent = window;
  s.range_max = max;
  s.position = position;
  s.visible = true;
  return s;
}

TEST(ProgressDisplayTest, TerminalLineShowsTheCopiesBarAboveThePageBar) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // The second argument selects terminal output, which redraws one line with \r and clears its end
  // with \x1b[K.
  plothost::Progress_Display display(f, true);
  const auto window = reinterpret_cast<HWND>(0x100);
  const auto copies = reinterpret_cast<HWND>(0x101);
  const auto page = reinterpret_cast<HWND>(0x102);
  // The bar first reported goes on the left. Copies is reported before page, so it is shown first.
  display.progress_changed(bar(copies, window, 100, 0));
  display.progress_changed(bar(page, window, 200, 0));
  display.progress_changed(bar(copies, window, 100, 33));
  display.progress_changed(bar(page, window, 200, 100));
  display.finish();
  const std::string text = shown(f);
  // The bars are 30 characters wide and fill by rounding down. 33% of 30 gives 9 '#', and 100 of
  // 200 is 50%, which gives 15. finish ends the line with \n.
  EXPECT_NE(text.find("\rPrint Spool Status:  copies [#########                     ] 33%  page "
                      "[###############               ] 50%\x1b[K\n"),
            std::string::npos)
      << text;
  std::fclose(f);
}

TEST(ProgressDisplayTest, LineLeftOpenByAFailedPlotIsEnded) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    // The display is destroyed while its line is still open. Its destructor has to end the line.
    plothost::Progress_Display display(f, true);
    display.progress_changed(bar(reinterpret_cast<HWND>(0x301), reinterpret_cast<HWND>(0x300), 10, 4));
  }
  const std::string text = shown(f);
  // The last four characters must be the clear-to-end and a newline. Text printed after a failed
  // plot then starts on a fresh line.
  EXPECT_EQ(text.substr(text.size() - 4), "\x1b[K\n") << "the error message that follows starts a line: " << text;
  std::fclose(f);
}

// A page's drawing shows its progress before the status window; when the page went out whole its
// window's bars end at 100 % even if the device left one behind (the page bar restarts for the last
// copy), and when it did not they stay where they were.
TEST(ProgressDisplayTest, DrawingIsShownAndFinishedPagesEndAtAHundred) {
  const auto window = reinterpret_cast<HWND>(0x400);
  const auto copies = reinterpret_cast<HWND>(0x401);
  const auto page = reinterpret_cast<HWND>(0x402);
  // One sequence of events runs in each mode. finished decides whether page_finished is called
  // after both bars are destroyed.
  auto run = [&](bool terminal, bool finished) {
    std::FILE* f = std::tmpfile();
    {
      plothost::Progress_Display display(f, terminal);
      // This reports page 2 of 3 with calls 1 to 4 of 4 done, so the drawing runs from 25% to
      // 100%.
      for (std::size_t call = 1; call <= 4; ++call) display.drawing(2, 3, call, 4);
      display.progress_changed(bar(copies, window, 100, 0));
      display.progress_changed(bar(page, window, 50, 0));
      display.progress_changed(bar(copies, window, 100, 100));
      // The page bar stops at 10 of 50, which is 20%, when both bars are destroyed. page_finished
      // then lifts it to 100%.
      display.progress_changed(bar(page, window, 50, 10));
      zwin::ProgressState gone = bar(copies, window, 100, 100);
      gone.destroyed = true;
      display.progress_changed(gone);
      gone = bar(page, window, 50, 10);
      gone.destroyed = true;
      display.progress_changed(gone);
      if (finished) display.page_finished();
    }
    const std::string text = shown(f);
    std::fclose(f);
    return text;
  };
  std::string text = run(true, true);
  // 25% of 30 is 7.5, which rounds down to 7 '#'.
  EXPECT_NE(text.find("\rDrawing page 2 of 3:  [#######                       ] 25%\x1b[K"), std::string::npos) << text;
  EXPECT_NE(text.find("\rDrawing page 2 of 3:  [##############################] 100%\x1b[K"), std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("\rPrint Spool Status:  copies [##############################] 100%  page "
                             "[##############################] 100%\x1b[K\n"))
      << text;
  text = run(true, false);
  // Without page_finished the destroyed page bar keeps its 20%, which is 6 '#' of 30.
  EXPECT_TRUE(text.ends_with("100%  page [######                        ] 20%\x1b[K\n")) << "a failed page: " << text;
  text = run(false, true);
  // Plain mode rounds down to tenths: 25% shows as 20% and 75% as 70%. The 100% page line comes
  // from page_finished.
  EXPECT_EQ(text,
            "Drawing page 2 of 3\n  drawn 20%\n  drawn 50%\n  drawn 70%\n  drawn 100%\n"
            "Print Spool Status\n  copies 100%\n  page 20%\n  page 100%\n");
}

TEST(ProgressDisplayTest, PlainLinesAtEveryTenth) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // false selects plain output, with a line per step and no \r redrawing.
  plothost::Progress_Display display(f, false);
  const auto window = reinterpret_cast<HWND>(0x200);
  const auto page = reinterpret_cast<HWND>(0x201);
  display.progress_changed(bar(page, window, 1000, 0));
  // There are 1001 updates in all with the start, but only each new tenth gives a line. That makes
  // 11 page lines from 0% to 100%.
  for (int p = 1; p <= 1000; ++p) display.progress_changed(bar(page, window, 1000, p));
  const std::string text = shown(f);
  EXPECT_EQ(text,
            "Print Spool Status\n  page 0%\n  page 10%\n  page 20%\n  page 30%\n  page 40%\n  page 50%\n"
            "  page 60%\n  page 70%\n  page 80%\n  page 90%\n  page 100%\n");
  std::fclose(f);
}

}  // namespace
}  // namespace plothost_test
