// The settings side as another user or another run could break it, through plothost's properties
// command and plots: links planted at every name a writer tries, two runs at once, a working
// settings file that cannot be read or is read-only, FIFOs where files belong, and the exit status
// and line of every case where something was not done or not saved.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "dialog_test_support.h"
#include "host/decoder/printer_stream.h"
#include "host/plothost/drawing.h"
#include "host/plothost/plot.h"
#include "host/plothost/properties.h"
#include "settings_text_support.h"

namespace dialog_test {
namespace {

// Two plothost processes at once, twenty rounds; under the sanitizers, where a process takes
// seconds, three.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 3;
#else
constexpr int kRounds = 20;
#endif

std::string hex_pid() {
  char text[16];
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(::getpid()));
  return text;
}

// The jobs of the printer data in a file.
std::size_t jobs_in(const fs::path& file) {
  const std::string text = read_text(file);
  return printer_stream::parse(std::vector<uint8_t>(text.begin(), text.end())).jobs.size();
}

class Safety : public Dialog_Test {
 protected:
  fs::path file(const std::string& name) const { return folder_.path() / name; }

  // A configuration file of the 44-inch model on a small custom sheet.
  fs::path configuration(const std::string& name, const std::string& entry,
                         const std::vector<std::pair<std::string, std::string>>& custom = {},
                         const std::string& port = "FILE:", int copies = 1) {
    plothost::Plotter_Config config = make_config(entry, custom);
    config.media_size = "User-Card";
    config.media_width_mm = 30;
    config.media_height_mm = 24;
    config.port = port;
    config.copies = copies;
    config.output = file(name + ".prn");
    plothost::write_config(config, file(name + ".cfg"));
    return file(name + ".cfg");
  }

  // plothost's properties command in this process, with the script `text`.
  plothost::Properties_Result properties(const fs::path& config, const std::string& text) {
    write_text(file("s.actions"), text);
    plothost::Properties_Options options;
    options.actions = file("s.actions");
    return plothost::edit_custom_properties(*plugin_, config, options);
  }

  // The plothost program with the test's plug-in in the test's folder, which is also the user's
  // temporary folder.
  Command_Run plothost(const std::vector<std::string>& args, const std::string& tag = "run") {
    return run_plothost(ZERNA_TEST_PLOTHOST, plugin_file_, folder_.path(), args, tag);
  }

  // Links at the first two names a writer of `stem` and `extension` in `folder` is going to try:
  // the next random bytes are handed out here, a symbolic link to the victim at the first name and
  // a hard link to it at the second.
  void plant_links(const fs::path& folder, const std::string& stem, const std::string& extension) {
    fs::create_symlink(victim(), folder / (stem + "." + hex_pid() + "-0101010101010101." + extension));
    fs::create_hard_link(victim(), folder / (stem + "." + hex_pid() + "-0202020202020202." + extension));
    zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x01));
    zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x02));
  }
  fs::path victim() const { return folder_.path() / "victim"; }
};

// ---- No write through a planted link ---------------------------------------------------------------

