// The settings side against other processes and other users: dialogs and `config set` at once on one
// configuration, a lock file or working settings file that is not the user's own, a lock another
// program holds, and what every message about a save says of where each change now is.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "dialog_test_support.h"
#include "file_size_limit_support.h"
#include "host/plothost/host_error.h"
#include "host/plothost/properties.h"
#include "settings_text_support.h"

namespace dialog_test {
namespace {

// Rounds of the concurrent runs; under the sanitizers, where a process takes seconds, fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 3;
#else
constexpr int kRounds = 16;
#endif

// The account name of the uid that the tests give files away to, as the dialog names it.
std::string other_user_name() {
  const passwd* entry = ::getpwuid(65534);
  return entry ? std::string("the user ") + entry->pw_name : std::string("another user");
}

class Races : public Dialog_Test {
 protected:
  fs::path file(const std::string& name) const { return folder_.path() / name; }

  // A configuration of the 44-inch model on a small custom sheet, its density and colour conversion
  // at their defaults; `padding` bytes of comment make it larger than the working settings file.
  fs::path configuration(std::size_t padding = 0) {
    plothost::Plotter_Config config =
        make_config(kColour720, {{"RASTER_ChangeColor", "false"}, {"InkDensity_720", "0"}});
    config.media_size = "User-Card";
    config.media_width_mm = 30;
    config.media_height_mm = 24;
    config.output = file("a.prn");
    plothost::write_config(config, file("a.cfg"));
    if (padding > 0) write_text(file("a.cfg"), "# " + std::string(padding, 'p') + "\n" + read_text(file("a.cfg")));
    return file("a.cfg");
  }

  // plothost's properties command in this process, with the script `text`.
  plothost::Properties_Result properties(const std::string& text) {
    write_text(file("s.actions"), text);
    plothost::Properties_Options options;
    options.actions = file("s.actions");
    return plothost::edit_custom_properties(*plugin_, file("a.cfg"), options);
  }

  // The plothost program in the test's folder, which is also the user's temporary folder.
  Command_Run plothost(const std::vector<std::string>& args) {
    return run_plothost(ZERNA_TEST_PLOTHOST, plugin_file_, folder_.path(), args);
  }

  // The same under a file size limit of `bytes`.
  Command_Run plothost_limited(const std::vector<std::string>& args, rlim_t bytes) {
    return run_plothost_limited(ZERNA_TEST_PLOTHOST, plugin_file_, folder_.path(), args, bytes);
  }

  // Names of the temporary files left in the test's folder and the working file's.
  std::vector<std::string> temporaries() const {
    std::vector<std::string> left;
    for (const fs::path& folder : {folder_.path(), working_file().parent_path()}) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".tmp" || entry.path().extension() == ".partial") left.push_back(name);
      }
    }
    return left;
  }
};

const std::string kDensityScript = "dialog 101\n  click 1032\n  ok\ndialog 133\n  type 1036 \"-20\"\n  ok\n";
const Block_Values kDensityBlock = {1, 1, -20, 0, 0, 0, 0, 1, 0, 3, 0};

// ---- Dialogs and config set at once ---------------------------------------------------------------

