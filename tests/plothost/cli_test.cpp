// The plothost command as a user runs it: every command with --help, clear one-line errors with a
// non-zero exit for a bad option, a missing file, an unknown media size or a malformed drawing, the
// plug-in's errors shown whole, and the main flow from a new configuration to the decoded picture.
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <zerna_build_config.h>

#include "host/decoder/tests/picture_support.h"
#include "plothost_test_support.h"

namespace plothost_test {
namespace {

using picture_support::Png_File;
using picture_support::read_png;
using picture_support::shrunk_whole;

// Each test gets its own temporary folder and its own copy of the test plug-in. The commands run
// with that folder as their base, so the relative names in the arguments and the expected messages
// are the fixture's files.
class CliTest : public ::testing::Test {
 protected:
  // folder_ is already constructed when SetUp runs, so the copy lands in this test's fresh folder.
  void SetUp() override { plugin_ = copy_test_plugin(folder_.path()); }
  // plothost with the test's own copy of the plug-in.
  Command_Run plothost(const std::vector<std::string>& args, const std::string& before = "") {
    // before is shell text placed ahead of the command; FullDiskLeavesThePreviousFileWhole passes
    // it to set a file size limit for that one run.
    return run_plothost(folder_.path(), plugin_, args, before);
  }
  // Builds an absolute path inside the test's folder, for writing inputs and for composing the
  // full names that messages quote.
  fs::path file(const std::string& name) const { return folder_.path() / name; }