// Every temporary and spool file is made new under a name nobody can guess: links planted at the
// very names a writer tries (known to the test, which hands out the random bytes) are passed by,
// the file they name keeps every byte, and the dialog or the plot is done all the same. A link at a
// fixed name is never written through either: a link at the working settings file's own name or at
// its lock is neither followed nor replaced, and the save is refused with a message.
TEST_F(Safety, NothingIsWrittenThroughAPlantedLink) {
  const fs::path work = working_file();
  const std::string valid = settings_text({{"paper02/dpi720", {1, 1, 7, 0, 0, 0, 0, 1, 0, 3, 0}}});
  const std::string drawing_text = "zerna-drawing 1\nunits px\npage\ndot 3 3 0xFF0000\n";
  struct Row {
    const char* name;
    std::function<void()> before;  // files the row starts from, links planted
    std::function<void()> run;     // what the user does
    std::function<void()> done;    // what shows that it was done anyway
  };
  const fs::path config = configuration("a", kColour720);
  const auto properties_ok = [&](const std::string& script) {
    const plothost::Properties_Result result = properties(config, script);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.failed()) << (result.problems.empty() ? "" : result.problems[0]);
  };
  const auto plot = [&](const std::string& port, int copies) {
    const fs::path c = configuration("p", kColour720, {}, port, copies);
    write_text(file("d.drawing"), drawing_text);
    plothost::Plot_Options options;
    options.config_file = c;
    plothost::plot(*plugin_, plothost::read_config(c), plothost::read_drawing(file("d.drawing")), options);
  };
  const Row rows[] = {
      {"the working settings file's temporary file at OK",
       [&] {
         write_text(work, valid);
         plant_links(work.parent_path(), settings_file_name(), "tmp");
       },
       [&] { properties_ok("dialog 101\n  check 1001 on\n  ok\n"); },
       [&] { EXPECT_EQ(lines_of(working_text()).size(), 102u); }},
      {"the working settings file made at the opening",
       [&] {
         fs::remove(work);
         plant_links(work.parent_path(), settings_file_name(), "tmp");
       },
       [&] { EXPECT_FALSE(properties(config, "dialog 101\n  cancel\n").ok); },
       [&] { EXPECT_EQ(working_text().size(), kDefaultTextSize); }},
      {"the working settings file written by an import",
       [&] {
         write_text(work, valid);
         fs::create_directories(file("saved"));
         write_text(file("saved") / settings_file_name(),
                    settings_text({{"paper01/dpi720", {1, 1, 9, 0, 0, 0, 0, 1, 0, 3, 0}}}));
         plant_links(work.parent_path(), settings_file_name(), "tmp");
       },
       [&] {
         properties(config, "dialog 101\n  click 1033\n  cancel\nfile-dialog \"saved/" +
                                std::string(settings_file_name()) + "\"\n");
       },
       [&] { EXPECT_EQ(working_text(), read_text(file("saved") / settings_file_name())); }},
      {"the copy an export makes",
       [&] {
         write_text(work, valid);
         properties_ok("dialog 101\n  ok\n");  // commits the settings in this process
         fs::create_directories(file("exported"));
         plant_links(file("exported"), settings_file_name(), "tmp");
       },
       [&] {
         properties(config, "dialog 101\n  click 1034\n  cancel\nfile-dialog \"exported/" +
                                std::string(settings_file_name()) + "\"\n");
       },
       [&] { EXPECT_EQ(read_text(file("exported") / settings_file_name()), working_text()); }},
      {"the configuration plothost writes",
       [&] {
         write_text(work, valid);
         zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x03));  // the working file's, first
         plant_links(config.parent_path(), "a.cfg", "tmp");
       },
       [&] { properties_ok("dialog 101\n  check 1001 off\n  ok\n"); },
       [&] { EXPECT_NE(read_text(config).find("custom RASTER_ChangeColor = false\n"), std::string::npos); }},
      {"a plot's output", [&] { plant_links(folder_.path(), "p.prn", "partial"); }, [&] { plot("FILE:", 1); },
       [&] { EXPECT_EQ(jobs_in(file("p.prn")), 1u); }},
      {"the copies spool",
       [&] {
         zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x03));  // the printer port's file, first
         plant_links(folder_.path(), "zerna.cpy", "tmp");
       },
       [&] { plot("USB001:", 2); }, [&] { EXPECT_EQ(jobs_in(file("p.prn")), 2u); }},
      {"the working settings file itself",
       [&] {
         fs::remove(work);
         fs::create_symlink(victim(), work);
       },
       [&] {
         const plothost::Properties_Result result = properties(config, "dialog 101\n  ok\n");
         EXPECT_TRUE(result.ok);
         ASSERT_EQ(result.problems.size(), 1u);
         EXPECT_NE(result.problems[0].find("cannot be used: it is a link. Remove it"), std::string::npos)
             << result.problems[0];
       },
       [&] { EXPECT_TRUE(fs::is_symlink(work)) << "neither followed nor replaced: the user is told to remove it"; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    write_text(victim(), "precious, and no settings text");
    zwin::reset_platform_settings();
    row.before();
    row.run();
    row.done();
    EXPECT_EQ(read_text(victim()), "precious, and no settings text") << "the file a link names keeps every byte";
    // The planted links stay (they are nobody's of this run to remove); no temporary file else.
    std::vector<fs::path> planted;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
      const fs::path& path = entry.path();
      if (entry.is_symlink() || (path != victim() && fs::equivalent(path, victim()))) {
        planted.push_back(path);
      } else {
        EXPECT_NE(path.extension(), ".tmp") << path;
        EXPECT_NE(path.extension(), ".partial") << path;
      }
    }
    for (const fs::path& path : planted) fs::remove(path);
  }

  // The lock between dialogs is never had through a link: the save is refused and the user told.
  write_text(work, valid);
  fs::remove(work.string() + ".lock");
  fs::create_symlink(victim(), work.string() + ".lock");
  const plothost::Properties_Result result = properties(config, "dialog 101\n  click 1028\n  ok\n");
  EXPECT_TRUE(result.ok);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_NE(result.problems[0].find(".lock of the definition file cannot be used: it is a link. Remove it"),
            std::string::npos)
      << result.problems[0];
  EXPECT_EQ(working_text(), valid);
  EXPECT_EQ(read_text(victim()), "precious, and no settings text");
}