// Two dialogs (one moves Paper Config's density to -20, the other ticks "Apply Color Conversion")
// and two `config set` runs (copies, substitution row 2) on one configuration, each round started
// a little apart in another order, so that each `config set` falls into another step of the
// dialogs: opening, Paper Config, OK. Every change is kept, in the configuration and in the working
// settings file, and every process exits 0.
TEST_F(Races, DialogsAndConfigSetAtOnceKeepEveryChange) {
  const std::string start = read_text(configuration());
  write_text(file("density.actions"), kDensityScript);
  write_text(file("colour.actions"), "dialog 101\n  check 1001 on\n  ok\n");
  const std::string plothost = "'" ZERNA_TEST_PLOTHOST "' --plugin '" + plugin_file_.string() + "'";
  const auto background = [&](const std::string& tag, double delay, const std::string& args) {
    char pause[32];
    std::snprintf(pause, sizeof pause, "sleep %.2f; ", delay);
    return "(" + std::string(pause) + plothost + " " + args + " > " + tag + ".out 2> " + tag + ".err; echo $? > " +
           tag + ".rc) & ";
  };
  int made = 0, kept = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    write_text(file("a.cfg"), start);
    write_text(working_file(), settings_text({}));
    // config set starts 0 to 0.21 s after the dialogs, the two in different steps of them.
    const double copies_at = (round % 8) * 0.03, row_at = ((round * 5 + 3) % 8) * 0.03;
    const std::string run = "cd '" + folder_.path().string() + "' && export TMPDIR='" + folder_.path().string() +
                            "'; " + background("d", 0, "properties --config a.cfg --actions density.actions") +
                            background("c", 0, "properties --config a.cfg --actions colour.actions") +
                            background("s", copies_at, "config set a.cfg --copies 7") +
                            background("r", row_at, "config set a.cfg --set RASTER_ConvertColor2=true") + "wait";
    ASSERT_EQ(std::system(run.c_str()), 0);
    for (const char* tag : {"d", "c", "s", "r"}) {
      EXPECT_EQ(read_text(file(std::string(tag) + ".rc")), "0\n")
          << tag << ": " << read_text(file(std::string(tag) + ".err"));
    }
    const std::string now = read_text(file("a.cfg"));
    const bool changes[] = {
        now.find("custom InkDensity_720 = -20\n") != std::string::npos,
        now.find("custom RASTER_ChangeColor = true\n") != std::string::npos,
        now.find("\ncopies = 7\n") != std::string::npos,
        now.find("custom RASTER_ConvertColor2 = true\n") != std::string::npos,
        written_block(working_text(), 1, 720) == block_line(kDensityBlock),
    };
    for (const bool change : changes) {
      ++made;
      kept += change ? 1 : 0;
    }
    EXPECT_TRUE(std::all_of(std::begin(changes), std::end(changes), [](bool c) { return c; }))
        << now << "\nworking file: " << written_block(working_text(), 1, 720);
  }
  EXPECT_EQ(kept, made);
  std::printf("dialogs and config set at once: %d rounds, %d changes made, %d kept\n", kRounds, made, kept);
}

// ---- Files that are not the user's own ---------------------------------------------------------------