  // Declared before plugin_, so the folder exists before SetUp copies anything into it.
  Temp_Folder folder_;
  fs::path plugin_;
};

// Every command must accept --help, exit 0 and print its usage first; comparing rfind against 0
// checks that the text starts with the usage line.
TEST_F(CliTest, EveryCommandExplainsItself) {
  for (const std::string command : {"info", "config", "plot", "decode", "sample"}) {
    const Command_Run run = plothost({command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_EQ(run.out.rfind("usage: plothost " + command, 0), 0u) << run.out;
  }
  // Both spellings of the general help must list the commands.
  for (const std::string help : {"--help", "-h"}) {
    const Command_Run run = plothost({help});
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_NE(run.out.find("commands:"), std::string::npos) << help;
  }
  const Command_Run short_help = plothost({"plot", "-h"});
  EXPECT_EQ(short_help.out.rfind("usage: plothost plot", 0), 0u) << short_help.out;
  const Command_Run version = plothost({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version line is built from the plug-in name macro and kHostVersion of the build, so it
  // follows whichever plug-in the tests were built against.
  EXPECT_EQ(version.out, "plothost for the plug-in " PLOTHOST_PLUGIN_NAME " (host interface version " +
                             std::to_string(zerna::kHostVersion) + ")\n");
}

// Every mistake must give exactly one line on stderr and a non-zero exit: 2 for a misuse of the
// command line and 1 for a failure while running. The table also checks that no refused command
// writes or overwrites a file.
TEST_F(CliTest, MistakesGiveOneLineAndANonZeroExit) {
  write_text(file("bad.drawing"), "zerna-drawing 1\npage\nfrobnicate 1 2\n");
  write_text(file("garbage.prn"), "this is no printer data");
  // Ten bytes: the ZJOB tag, a length of 64 and only two bytes after it, which the expected
  // message reports as "claims 64 bytes, only 2 follow".
  write_text(file("cut.prn"), std::string("ZJOB\x40\0\0\0\x01\0", 10));
  write_text(file("existing.cfg"), "# mine\n");
  // The length of 27 is given explicitly so the embedded NUL bytes stay in the file; the message
  // shows the first bytes escaped as \x01\x02\x1B.
  write_text(file("binary.drawing"), std::string("zerna-drawing 1\n\x01\x02\x1b\r\x7f\xff\xfe\0\0 \n", 27));
  write_text(file("empty.drawing"), "");
  // A 6 x 1 mm sheet, smaller than the 12 x 12 mm printable area the sample sheet needs.
  write_text(file("tiny.cfg"),
             "zerna-plotter-config 1\nmedia_source = P2\nmedia_size = User-Tiny\nmedia_width = 6\nmedia_height = 1\n"
             "res_color_mem = 360 x 360 dpi, Bitonal\noutput = tiny.prn\n");
  write_text(
      file("good.cfg"),
      "zerna-plotter-config 1\nmedia_size = A4_Roll_Paper_Portrait\nres_color_mem = 360 x 360 dpi, Colour (256)\n"
      "output = out.prn\n");
  // The three configurations share this head and differ only in the output name, which points at
  // the configuration itself, at the drawing or at a folder.
  const std::string other_output =
      "zerna-plotter-config 1\nmedia_size = A4_Roll_Paper_Portrait\nres_color_mem = 360 x 360 dpi, Colour (256)\n"
      "output = ";
  write_text(file("self.cfg"), other_output + "self.cfg\n");
  write_text(file("draws.cfg"), other_output + "good.drawing\n");
  write_text(file("folder.cfg"), other_output + "sub\n");
  write_text(file("good.drawing"), "zerna-drawing 1\npage\ndot 5 5\n");
  fs::create_directory(file("sub"));
  // The drawing names its PNG relative to its own folder, so text.png is looked up in sub, and
  // that file holds text rather than a picture.
  write_text(file("sub/png.drawing"), "zerna-drawing 1\nimage 10 10 png \"text.png\"\n");
  write_text(file("sub/text.png"), "no picture");
  // A named pipe for the FIFO case; it has to be a real FIFO for plothost to tell it apart from a
  // plain file.
  ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Each message is compared only as a prefix of stderr. The entries that stop mid-sentence, such
  // as the list of models or of resolutions, check only how the line begins.
  const Case cases[] = {
      {"no command", {}, 2, "plothost: no command given (see 'plothost --help')"},
      {"unknown command", {"print"}, 2, "plothost: unknown command 'print' (see 'plothost --help')"},
      {"bad option", {"plot", "--bogus"}, 2, "plothost: unknown option --bogus (see 'plothost plot --help')"},
      {"language without a tag",
       {"--language"},
       2,
       "plothost: --language needs a language tag (see 'plothost --help')"},
      {"language that is no tag",
       {"--language", "../ge", "info"},
       2,
       "plothost: --language takes a language tag of letters (such as ge), not '../ge' (see 'plothost --help')"},
      {"option without value",
       {"plot", "--config"},
       2,
       "plothost: --config needs a value (see 'plothost plot --help')"},
      {"the configuration without --config",
       {"plot", "good.cfg", "good.drawing"},
       2,
       "plothost: plot names its configuration with --config: plothost plot --config good.cfg good.drawing (see "
       "'plothost plot --help')"},
      {"no drawing",
       {"plot", "--config", "good.cfg"},
       2,
       "plothost: plot needs the drawing file (see 'plothost plot --help')"},
      {"bad copies",
       {"config", "create", "c.cfg", "--copies", "0"},
       2,
       "plothost: --copies takes 1 to 9999, not '0' (see 'plothost config --help')"},
      {"line break in a value",
       {"config", "create", "c.cfg", "--output", "a\nb.prn"},
       2,
       "plothost: --output takes a value on one line, without blanks at its ends (see 'plothost config --help')"},
      {"sample on too small a sheet",
       {"sample", "--config", "tiny.cfg", "tiny.drawing"},
       1,
       "plothost: the sample sheet needs a printable area of at least 12 x 12 mm; User-Tiny offers 6.0 x 1.0 mm"},
      {"missing configuration",
       {"plot", "--config", "missing.cfg", "bad.drawing"},
       1,
       "plothost: cannot read the configuration missing.cfg: no such file"},
      {"binary garbage in a drawing",
       {"plot", "--config", "good.cfg", "binary.drawing"},
       1,
       "plothost: binary.drawing:2: unknown statement '\\x01\\x02\\x1B'"},
      {"empty drawing",
       {"plot", "--config", "good.cfg", "empty.drawing"},
       1,
       "plothost: empty.drawing: empty, not a drawing file"},
      {"drawing is a folder",
       {"plot", "--config", "good.cfg", "."},
       1,
       "plothost: cannot read the drawing .: a folder, not a file"},
      {"drawing is a FIFO",
       {"plot", "--config", "good.cfg", "pipe"},
       1,
       "plothost: cannot read the drawing pipe: a FIFO, not a file"},
      {"configuration is a device",
       {"plot", "--config", "/dev/null", "bad.drawing"},
       1,
       "plothost: cannot read the configuration /dev/null: a device, not a file"},
      {"printer data is a folder",
       {"decode", "."},
       1,
       "plothost: cannot read the printer data .: a folder, not a file"},
      {"a long missing name, shortened",
       {"plot", "--config", std::string(100, 'c') + ".cfg", "bad.drawing"},
       1,
       "plothost: cannot read the configuration ..." + std::string(56, 'c') + ".cfg: no such file"},
      {"output onto its configuration",
       {"plot", "--config", "self.cfg", "good.drawing"},
       1,
       "plothost: the output " + file("self.cfg").string() + " would overwrite the configuration self.cfg"},
      {"output onto its drawing",
       {"plot", "--config", "draws.cfg", "good.drawing"},
       1,
       "plothost: the output " + file("good.drawing").string() + " would overwrite the drawing " +
           file("good.drawing").string()},
      {"output onto a folder",
       {"plot", "--config", "folder.cfg", "good.drawing"},
       1,
       "plothost: cannot write the output " + file("sub").string() + ": a folder, not a file"},
      {"output name not UTF-8",
       {"config", "create", "c.cfg", "--output", "bad\xFF.prn"},
       1,
       "plothost: the output name " + file("bad").string() + "\\xFF.prn is not valid UTF-8"},
      {"config output onto the configuration",
       {"config", "create", "c.cfg", "--output", "c.cfg"},
       1,
       "plothost: the output " + file("c.cfg").string() + " would overwrite the configuration c.cfg"},
      {"sample onto its configuration",
       {"sample", "--config", "good.cfg", "good.cfg"},
       1,
       "plothost: the output good.cfg would overwrite the configuration good.cfg"},
      {"missing drawing",
       {"plot", "--config", "good.cfg", "missing.drawing"},
       1,
       "plothost: cannot read the drawing missing.drawing: no such file"},
      {"a PNG that is no picture, named from where plothost runs",
       {"plot", "--config", "good.cfg", "sub/png.drawing"},
       1,
       "plothost: sub/png.drawing:2: cannot read the PNG sub/text.png: it is not a PNG file; name a PNG file in the "
       "drawing (a relative name is taken from the drawing's folder)"},
      {"malformed drawing",
       {"plot", "--config", "good.cfg", "bad.drawing"},
       1,
       "plothost: bad.drawing:3: unknown statement 'frobnicate'"},
      {"unknown media size",
       {"config", "create", "c.cfg", "--size", "A9_Roll"},
       1,
       "plothost: media size 'A9_Roll' is not offered by source P0 of QZ46X86X-44 (plothost info lists the sizes; "
       "custom sizes begin with \"User-\")"},
      {"unknown custom key",
       {"config", "create", "c.cfg", "--set", "Colour=1"},
       1,
       "plothost: 'Colour' is not a custom key (plothost info lists them)"},
      {"unknown model", {"info", "--model", "QZ46X86X-99"}, 1, "plothost: no description file for model QZ46X86X-99"},
      {"missing plug-in", {"--plugin", "/nonexistent/x.vdi", "info"}, 1, "plothost: no plug-in at /nonexistent/x.vdi"},
      {"not printer data",
       {"decode", "garbage.prn"},
       1,
       "plothost: garbage.prn: not a printer data file (it does not begin with a ZJOB block)"},
      {"malformed printer data",
       {"decode", "cut.prn"},
       1,
       "plothost: cut.prn: malformed printer data at byte 0: block ZJOB claims 64 bytes, only 2 follow"},
      {"configuration that exists",
       {"config", "create", "existing.cfg"},
       1,
       "plothost: existing.cfg exists already: 'config set' changes it, 'config create --force' replaces it"},
      {"force on set",
       {"config", "set", "good.cfg", "--force"},
       2,
       "plothost: unknown option --force (see 'plothost config --help')"},
      {"unknown media size names the sizes",
       {"config", "create", "c.cfg", "--model", "QZ46X86X-24", "--source", "P2", "--size", "A0"},
       1,
       "plothost: media size 'A0' is not offered by source P2 of QZ46X86X-24 (plothost info lists the sizes; custom "
       "sizes begin with \"User-\"); it offers A2_Roll_Borderless_Landscape, A1_Roll_Borderless_Portrait, "
       "ANSI_B_Roll_Borderless_Landscape, ANSI_C_Roll_Borderless_Portrait, ARCH_C_Roll_Borderless_Landscape, "
       "ARCH_D_Roll_Borderless_Portrait, User-600x900mm_Roll_Borderless_Portrait\n"},
      {"unknown model names the models",
       {"config", "create", "c.cfg", "--model", "QZ46X86X-36"},
       1,
       "plothost: no description file for model QZ46X86X-36 (looked for "},
      {"short option for help", {"-x"}, 2, "plothost: unknown command '-x' (see 'plothost --help')"},
      {"preview scale of 0",
       {"decode", "none.prn", "--scale", "0"},
       2,
       "plothost: --scale takes 1 to 10000, not '0' (see 'plothost decode --help')"},
      {"preview scale that is no number",
       {"decode", "none.prn", "--scale", "half"},
       2,
       "plothost: --scale takes 1 to 10000, not 'half' (see 'plothost decode --help')"},
      {"unknown entry names the entries, quoted",
       {"config", "create", "c.cfg", "--resolution", "720 dpi"},
       1,
       "plothost: res_color_mem '720 dpi' is not offered by QZ46X86X-44; it offers \"360 x 360 dpi, Colour (256)\", "
       "\"360 x 360 dpi, Colour (4)\", "},
      {"action script that is missing",
       {"properties", "--config", "good.cfg", "--actions", "none.actions"},
       1,
       "plothost: cannot read the action script none.actions: no such file"},
      {"action script that is a folder",
       {"properties", "--config", "good.cfg", "--actions", "sub"},
       1,
       "plothost: cannot read the action script sub: a folder, not a file"},
      {"missing printer data",
       {"decode", "none.prn"},
       1,
       "plothost: cannot read the printer data none.prn: no such file"},
  };
  // SCOPED_TRACE labels every failure with the case's name, because the table shares one loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Command_Run run = plothost(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Exactly one newline: a message that ran onto a second line, or one with no line end, fails
    // here.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
    // The long missing name shows how messages shorten a name: 100 c's and .cfg come out as "..."
    // followed by the last 60 characters, 56 c's and ".cfg".
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
  }
  // None of the config create cases above succeeded, so c.cfg must not exist.
  EXPECT_FALSE(fs::exists(file("c.cfg"))) << "a refused configuration is not written";
  const auto existing = read_bytes(file("existing.cfg"));
  EXPECT_EQ(std::string(existing.begin(), existing.end()), "# mine\n") << "create leaves a file it does not replace";
  // The table entry checks only the start of this message, so its list of models is checked here
  // in full.
  const Command_Run models = plothost({"info", "--model", "QZ46X86X-36"});
  EXPECT_NE(models.err.find("); the models are QZ46X86X-24, QZ46X86X-44\n"), std::string::npos) << models.err;
  // self.cfg must still hold its text after the plot refused to write its output onto it.
  EXPECT_NE(read_bytes(file("self.cfg")).size(), 0u) << "a configuration named as output is not overwritten";
  const auto drawing = read_bytes(file("good.drawing"));
  EXPECT_EQ(std::string(drawing.begin(), drawing.end()), "zerna-drawing 1\npage\ndot 5 5\n") << "nor is a drawing";
}

// The plug-in fails while it writes, and its own report must reach stderr whole after one plain
// line written by plothost.
TEST_F(CliTest, PlugInErrorIsShownAsTheHostShowsIt) {
  // The output's folder is there when the configuration is written, and gone when it is plotted.
  fs::create_directory(file("missing"));
  // config create refuses an output whose folder is missing, as a later test shows, so the folder
  // exists at this point and is removed only before the plot.
  const Command_Run created =
      plothost({"config", "create", "c.cfg", "--size", "User-Small", "--width", "30", "--height", "20", "--output",
                (folder_.path() / "missing" / "out.prn").string()});
  ASSERT_EQ(created.status, 0) << created.err;
  fs::remove(file("missing"));
  write_text(file("d.drawing"), "zerna-drawing 1\npage\ndot 10 10 0xFF0000\n");
  const Command_Run run = plothost({"plot", "--config", "c.cfg", "d.drawing"});
  EXPECT_EQ(run.status, 1);
  const std::string missing = (folder_.path() / "missing").string();
  // The first line of stderr must say in plain words that the folder is gone.
  EXPECT_EQ(run.err.rfind(
                "plothost: cannot plot into " + missing + "/out.prn: the folder " + missing + " does not exist\n", 0),
            0u)
      << "the first line says it in plain words: " << run.err;
  // The plug-in's report must follow as its lines stand: number, text, location and detail.
  EXPECT_NE(run.err.find("plothost: the plug-in reports an error:\n"
                         "Error 104: Image Engine File Writer DLL load failure\n"
                         "  location: RASTER_Driver::end_picture\n"
                         "  detail:   m_plotter_io\n"),
            std::string::npos)
      << run.err;
}

// The host's language is the one of the plug-in's file name (the folder beside it that holds its
// resource library and description files); --language says it outright.
TEST(PluginFileLanguage, IsTheTagBeforeTheHostVersionInTheFileName) {
  // The tag is the two lower-case letters just before "18_64_" and a version number, with .vdi in
  // either case. Another extension, a missing number, 32 instead of 64, capital letters, a missing
  // tag or a name that begins with the tag each give an empty tag.
  const std::pair<const char*, const char*> cases[] = {
      {"ZERNA_QZ46X86X_ge18_64_14.vdi", "ge"},
      {"/opt/host/plugins/ZERNA_QZ46X86X_tc18_64_10.vdi", "tc"},
      {"ZERNA_QZ46X86X_sc18_64_10.VDI", "sc"},
      {"my_ko18_64_12.vdi", "ko"},
      {"ZERNA_QZ46X86X_ge18_64_14.dll", ""},
      {"ZERNA_QZ46X86X_ge18_64_.vdi", ""},
      {"ZERNA_QZ46X86X_ge18_32_14.vdi", ""},
      {"ZERNA_QZ46X86X_GE18_64_14.vdi", ""},
      {"ZERNA_QZ46X86X_18_64_14.vdi", ""},
      {"ge18_64_14.vdi", ""},
      {"plugin.vdi", ""},
  };
  // A name with no tag must give the empty string, not an error.
  for (const auto& [name, tag] : cases) EXPECT_EQ(plothost::plugin_file_language(name), tag) << name;
}

// A plug-in that refuses to start for want of its resource library, or cannot describe itself for
// want of its description file: plothost names the file and the folders the plug-in looked in.
TEST_F(CliTest, APluginWithoutItsFilesIsToldWithTheFoldersSearched) {
  // The built test plug-in, whose name must carry a tag; otherwise no language folder could be
  // laid out below.
  const fs::path built(ZERNA_TEST_PLUGIN);
  const std::string stem = built.stem().string();
  const std::string tag = plothost::plugin_file_language(built);
  ASSERT_FALSE(tag.empty());
  const fs::path plugins = file("plugins");
  // With host version 10 the plug-in's files are looked for beside it, and otherwise in a
  // subfolder named by the tag, so the test builds the layout its version searches.
  const fs::path language = zerna::kHostVersion == 10 ? plugins : plugins / tag;
  fs::create_directories(language);
  // Only the plug-in itself is copied, so its resource library is missing and it cannot start.
  fs::copy_file(built, plugins / built.filename());
  const std::string plugin = (plugins / built.filename()).string();

  const Command_Run alone = run_plothost(folder_.path(), plugin, {"info"});
  EXPECT_EQ(alone.status, 1);
  const std::string library = stem + "Res.dll";
  // The expected wording follows the same split by version: one folder named, or both the language
  // folder and the plug-in's folder together with the tag that chose them.
  const std::string refused = zerna::kHostVersion == 10
                                  ? "its resource library " + library + " is not in " + plugins.string() + "\n"
                                  : "its resource library " + library + " is in neither " + language.string() +
                                        " nor " + plugins.string() + " (the host's language is '" + tag +
                                        "'; --language names another)\n";
  // The plug-in's message box is shown on stderr, and plothost adds its own lines below it.
  EXPECT_NE(alone.err.find("[message box] Error: DLL not found: " + library + "\n"), std::string::npos) << alone.err;
  EXPECT_NE(alone.err.find("plothost: cannot load the plug-in "), std::string::npos) << alone.err;
  EXPECT_NE(alone.err.find(refused), std::string::npos) << alone.err;

  // Everything but its own description file.
  const fs::path built_language = zerna_test::language_folder_of(built);
  // The resource library and the description file of another model are copied, but not stem.DRC,
  // so the plug-in starts and then fails to describe itself.
  for (const std::string& name : {library, std::string("QZ46X86X-44.DRC")}) {
    fs::copy_file(built_language / name, language / name);
  }
  const Command_Run no_description = run_plothost(folder_.path(), plugin, {"info"});
  EXPECT_EQ(no_description.status, 1);
  EXPECT_NE(no_description.err.find("plothost: the plug-in reports an error:\n"), std::string::npos)
      << no_description.err;
  const std::string note =
      "  note:     no " + stem + ".DRC in " + language.string() + ", where the plug-in looks for its description file" +
      (zerna::kHostVersion == 10 ? "" : " (the host's language is '" + tag + "'; --language names another)") + "\n";
  // The note names the missing file and the folder searched; outside version 10 it also names the
  // language and how to choose another.
  EXPECT_NE(no_description.err.find(note), std::string::npos) << no_description.err;

  // Another language named outright: its folder is searched, and the plug-in of this one is not there.
  if (zerna::kHostVersion != 10) {
    const Command_Run other = run_plothost(folder_.path(), plugin, {"--language", "xx", "info"});
    EXPECT_EQ(other.status, 1);
    // With --language xx the plug-in looks in plugins/xx, where nothing was copied, and the
    // message names xx as the host's language.
    EXPECT_NE(other.err.find("is in neither " + (plugins / "xx").string() + " nor " + plugins.string() +
                             " (the host's language is 'xx'; --language names another)\n"),
              std::string::npos)
        << other.err;
  }
}

// Walks one configuration through every step a user takes: create, change, show, sample, plot,
// decode and info. Each step reads the files the steps before it wrote.
TEST_F(CliTest, FromConfigurationToDecodedPicture) {
  Command_Run run = plothost({"config", "create", "a.cfg", "--model", "QZ46X86X-24", "--source", "P3", "--size",
                              "User-Card", "--width", "40", "--height", "30", "--resolution",
                              "720 x 720 dpi, Colour (256)", "--port", "USB001:", "--set", "InkDensity_720=7"});
  ASSERT_EQ(run.status, 0) << run.err;
  // No --output was given, so the output takes the configuration's name with .prn, in the test's
  // folder.
  EXPECT_NE(run.out.find("output = " + file("a.prn").string() + "\n"), std::string::npos) << run.out;
  run = plothost({"config", "set", "a.cfg", "--copies", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  run = plothost({"config", "show", "a.cfg"});
  ASSERT_EQ(run.status, 0) << run.err;
  // config show must include the copies just set, the custom key and the model given at create.
  EXPECT_NE(run.out.find("copies = 2\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("custom InkDensity_720 = 7\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("model = QZ46X86X-24\n"), std::string::npos) << run.out;

  // sample writes a drawing named sheet.drawing, which the next command plots.
  run = plothost({"sample", "--config", "a.cfg", "sheet.drawing"});
  ASSERT_EQ(run.status, 0) << run.err;
  run = plothost({"plot", "--config", "a.cfg", "sheet.drawing"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Two copies to the USB001: port give two jobs, and the summary reports them together with the
  // memory used.
  EXPECT_NE(run.out.find("plotted 1 page into " + file("a.prn").string() + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  jobs 2, bands "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("peak memory"), std::string::npos) << run.out;
  // Progress goes to stderr: the device's spool status, then the drawing's own progress.
  EXPECT_NE(run.err.find("Print Spool Status (2 Copies)\n"), std::string::npos) << "progress lines: " << run.err;
  EXPECT_NE(run.err.find("  page 100%\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Drawing page 1 of 1\n"), std::string::npos) << "the drawing's own progress: " << run.err;
  EXPECT_NE(run.err.find("  drawn 100%\n"), std::string::npos) << run.err;

  // --scale 4 makes each preview a quarter of the page: 966 / 4 = 241.5 rounds up to 242 and 370 /
  // 4 = 92.5 to 93, so a partial block at an edge still gives a pixel.
  run = plothost({"decode", "a.prn", "--out", "decoded", "--scale", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The two jobs each hold one page, so decoding counts two pages; progress starts at 0% and is
  // reported per tenth.
  EXPECT_EQ(run.err.rfind("Decoding page 1 of 2\n  decoded 0%\n", 0), 0u) << "progress per tenth: " << run.err;
  EXPECT_NE(run.err.find("  decoded 100%\nDecoding page 2 of 2\n"), std::string::npos) << run.err;
  // The last 15 characters are exactly "  decoded 100%\n", so nothing follows the final progress
  // line.
  EXPECT_EQ(run.err.substr(run.err.size() - 15), "  decoded 100%\n") << run.err;
  // 40 x 30 mm on the manual feed, less its margins, at 720 dpi: 966 x 370 pixels.
  const std::string pictures =
      "preview:       decoded/a-job1-page1-preview.png (242 x 93, RGB, 1/4 of the page)\n"
      "picture:       decoded/a-job1-page1.png (966 x 370, RGB)\n"
      "preview:       decoded/a-job2-page1-preview.png (242 x 93, RGB, 1/4 of the page)\n"
      "picture:       decoded/a-job2-page1.png (966 x 370, RGB)\n";
  EXPECT_NE(run.out.find("record values: decoded/a-records.txt\n" + pictures), std::string::npos) << run.out;
  // Each copy's picture is its page as the printer data carry it, and its preview the mean of each
  // block of four by four pixels of the picture.
  const Decoded decoded = decode_file(file("a.prn"));
  // One job per copy, two in all.
  ASSERT_EQ(decoded.stream.jobs.size(), 2u);
  for (std::size_t j = 0; j < 2; ++j) {
    const std::string name = "decoded/a-job" + std::to_string(j + 1) + "-page1";
    SCOPED_TRACE(name);
    const printer_stream::Page& page = decoded.stream.jobs[j].pages.at(0);
    Png_File picture, preview;
    ASSERT_TRUE(read_png(file(name + ".png"), picture));
    ASSERT_TRUE(read_png(file(name + "-preview.png"), preview));
    ASSERT_TRUE(picture.colour && preview.colour);
    ASSERT_EQ(picture.width, 966u);
    ASSERT_EQ(picture.height, 370u);
    // The picture must have the size the page declares, or the row offsets below would be wrong.
    ASSERT_EQ(page.width, picture.width);
    ASSERT_EQ(page.height, picture.height);
    std::size_t differences = 0, inked = 0;
    // The callback gets one RGB row at a time; the same row of the picture starts at y * width * 3
    // bytes. differences counts rows that differ, and inked counts rows with any byte other than
    // white.
    printer_stream::decode_page(decoded.bytes, page, [&](uint32_t y, const uint8_t* rgb) {
      const uint8_t* row = picture.pixels.data() + std::size_t{y} * page.width * 3;
      differences += !std::equal(rgb, rgb + page.width * 3, row);
      inked += std::any_of(rgb, rgb + page.width * 3, [](uint8_t v) { return v != 0xFF; });
    });
    EXPECT_EQ(differences, 0u) << "rows that differ from the printer data";
    EXPECT_GT(inked, 0u) << "the sample sheet leaves ink on the page";
    EXPECT_EQ(preview.width, 242u);
    EXPECT_EQ(preview.height, 93u);
    // shrunk_whole is given the picture and a factor of 4; the preview must match its result byte
    // for byte.
    EXPECT_TRUE(preview.pixels == shrunk_whole(picture.pixels, picture.width, picture.height, 3, 4));
  }
  // The records file lists the values of each job under the job's number; two of them are
  // spot-checked.
  const auto records = read_bytes(file("decoded/a-records.txt"));
  const std::string text(records.begin(), records.end());
  EXPECT_NE(text.find("job1.adjustment.ink_density = 1095\n"), std::string::npos);
  EXPECT_NE(text.find("job1.header.document_name = sheet.dwg\n"), std::string::npos);

  // info with a configuration must list its custom size and the help topic of the model.
  run = plothost({"info", "--config", "a.cfg"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("User-Card"), std::string::npos);
  EXPECT_NE(run.out.find("_en.chm, topic html/menu01"), std::string::npos) << run.out;
}

// config create and set say what they wrote: the lines that changed, not the whole file.
TEST_F(CliTest, ConfigPrintsTheLinesThatChanged) {
  // Each step is one command and the exact stdout it must give; the steps run in order on the same
  // files, so each one starts from the file the step before it left.
  struct Step {
    std::vector<std::string> args;
    std::string out;
  };
  const std::string output = file("c.prn").string();
  // create reports only what differs from the model's defaults. The step that switches to a named
  // size lists the now unused width and height as removed, and a set that changes nothing still
  // writes the file and says so.
  const Step steps[] = {
      {{"config", "create", "c.cfg"},
       "written: c.cfg\nchanged from the defaults of QZ46X86X-44:\n  output = " + output + "\n"},
      {{"config", "set", "c.cfg", "--copies", "2", "--set", "InkDensity_720=7"},
       "written: c.cfg\nchanged:\n  copies = 2\n  custom InkDensity_720 = 7\n"},
      {{"config", "set", "c.cfg", "--size", "User-Card", "--width", "40", "--height", "30"},
       "written: c.cfg\nchanged:\n  media_size = User-Card\n  media_width = 40\n  media_height = 30\n"},
      {{"config", "set", "c.cfg", "--size", "A3_Roll_Paper_Portrait", "--background", "0xFFFFFF"},
       "written: c.cfg\nchanged:\n  media_size = A3_Roll_Paper_Portrait\n  background = 0xFFFFFF\n"
       "  media_width (removed)\n  media_height (removed)\n"},
      {{"config", "set", "c.cfg"}, "written: c.cfg\nno value changed\n"},
      {{"config", "create", "d.cfg", "--model", "QZ46X86X-24", "--resolution", "720 x 720 dpi, Bitonal"},
       "written: d.cfg\nchanged from the defaults of QZ46X86X-24:\n  res_color_mem = 720 x 720 dpi, Bitonal\n"
       "  output = " +
           file("d.prn").string() + "\n"},
  };
  for (const Step& step : steps) {
    const Command_Run run = plothost(step.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, step.out);
  }
  // Unlike create and set, show prints the whole file, starting with its header line and the
  // model.
  const Command_Run show = plothost({"config", "show", "c.cfg"});
  EXPECT_NE(show.out.find("zerna-plotter-config 1\nmodel = QZ46X86X-44\n"), std::string::npos)
      << "show: the whole file";
}

// What config writes plots and shows as the user means it: an output whose folder a plot cannot
// write into is refused; a sheet wider than the model takes, and an indexed entry without a
// background (a black sheet), are warned of.
TEST_F(CliTest, ConfigRefusesAnOutputItCannotPlotIntoAndWarnsOfWhatWillNotShow) {
  // The bytes of c.cfg are kept, to prove that a refused set leaves the file as it was.
  ASSERT_EQ(plothost({"config", "create", "c.cfg"}).status, 0);
  const auto before = read_bytes(file("c.cfg"));
  const std::string missing = file("missing").string();
  struct Refusal {
    std::vector<std::string> args;
    std::string err;
  };
  // An output whose folder does not exist is refused by both create and set, and the message names
  // the configuration that is not written.
  const Refusal refusals[] = {
      {{"config", "create", "new.cfg", "--output", "missing/x.prn"},
       "plothost: cannot plot into " + missing + "/x.prn: the folder " + missing +
           " does not exist; new.cfg is not "
           "written\n"},
      {{"config", "set", "c.cfg", "--output", "missing/x.prn"},
       "plothost: cannot plot into " + missing + "/x.prn: the folder " + missing +
           " does not exist; c.cfg is not "
           "written\n"},
  };
  for (const Refusal& refusal : refusals) {
    const Command_Run run = plothost(refusal.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, refusal.err);
  }
  // The refused create must leave no file behind.
  EXPECT_FALSE(fs::exists(file("new.cfg")));
  EXPECT_EQ(read_bytes(file("c.cfg")), before) << "set leaves the file as it was";

  // 2000 mm is over the 609.6 mm widest size of the 24-inch model; the configuration is still
  // written and only warned of.
  const std::string wide =
      "plothost: warning: the sheet of User-Wide is 2000 mm wide; QZ46X86X-24 takes media up to 609.6 mm wide (its "
      "widest size, ARCH_C_Roll_Paper_Landscape): the printer cannot print it as configured\n";
  const std::string black =
      "plothost: warning: the entry \"360 x 360 dpi, Indexed Monochrome\" has no background: the device prints the "
      "untouched paper in palette entry 0, black, so the whole sheet comes out black (--background 0xFFFFFF gives "
      "white paper)\n";
  struct Warning {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  // The cases run in order and share files: w.cfg is created twice, hence --force, and the two
  // sets change the i.cfg created just before them. 1117.6 mm is exactly 44 inches and gives no
  // warning, so a width equal to the widest size is accepted.
  const Warning cases[] = {
      {"wider than the 24-inch model",
       {"config", "create", "w.cfg", "--force", "--model", "QZ46X86X-24", "--size", "User-Wide", "--width", "2000",
        "--height", "900"},
       wide},
      {"as wide as the 44-inch model",
       {"config", "create", "w.cfg", "--force", "--size", "User-Wide", "--width", "1117.6", "--height", "900"},
       ""},
      {"indexed without a background",
       {"config", "create", "i.cfg", "--resolution", "360 x 360 dpi, Indexed Monochrome"},
       black},
      {"set keeps warning", {"config", "set", "i.cfg", "--set", "ColorCorrectMode=1"}, black},
      {"indexed with a background", {"config", "set", "i.cfg", "--background", "0xFFFFFF"}, ""},
      {"bitonal needs none", {"config", "create", "b.cfg", "--resolution", "360 x 360 dpi, Bitonal"}, ""},
  };
  // Every case must succeed; only stderr differs, holding the exact warning or nothing at all.
  for (const Warning& c : cases) {
    const Command_Run run = plothost(c.args);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
  }
}

// A custom value the device cannot use is warned of, when the configuration is written and when it
// is plotted; the command still does what it was told.
TEST_F(CliTest, CustomValueOutsideItsRangeIsWarnedOf) {
  // 10 lies outside the 0 to 9 the key allows; the configuration is still written, and the warning
  // explains what the device will record instead.
  const std::string warning =
      "PaperKindMode_mk_color = 10 is outside 0 to 9 (paper type of the matte-black colour list): the device finds no "
      "print mode for it, so the job records 0 dpi, colour flag 0 and media type 0\n";
  Command_Run run = plothost({"config", "create", "c.cfg", "--size", "User-S", "--width", "20", "--height", "20",
                              "--set", "PaperKindMode_mk_color=10"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "plothost: warning: " + warning);
  write_text(file("d.drawing"), "zerna-drawing 1\ndot 10 10\n");
  run = plothost({"plot", "--config", "c.cfg", "d.drawing"});
  EXPECT_EQ(run.status, 0) << run.err;
  // plot repeats the warning and names the line of the written c.cfg that holds the key, here 24.
  EXPECT_EQ(run.err.rfind("plothost: warning: c.cfg:24: " + warning, 0), 0u) << run.err;
  // Once the value is back in range, set writes the file and gives no warning.
  run = plothost({"config", "set", "c.cfg", "--set", "PaperKindMode_mk_color=9"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

// What a configuration or a drawing will not show as the user means it is warned of, by config and
// again by plot, in one line that says what to do: copies on the FILE: port, a per-paper value set
// only in the key family the resolution does not read, an indexed entry without a background, a
// drawing beyond the printable area. The plot goes on.
TEST_F(CliTest, PlotWarnsOfWhatWillNotShow) {
  // Each warning is stored without its "plothost: warning: " prefix, which the lambda below
  // strips.
  const std::string copies =
      "copies = 2, but port FILE: plots one copy: the device does not repeat copies into a file; with --port USB001: "
      "it sends every copy to the printer (its data kept in the output file)";
  const std::string density_720 =
      "InkDensity_720 = 7 is not read: \"360 x 360 dpi, Colour (256)\" plots with the _360 keys, where "
      "InkDensity_360 keeps its default 0 (--set InkDensity_360=7 gives the plot the value)";
  const std::string thickness_360 =
      "PaperThick_360 = 5 is not read: \"720 x 720 dpi, Colour (256)\" plots with the _720 keys, where "
      "PaperThick_720 keeps its default 1 (--set PaperThick_720=5 gives the plot the value)";
  const std::string black =
      "the entry \"360 x 360 dpi, Indexed Colour\" has no background: the device prints the untouched paper in "
      "palette entry 0, black, so the whole sheet comes out black (--background 0xFFFFFF gives white paper)";
  // The printable area of a 50 x 40 mm User-S runs from 3 to 47 mm and 3 to 37 mm, and page 2's
  // polygon reaches x = 60. Page 3's large polygon is held inside the clip region, which lies
  // within the area, so only page 2 is named.
  const std::string beyond =
      "page 2 of the drawing reaches beyond the printable area of User-S (x 3.0 to 47.0 mm, y 3.0 to 37.0 mm on the "
      "sheet): the drawing reaches x 3.0 to 60.0 mm, y 3.0 to 37.0 mm, and what lies outside is cut off; choose a "
      "larger --size, or keep the drawing within the printable area";
  write_text(file("inside.drawing"), "zerna-drawing 1\nunits mm\ndot 10 10\n");
  write_text(file("beyond.drawing"),
             "zerna-drawing 1\nunits mm\npage\ndot 10 10\npage\npolygon 10 10 60 10 60 20\n"
             "# a clip region keeps what it does not let through off the page\n"
             "clip 5 5 40 5 40 30\npolygon -50 -50 100 -50 100 100\n");
  const std::vector<std::string> user_s = {"--size", "User-S", "--width", "50", "--height", "40"};
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* drawing;
    std::vector<std::string> config;  // the warnings of config create
    std::vector<std::string> plot;    // and of plot
  };
  const Case cases[] = {
      {"copies to a file", {"--copies", "2"}, "inside.drawing", {copies}, {copies}},
      {"copies to the printer", {"--copies", "2", "--port", "USB001:"}, "inside.drawing", {}, {}},
      {"a density only where 360 dpi does not read it",
       {"--set", "InkDensity_720=7"},
       "inside.drawing",
       {density_720},
       {density_720}},
      {"both densities set", {"--set", "InkDensity_720=7", "--set", "InkDensity_360=3"}, "inside.drawing", {}, {}},
      {"a thickness only where 720 dpi does not read it",
       {"--resolution", "720 x 720 dpi, Colour (256)", "--set", "PaperThick_360=5"},
       "inside.drawing",
       {thickness_360},
       {thickness_360}},
      {"indexed without a background",
       {"--resolution", "360 x 360 dpi, Indexed Colour"},
       "inside.drawing",
       {black},
       {black}},
      {"beyond the printable area", {}, "beyond.drawing", {}, {beyond}},
  };
  // Keeps only the warning lines and cuts off the 19 characters of "plothost: warning: ", so
  // unrelated progress lines on stderr do not count.
  const auto warnings = [](const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("plothost: warning: ", 0) == 0) lines.push_back(line.substr(19));
    }
    return lines;
  };
  // Each case recreates c.cfg with --force on the same 50 x 40 mm size, then plots it. The beyond
  // case warns only at plot, because that warning depends on the drawing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"config", "create", "c.cfg", "--force"};
    args.insert(args.end(), user_s.begin(), user_s.end());
    args.insert(args.end(), c.options.begin(), c.options.end());
    Command_Run run = plothost(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(warnings(run.err), c.config) << run.err;
    run = plothost({"plot", "--config", "c.cfg", c.drawing});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(warnings(run.err), c.plot) << run.err;
  }
}

// Page 2 only changes the colour and page 4 is empty, so both are named as having nothing drawn.
// Page 3, which clears, is not named.
TEST_F(CliTest, PagesWithNothingDrawnAreNamedInTheSummary) {
  ASSERT_EQ(plothost({"config", "create", "c.cfg", "--size", "User-S", "--width", "20", "--height", "20"}).status, 0);
  write_text(file("some.drawing"), "zerna-drawing 1\npage\ndot 10 10\npage\ncolor 0xFF0000\npage\nclear\npage\n");
  Command_Run run = plothost({"plot", "--config", "c.cfg", "some.drawing"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("plotted 4 pages into " + file("c.prn").string() +
                         "\n  page 2: nothing drawn, no printer data\n  page 4: nothing drawn, no printer data\n"
                         "  jobs 2,"),
            std::string::npos)
      << run.out;

  // Here no page draws anything: each page is named, and the summary adds that the output holds no
  // printer data.
  write_text(file("none.drawing"), "zerna-drawing 1\npage\nindex 3\npage\n");
  run = plothost({"plot", "--config", "c.cfg", "none.drawing"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  page 1: nothing drawn, no printer data\n  page 2: nothing drawn, no printer data\n"
                         "  nothing was drawn on any page: the output holds no printer data\n"),
            std::string::npos)
      << run.out;
  // Decoding such an output must exit 0 and report no job, not malformed data.
  run = plothost({"decode", "c.prn"});
  EXPECT_EQ(run.status, 0) << "an output of nothing drawn is not malformed: " << run.err;
  EXPECT_EQ(run.out, "no job: c.prn holds no printer data (a plot on whose pages nothing was drawn sends none)\n");
}

// A full disk (here: a file size limit) while plothost writes a file of its own leaves the previous
// file whole, says why, and leaves no temporary file behind.
TEST_F(CliTest, FullDiskLeavesThePreviousFileWhole) {
  // Each command is run once first, so that every file the cases rewrite already exists in a
  // previous version.
  ASSERT_EQ(plothost({"config", "create", "c.cfg"}).status, 0);
  ASSERT_EQ(plothost({"sample", "--config", "c.cfg", "s.drawing"}).status, 0);
  write_text(file("d.drawing"), "zerna-drawing 1\ndot 10 10\n");
  ASSERT_EQ(plothost({"plot", "--config", "c.cfg", "d.drawing"}).status, 0);
  ASSERT_EQ(plothost({"decode", "c.prn", "--out", "decoded", "--no-pictures"}).status, 0);
  ASSERT_EQ(plothost({"properties", "--config", "c.cfg", "--pictures", "shots"}).status, 0);
  const std::string too_large = ": File too large\n";
  const std::string picture = "plothost: cannot write shots/01-dialog101-";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string file;
    std::string err;
  };
  const Case cases[] = {
      {"config set",
       {"config", "set", "c.cfg", "--set", "ColorCorrectMode=1"},
       "c.cfg",
       "plothost: cannot write c.cfg" + too_large},
      {"sample",
       {"sample", "--config", "c.cfg", "s.drawing"},
       "s.drawing",
       "plothost: cannot write s.drawing" + too_large},
      {"decode",
       {"decode", "c.prn", "--out", "decoded", "--no-pictures"},
       "decoded/c-records.txt",
       "plothost: cannot write decoded/c-records.txt" + too_large},
      {"dialog pictures",
       {"properties", "--config", "c.cfg", "--pictures", "shots"},
       "shots/01-dialog101-opened.png",
       picture + "opened.png: libpng: Write Error\n" + picture + "closing.png: libpng: Write Error\n"},
  };
  // Each case rewrites a file of over 1024 bytes under ulimit -f 1, which it cannot finish. trap
  // '' XFSZ ignores the signal the limit would send, so the write fails with "File too large" and
  // plothost can report it instead of being killed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = read_bytes(file(c.file));
    ASSERT_GT(before.size(), 1024u);
    const Command_Run run = plothost(c.args, "trap '' XFSZ; ulimit -f 1;");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    // The file that was being replaced must keep its previous bytes.
    EXPECT_EQ(read_bytes(file(c.file)), before);
    // The whole folder is searched for .tmp files after every case, so a temporary file left
    // anywhere fails the test.
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
  }
}

}  // namespace
}  // namespace plothost_test