// ---- Two runs at once ------------------------------------------------------------------------------

// Two properties runs on one configuration and one working settings file: one moves Paper Config's
// density to -20, the other ticks "Apply Color Conversion". Whichever OK comes last, both changes
// are kept, in the configuration and in the working settings file.
TEST_F(Safety, TwoRunsAtOnceKeepBothChanges) {
  const fs::path config = configuration("a", kColour720, {{"RASTER_ChangeColor", "false"}, {"InkDensity_720", "0"}});
  const std::string start = read_text(config);
  write_text(file("density.actions"), "dialog 101\n  click 1032\n  ok\ndialog 133\n  type 1036 \"-20\"\n  ok\n");
  write_text(file("colour.actions"), "dialog 101\n  check 1001 on\n  ok\n");
  const std::string plothost_command = "'" ZERNA_TEST_PLOTHOST "' --plugin '" + plugin_file_.string() + "'";
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    write_text(config, start);
    write_text(working_file(), settings_text({}));
    const auto background = [&](const std::string& script, const std::string& tag) {
      return "(" + plothost_command + " properties --config a.cfg --actions " + script + " > " + tag + ".out 2> " +
             tag + ".err; echo $? > " + tag + ".rc) &";
    };
    const std::string folder = folder_.path().string();
    const std::string run = "cd '" + folder + "' && export TMPDIR='" + folder + "'; " +
                            background("density.actions", "d") + " " + background("colour.actions", "c") + " wait";
    ASSERT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(read_text(file("d.rc")), "0\n") << read_text(file("d.err"));
    EXPECT_EQ(read_text(file("c.rc")), "0\n") << read_text(file("c.err"));
    const std::string now = read_text(config);
    EXPECT_NE(now.find("custom InkDensity_720 = -20\n"), std::string::npos) << now;
    EXPECT_NE(now.find("custom RASTER_ChangeColor = true\n"), std::string::npos) << now;
    EXPECT_EQ(written_block(working_text(), 1, 720), block_line({1, 1, -20, 0, 0, 0, 0, 1, 0, 3, 0}));
  }
}

// ---- A working settings file that cannot be read or is read-only ----------------------------------