// A lock file or working settings file that is not the user's own regular file (another user's, a
// folder, a FIFO, a link) is neither used nor replaced: the dialog names it, says what it is and to
// remove it, and OK saves what it can (the configuration's items) and says that the definition file
// is left as it is. Once the entry is removed, the next OK saves again.
TEST_F(Races, ALockOrWorkingFileThatIsNotTheUsersOwnIsNeitherUsedNorReplaced) {
  const fs::path lock = working_file().string() + ".lock";
  struct Row {
    const char* name;
    fs::path planted;
    std::function<void()> plant;
    std::string says;
  };
  const std::string others = settings_text({{"paper01/dpi720", {1, 1, 9, 0, 0, 0, 0, 1, 0, 3, 0}}});
  const Row rows[] = {
      {"a lock file of another user's", lock,
       [&] {
         write_text(lock, "");
         ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0) << "giving a file away needs an administrator";
       },
       " of the definition file cannot be used: it belongs to " + other_user_name() + ". Remove it"},
      {"a folder as the lock file", lock, [&] { fs::create_directory(lock); },
       " of the definition file cannot be used: it is a folder. Remove it"},
      {"a FIFO as the lock file", lock, [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
       " of the definition file cannot be used: it is not a file (a FIFO, a device or a socket). Remove it"},
      {"a dangling link as the lock file", lock, [&] { fs::create_symlink(file("nowhere"), lock); },
       " of the definition file cannot be used: it is a link. Remove it"},
      {"a working file of another user's", working_file(),
       [&] {
         write_text(working_file(), others);
         ASSERT_EQ(::chown(working_file().c_str(), 65534, 65534), 0);
       },
       " cannot be used: it belongs to " + other_user_name() + ". Remove it"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    configuration();
    std::error_code ignored;
    fs::remove(lock, ignored);
    write_text(working_file(), others);
    ::chown(working_file().c_str(), ::geteuid(), ::getegid());
    row.plant();
    const std::string working_before = working_text();
    struct stat planted_before {};
    ASSERT_EQ(::lstat(row.planted.c_str(), &planted_before), 0);

    const plothost::Properties_Result result = properties(kDensityScript);
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(result.problems.size(), 1u);
    const std::string& said = result.problems[0];
    EXPECT_NE(said.find(zwin::utf8(zwin::windows_path(row.planted.string())) + row.says), std::string::npos) << said;
    EXPECT_NE(said.find(", then try again. The definition file is left as it is: the paper settings were not saved "
                        "to it; they and the other settings were handed to the plotter configuration only"),
              std::string::npos)
        << said;
    EXPECT_NE(read_text(file("a.cfg")).find("custom InkDensity_720 = -20\n"), std::string::npos)
        << "what can be saved is saved";
    EXPECT_EQ(working_text(), working_before) << "the definition file byte for byte";
    struct stat planted_after {};
    ASSERT_EQ(::lstat(row.planted.c_str(), &planted_after), 0);
    EXPECT_EQ(planted_after.st_ino, planted_before.st_ino) << "left where it was";
    EXPECT_EQ(planted_after.st_mode, planted_before.st_mode);
    EXPECT_EQ(planted_after.st_uid, planted_before.st_uid);
    EXPECT_TRUE(temporaries().empty());

    // Removed as the message says: the next OK saves the paper settings.
    fs::remove(row.planted);
    if (row.planted == working_file()) write_text(working_file(), others);
    restart_automation();
    EXPECT_FALSE(properties("dialog 101\n  ok\n").failed());
    EXPECT_EQ(written_block(working_text(), 1, 720), block_line(kDensityBlock));
  }
}

// A working settings file of another user's is not read as the user's settings: a paper type chosen
// in the dialog takes the defaults, never that file's values, into the configuration; the dialog
// says at its opening what the file is and what to do.
TEST_F(Races, AWorkingFileOfAnotherUsersIsNotReadAsTheUsersSettings) {
  write_text(working_file(), settings_text({{"paper02/dpi720", {2, 0, 33, 7, 5, 1, 2, 9, 1, 3, 44}}}));
  ASSERT_EQ(::chown(working_file().c_str(), 65534, 65534), 0) << "giving a file away needs an administrator";
  VT_Plotter_Definition& definition = this->definition(make_config(kColour720));
  EXPECT_TRUE(custom_configure(definition, {act::pick(kPaperType, 1), act::click(IDOK)}));
  EXPECT_EQ(item_value(definition, L"PaperKindMode_mk_color"), 1) << "the paper type changed";
  EXPECT_EQ(item_value(definition, L"InkDensity_720"), 0) << "the default, not another user's 33";
  EXPECT_EQ(item_value(definition, L"PathDelayTime_720"), 0) << "the default, not another user's 7";
  EXPECT_EQ(item_value(definition, L"PageDryingTime_720"), 14) << "the default, not another user's 44";
  const std::wstring message = L"The definition file " + zwin::windows_path(working_file().string()) +
                               L" cannot be used: it belongs to " + plothost::widen(other_user_name()) +
                               L". Remove it, then try again.\n";
  EXPECT_EQ(message_texts(),
            (std::vector<std::wstring>{
                message + L"Defaults are shown and the file is left as it is; OK does not save the paper settings "
                          L"into it.",
                message + L"The definition file is left as it is: the paper settings were not saved to it; they and "
                          L"the other settings were handed to the plotter configuration only."}));
}

// The lock file is made for its owner alone, whatever the umask, so that no other user can hold it.
TEST_F(Races, TheLockFileIsMadeForItsOwnerAlone) {
  configuration();
  std::error_code ignored;
  fs::remove(working_file().string() + ".lock", ignored);
  const mode_t umask_before = ::umask(0);
  const plothost::Properties_Result result = properties(kDensityScript);
  ::umask(umask_before);
  EXPECT_FALSE(result.failed());
  struct stat st {};
  ASSERT_EQ(::stat((working_file().string() + ".lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

// A lock that another program holds all along ends the wait (about ten seconds) and is named with
// the program and its process; the definition file is left as it is and the configuration takes
// the change.
TEST_F(Races, AHeldLockEndsInABoundedWaitAndSaysWhoHoldsIt) {
  configuration();
  write_text(working_file(), settings_text({}));
  const std::string lock = working_file().string() + ".lock";
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // Held as a dialog holds it: open for reading, sharing nothing.
    HANDLE held = CreateFileW(zwin::windows_path(lock).c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    char byte = held != INVALID_HANDLE_VALUE ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(done[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  std::string program;
  std::ifstream("/proc/" + std::to_string(holder) + "/comm") >> program;

  write_text(file("d.actions"), kDensityScript);
  const Command_Run run = plothost({"properties", "--config", "a.cfg", "--actions", "d.actions"});
  (void)!::write(done[1], &byte, 1);
  ::waitpid(holder, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);

  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(
      run.err.find("plothost: the dialog reported at OK what it could not save: The definition file " +
                   zwin::utf8(zwin::windows_path(working_file().string())) + " is being saved by another program (" +
                   program + ", process " + std::to_string(holder) + "). The definition file is left as it is"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(working_text(), settings_text({}));
  EXPECT_NE(read_text(file("a.cfg")).find("custom InkDensity_720 = -20\n"), std::string::npos);
}

// ---- Where each change is after a save that did not all go through -------------------------------------

// Under a file size limit that the working settings file (8,771 bytes) or the configuration (made
// larger by a comment) or both cannot be written within: every line says where each change now is
// (the definition file, the configuration, neither), none contradicts another, the files that were
// not written are byte for byte what they were, and no temporary file is left.
TEST_F(Races, EveryMessageAboutASaveSaysWhereEachChangeIs) {
  const std::string working = zwin::utf8(zwin::windows_path(working_file().string()));
  const std::string plug_in_not_saved = "[message box] Custom Properties Error: The definition file " + working +
                                        " could not be saved: the disk is full or a file size limit was reached.\n";
  const std::string kept =
      "The definition file is left as it is: the paper settings were not saved to it; they and "
      "the other settings were handed to the plotter configuration only.";
  const std::string none_made =
      "No definition file was made: the paper settings were not saved; they and the other "
      "settings were handed to the plotter configuration only.";
  struct Row {
    const char* name;
    std::size_t padding;  // bytes of comment in the configuration
    bool working_exists;
    int limit_kib;
    bool config_written, working_written;
    std::vector<std::string> err;  // standard error, in order
  };
  const Row rows[] = {
      {"neither can be written",
       20000,
       true,
       4,
       false,
       false,
       {plug_in_not_saved + kept + "\n",
        "plothost: cannot write a.cfg: File too large; a.cfg is left as it was, without the dialog's changes: they "
        "are in neither it nor the definition file\n"}},
      {"the working file only",
       20000,
       true,
       12,
       false,
       true,
       {"plothost: cannot write a.cfg: File too large; a.cfg is left as it was, without the dialog's changes; its "
        "paper settings are in the definition file " +
        plothost::quoted_path(working_file()) + " only\n"}},
      {"the configuration only",
       0,
       true,
       4,
       true,
       false,
       {plug_in_not_saved + kept + "\n",
        "plothost: the dialog reported at OK what it could not save: The definition file " + working +
            " could not be saved: the disk is full or a file size limit "
            "was reached. " +
            kept.substr(0, kept.size() - 1) + "; the changed custom items were written to a.cfg\n"}},
      {"the configuration only, and there was no working file",
       0,
       false,
       4,
       true,
       false,
       {plug_in_not_saved + none_made + "\n",
        "plothost: the dialog reported at OK what it could not save: The definition file " + working +
            " could not be saved: the disk is full or a file size limit was reached. " +
            none_made.substr(0, none_made.size() - 1) + "; the changed custom items were written to a.cfg\n"}},
  };
  write_text(file("d.actions"), kDensityScript);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string config_before = read_text(configuration(row.padding));
    std::error_code ignored;
    fs::remove(working_file(), ignored);
    if (row.working_exists) write_text(working_file(), settings_text({}));
    const Command_Run run =
        plothost_limited({"properties", "--config", "a.cfg", "--actions", "d.actions"}, row.limit_kib * 1024);
    EXPECT_EQ(run.status, 1);
    std::size_t at = 0;
    for (const std::string& part : row.err) {
      const std::size_t found = run.err.find(part, at);
      EXPECT_NE(found, std::string::npos) << "'" << part << "' in:\n" << run.err;
      if (found != std::string::npos) at = found + part.size();
    }
    EXPECT_EQ(run.err.find("written to a.cfg") != std::string::npos, row.config_written) << run.err;
    const std::string config_now = read_text(file("a.cfg"));
    if (row.config_written) {
      EXPECT_NE(config_now.find("custom InkDensity_720 = -20\n"), std::string::npos);
    } else {
      EXPECT_EQ(config_now, config_before);
    }
    if (row.working_written) {
      EXPECT_EQ(written_block(working_text(), 1, 720), block_line(kDensityBlock));
    } else {
      EXPECT_EQ(working_text(), row.working_exists ? settings_text({}) : "");
    }
    EXPECT_TRUE(temporaries().empty());
  }
}

}  // namespace
}  // namespace dialog_test