// OK never replaces such a file by defaults: what the user changed goes onto the file when it can be
// read by then, and otherwise the file stays byte for byte (its mode too) and the user is told what
// was not saved. The other papers' values at both resolutions are never lost.
TEST_F(Safety, AWorkingFileThatCannotBeReadOrIsReadOnlyKeepsItsValues) {
  const fs::path config = configuration("a", kColour720);
  const std::string others = settings_text(
      {{"paper02/dpi360", {0, 0, 5, 6, 7, 1, 2, 3, 4, 2, 9}}, {"paper07/dpi720", {1, 0, -9, 8, 7, 2, 1, 4, 2, 1, 30}}});
  const std::wstring work = zwin::windows_path(working_file().string());
  const std::string density = "dialog 101\n  click 1032\n  ok\ndialog 133\n  type 1036 \"-20\"\n  ok\n";
  struct Row {
    const char* name;
    std::function<void()> arm;
    bool saved;           // the user's change reached the file
    const char* message;  // what the dialog says at OK (empty: nothing)
    mode_t mode;
  } const rows[] = {
      {"unreadable when the dialog opens, readable at OK",
       [&] {
         zwin::fault::arm({zwin::fault::Op::open, 1, work, ERROR_SHARING_VIOLATION});
       },
       true, "", 0644},
      {"unreadable at the opening and at OK (the lock's open comes between)",
       [&] {
         zwin::fault::arm({zwin::fault::Op::open, 1, work, ERROR_ACCESS_DENIED});
         zwin::fault::arm({zwin::fault::Op::open, 3, work, ERROR_ACCESS_DENIED});
       },
       false, "cannot be read", 0644},
      {"a short read at OK",
       [&] {
         zwin::fault::arm({zwin::fault::Op::read, 2, work, 0, 100});
       },
       false, "cannot be read", 0644},
      {"read-only", [&] { ::chmod(working_file().c_str(), 0444); }, false, "is read-only", 0444},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    configuration("a", kColour720);
    write_text(working_file(), others);
    ::chmod(working_file().c_str(), 0644);
    zwin::fault::reset();
    row.arm();
    const plothost::Properties_Result result = properties(config, density);
    EXPECT_TRUE(result.ok);
    EXPECT_NE(std::find(result.changed.begin(), result.changed.end(), "InkDensity_720 = -20"), result.changed.end());
    const std::string text = working_text();
    struct stat st {};
    ::stat(working_file().c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, row.mode);
    if (row.saved) {
      EXPECT_EQ(text, settings_text({{"paper01/dpi720", {1, 1, -20, 0, 0, 0, 0, 1, 0, 3, 0}},
                                     {"paper02/dpi360", {0, 0, 5, 6, 7, 1, 2, 3, 4, 2, 9}},
                                     {"paper07/dpi720", {1, 0, -9, 8, 7, 2, 1, 4, 2, 1, 30}}}))
          << "the change on the file as it is; every other value as the file has it";
      EXPECT_FALSE(result.failed()) << result.problems[0];
    } else {
      EXPECT_EQ(text, others) << "byte for byte";
      ASSERT_EQ(result.problems.size(), 1u);
      EXPECT_NE(result.problems[0].find(row.message), std::string::npos) << result.problems[0];
      EXPECT_NE(result.problems[0].find("the paper settings were not saved"), std::string::npos);
    }
  }
  ::chmod(working_file().c_str(), 0644);
}

// ---- FIFOs where files belong ------------------------------------------------------------------------

// A FIFO at the working settings file's name, as the action script or as the configuration never
// holds plothost up: it is no file (the dialog says so, and OK leaves it), or refused by name.
TEST_F(Safety, AFifoNeverHoldsTheCommandUp) {
  configuration("a", kColour720);
  write_text(file("ok.actions"), "dialog 101\n  check 1001 on\n  ok\n");
  ASSERT_EQ(::mkfifo(working_file().c_str(), 0600), 0);
  Command_Run run = plothost({"properties", "--config", "a.cfg", "--actions", "ok.actions"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("cannot be used: it is not a file (a FIFO, a device or a socket)"), std::string::npos)
      << run.err;
  EXPECT_NE(read_text(file("a.cfg")).find("custom RASTER_ChangeColor = true\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::lstat(working_file().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it is";
  fs::remove(working_file());

  ASSERT_EQ(::mkfifo(file("fifo.actions").c_str(), 0600), 0);
  run = plothost({"properties", "--config", "a.cfg", "--actions", "fifo.actions"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plothost: cannot read the action script fifo.actions: a FIFO, not a file\n");
  run = plothost({"properties", "--config", "a.cfg", "--actions", "."});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plothost: cannot read the action script .: a folder, not a file\n");
  ASSERT_EQ(::mkfifo(file("fifo.cfg").c_str(), 0600), 0);
  run = plothost({"properties", "--config", "fifo.cfg", "--actions", "ok.actions"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plothost: cannot read the configuration fifo.cfg: a FIFO, not a file\n");
}

// ---- What the exit status says -----------------------------------------------------------------------

// Exit status 1 and one line saying what went wrong and what was saved all the same, whenever the
// dialog was played as the script says but something was not done or not saved; 0 and nothing on
// standard error when all went as the script says.
TEST_F(Safety, EveryRunThatLeftSomethingUndoneSaysSo) {
  const fs::path config = configuration("a", kColour720);
  fs::create_directories(file("folder.px_"));
  ASSERT_EQ(::mkfifo(file("pipe.px_").c_str(), 0600), 0);
  struct Row {
    const char* name;
    std::string script;
    std::function<void()> before;
    int status;
    std::vector<std::string> err;  // parts of standard error, in order
  };
  const std::string changed = "; the changed custom items were written to a.cfg\n";
  const Row rows[] = {
      {"all as the script says", "dialog 101\n  check 1001 on\n  ok\n", [] {}, 0, {}},
      {"the working settings file is read-only",
       "dialog 101\n  check 1028 off\n  ok\n",
       [&] { ::chmod(working_file().c_str(), 0444); },
       1,
       {"plothost: the dialog reported at OK what it could not save: The definition file ",
        " is read-only. The definition file is left as it is: the paper settings were not saved to it; they and "
        "the other settings were handed to the plotter configuration only" +
            changed}},
      {"file-dialog answers refused: a missing file, a FIFO, a folder",
       "dialog 101\n  click 1033\n  check 1021 on\n  ok\nfile-dialog \"missing.px_\"\nfile-dialog \"pipe.px_\"\n"
       "file-dialog \"folder.px_\"\n",
       [] {},
       1,
       {"plothost: file-dialog ", "missing.px_ was refused: no such file" + changed, "plothost: file-dialog ",
        "pipe.px_ was refused: a FIFO, not a file" + changed, "plothost: file-dialog ",
        "folder.px_ was refused: a folder, not a file" + changed}},
      {"answers never asked for",
       "dialog 101\n  check 1022 on\n  ok\nmessage-box ok\ncolour 4\n",
       [] {},
       1,
       {"plothost: 1 message-box answer was never asked for" + changed,
        "plothost: 1 colour answer was never asked for (the colour picker was not shown: no \"Other Colors\" was "
        "picked, or it could not be loaded)" +
            changed}},
      {"a section whose dialog never opened",
       "dialog 101\n  check 1023 on\n  ok\ndialog 133\n  ok\n",
       [] {},
       1,
       {"plothost: the actions for dialog 133 were not used: no such dialog opened" + changed}},
      {"a script that ends without ok",
       "dialog 101\n  check 1001 off\n",
       [] {},
       0,
       {"plothost: dialog 101: the script ended without 'ok': the dialog was cancelled\n"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    write_text(working_file(), settings_text({}));
    ::chmod(working_file().c_str(), 0644);
    row.before();
    write_text(file("s.actions"), row.script);
    const Command_Run run = plothost({"properties", "--config", "a.cfg", "--actions", "s.actions"});
    EXPECT_EQ(run.status, row.status) << run.err;
    std::size_t at = 0;
    for (const std::string& part : row.err) {
      const std::size_t found = run.err.find(part, at);
      EXPECT_NE(found, std::string::npos) << "'" << part << "' in:\n" << run.err;
      if (found != std::string::npos) at = found + part.size();
    }
    if (row.err.empty()) {
      EXPECT_EQ(run.err, "");
    }
    // One line of plothost's each (a message box shown without an answer is echoed besides).
    std::size_t lines = 0;
    for (std::size_t i = 0; (i = run.err.find("plothost: ", i)) != std::string::npos; i += 10) ++lines;
    EXPECT_EQ(lines, static_cast<std::size_t>(std::count_if(
                         row.err.begin(), row.err.end(), [](const std::string& part) { return part.back() == '\n'; })))
        << run.err;
  }
  ::chmod(working_file().c_str(), 0644);
}

// An item the configuration cannot take (the host library gives no memory for its value or its copy)
// keeps its old value, and the dialog names it: the run fails with that line.
TEST_F(Safety, AnItemThatCannotBeWrittenIsNamed) {
  const fs::path config = configuration("a", kColour720, {{"RASTER_ChangeColor", "false"}});
  struct Arm_At_Ok : zwin::Observer {
    explicit Arm_At_Ok(int nth) : nth(nth) {}
    void action_started(HWND, int template_id, const zwin::UserAction& action) override {
      if (template_id == 101 && action.kind == zwin::UserAction::Kind::click && action.control == IDOK) {
        vt_fault::fail_allocation(nth);
      }
    }
    int nth;
  };
  for (const int nth : {1, 2}) {
    SCOPED_TRACE(nth == 1 ? "no value can be made" : "the item cannot keep its copy");
    configuration("a", kColour720, {{"RASTER_ChangeColor", "false"}});
    Arm_At_Ok arm(nth);
    zwin::add_observer(&arm);
    const plothost::Properties_Result result = properties(config, "dialog 101\n  check 1001 on\n  ok\n");
    zwin::remove_observer(&arm);
    vt_fault::reset();
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_NE(result.problems[0].find("could not be written into the plotter configuration"), std::string::npos)
        << result.problems[0];
    EXPECT_NE(result.problems[0].find("RASTER_RGB_Compare1_IndexColor"), std::string::npos) << result.problems[0];
    EXPECT_NE(read_text(config).find("custom RASTER_ChangeColor = true\n"), std::string::npos)
        << "the other items are written";
  }
}

// A colour answer for a picker that cannot be loaded is never asked for: the run says so.
TEST_F(Safety, AColourPickerThatCannotBeLoadedIsNoticed) {
  const fs::path config = configuration("a", kColour720, substitution_rows({nullptr}));
  ASSERT_TRUE(zwin::redirect_module(L"color.dll", L""));
  const plothost::Properties_Result result =
      properties(config, "dialog 101\n  pick 1008 \"Other Colors\"\n  ok\ncolour 10\n");
  EXPECT_TRUE(result.ok);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_NE(result.problems[0].find("1 colour answer was never asked for"), std::string::npos) << result.problems[0];
  zwin::remove_module_redirects();
}

// An action the user cannot do ends the dialog as Cancel wherever it comes: nothing is written (the
// configuration and the working settings file byte for byte), and the line names the action as the
// script wrote it, a long word held to 60 bytes.
TEST_F(Safety, AFailedActionCancelsAndWritesNothing) {
  configuration("a", kColour720, {{"RASTER_ChangeColor", "false"}});
  const std::string long_word(10000, 'w');
  const struct {
    const char* name;
    std::string script;
    std::string err;
  } rows[] = {
      {"a pick on a disabled list", "dialog 101\n  click 1028\n  pick 1004 \"Red\"\n  ok\n",
       "plothost: dialog 101: pick 1004 \"Red\" (line 3): control 1004 is disabled\n"},
      {"an entry the list does not have", "dialog 101\n  click 1028\n  pick 1002 \"" + long_word + "\"\n  ok\n",
       "plothost: dialog 101: pick 1002 \"" + std::string(60, 'w') + "...\" (line 3): the list has no entry \"" +
           std::string(60, 'w') +
           "...\"; its 10 entries are \"Plain Paper\", \"Coated Paper\", \"Tracing Paper\", \"Heavyweight Coated "
           "Paper\", \"Matte Film\", \"Translucent Bond\", \"Canvas\", \"Backlit Film\", \"Glossy Photo Paper\", "
           "\"Semi-Gloss Photo Paper\": name one of them, or its index 0 to 9\n"},
      {"a number field's statement on a slider",
       "dialog 101\n  click 1028\n  click 1032\n  ok\ndialog 133\n  type 1034 \"5\"\n  ok\n",
       "plothost: dialog 133: type 1034 \"5\" (line 6): control 1034 is a slider, not a number field: a slider takes "
       "'drag' (docs/plothost.md lists the controls of dialogs 101 and 133)\n"},
      {"a missing control", "dialog 101\n  click 1028\n  click 4321\n  ok\n",
       "plothost: dialog 101: click 4321 (line 3): there is no control 4321\n"},
      {"in the Paper Config dialog over it",
       "dialog 101\n  click 1028\n  click 1032\n  ok\ndialog 133\n"
       "  type 1036 \"-20\"\n  drag 9999 4\n  ok\n",
       "plothost: dialog 133: drag 9999 4 (line 7): there is no control 9999\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    write_text(working_file(), settings_text({}));
    const std::string config_before = read_text(file("a.cfg"));
    write_text(file("s.actions"), row.script);
    const Command_Run run = plothost({"properties", "--config", "a.cfg", "--actions", "s.actions"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Custom Properties: Cancel (the configuration is unchanged)\n");
    EXPECT_EQ(run.err, row.err +
                           "plothost: the dialog was cancelled at the action that could not be done: nothing "
                           "was written\n");
    EXPECT_EQ(read_text(file("a.cfg")), config_before);
    EXPECT_EQ(working_text(), settings_text({}));
  }
}

}  // namespace
}  // namespace dialog_test
