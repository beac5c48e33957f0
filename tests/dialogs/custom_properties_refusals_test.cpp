// What is refused rather than done half or silently: an export onto anything at its target name
// without asking, a read-only configuration, an output name no file can have, and writes past a
// file size limit, which end plot and properties with their reason as a full disk does.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dialog_test_support.h"
#include "file_size_limit_support.h"
#include "host/plothost/host_error.h"
#include "settings_text_support.h"

namespace dialog_test {
namespace {

class Refusals : public Dialog_Test {
 protected:
  const std::string kWorking = settings_text(std::map<std::string, Block_Values>{});

  void SetUp() override {
    Dialog_Test::SetUp();
    write_text(working_file(), kWorking);
  }

  fs::path file(const std::string& name) const { return folder_.path() / name; }
  static std::wstring win(const fs::path& path) { return zwin::windows_path(path.string()); }

  // A configuration file of the 44-inch model on a small custom sheet, plotting into a.prn.
  fs::path configuration(const std::string& entry = kColour360) {
    plothost::Plotter_Config config = make_config(entry);
    config.media_size = "User-Card";
    config.media_width_mm = 30;
    config.media_height_mm = 24;
    config.output = file("a.prn");
    plothost::write_config(config, file("a.cfg"));
    return file("a.cfg");
  }

  Command_Run plothost(const std::vector<std::string>& args) {
    return run_plothost(ZERNA_TEST_PLOTHOST, plugin_file_, folder_.path(), args);
  }
  // The same under a file size limit of `bytes`.
  Command_Run plothost_limited(const std::vector<std::string>& args, rlim_t bytes) {
    return run_plothost_limited(ZERNA_TEST_PLOTHOST, plugin_file_, folder_.path(), args, bytes);
  }

  bool temporary_left() const {
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
      const fs::path extension = entry.path().extension();
      if (extension == ".tmp" || extension == ".partial") return true;
    }
    return false;
  }
};

// ---- Export replaces nothing without asking ---------------------------------------------------------

// Whatever is at the export's target name is replaced only when it is a file and the user said Yes:
// the save dialog asks when the target is the name chosen there, the export asks itself when another
// name was chosen (only the folder counts). A folder, a FIFO, a link (dangling or to a device) is
// refused with the reason and stays as it was.
TEST_F(Refusals, ExportReplacesNothingWithoutAsking) {
  ASSERT_TRUE(custom_configure(definition(make_config(kColour360)), {act::click(IDOK)}));  // commits the settings
  const std::string name = settings_file_name();
  struct Row {
    const char* name;
    std::function<void(const fs::path& target)> plant;  // what is at the target name; null: nothing
    bool chosen_by_its_name;                            // else "other.px_" in the same folder
    std::vector<int> answers;                           // to the questions asked
    std::wstring question;                              // the question asked, if any
    std::wstring message;                               // the error shown, if any ({target}: the target)
    bool replaced;
  };
  const std::wstring exists = L" already exists.\nDo you want to replace it?";
  const std::wstring refused = L" was not replaced: ";
  const std::wstring remove = L".\nNothing was exported. Remove it or choose another folder.";
  const auto file_with = [](const fs::path& target) { write_text(target, "another export"); };
  const Row rows[] = {
      {"nothing there", nullptr, false, {}, L"", L"", true},
      {"a file, chosen under another name: Yes", file_with, false, {IDYES}, L"{target}" + exists, L"", true},
      {"a file, chosen under another name: No", file_with, false, {IDNO}, L"{target}" + exists, L"", false},
      {"a file, chosen under another name: unanswered", file_with, false, {}, L"{target}" + exists, L"", false},
      {"a file chosen by its name: the save dialog asks, Yes",
       file_with,
       true,
       {IDYES},
       plothost::widen(name) + exists,
       L"",
       true},
      {"a folder",
       [](const fs::path& target) { fs::create_directory(target); },
       false,
       {},
       L"",
       L"{target}" + refused + L"it is a folder" + remove,
       false},
      {"a FIFO",
       [](const fs::path& target) { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); },
       true,
       {},
       L"",
       L"{target}" + refused + L"it is not a file (a FIFO, a device or a socket)" + remove,
       false},
      {"a dangling link",
       [](const fs::path& target) { fs::create_symlink(target.parent_path() / "gone", target); },
       true,
       {},
       L"",
       L"{target}" + refused + L"it is a link" + remove,
       false},
      {"a link to a device",
       [](const fs::path& target) { fs::create_symlink("/dev/null", target); },
       true,
       {},
       L"",
       L"{target}" + refused + L"it is a link" + remove,
       false},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    restart_automation();
    const fs::path folder = file("export" + std::to_string(n++));
    fs::create_directory(folder);
    const fs::path target = folder / name;
    if (row.plant) row.plant(target);
    struct stat before {};
    const bool was_there = ::lstat(target.c_str(), &before) == 0;
    zwin::queue_file_dialog(
        zwin::FileDialogAnswer::choose(win(row.chosen_by_its_name ? target : folder / "other.px_")));
    for (int answer : row.answers) zwin::queue_message_box_answer(answer);
    EXPECT_TRUE(custom_configure(definition(make_config(kColour360)), {act::click(kExport), act::click(IDOK)}));

    const auto with_target = [&](std::wstring text) {
      const std::size_t at = text.find(L"{target}");
      return at == std::wstring::npos ? text : text.replace(at, 8, win(target));
    };
    std::vector<std::wstring> expected;
    if (!row.question.empty()) expected.push_back(with_target(row.question));
    if (!row.message.empty()) expected.push_back(with_target(row.message));
    EXPECT_EQ(message_texts(), expected);
    if (row.replaced) {
      EXPECT_EQ(read_text(target), kWorking);
    } else {
      struct stat after {};
      ASSERT_EQ(::lstat(target.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino) << "left where it was";
      EXPECT_EQ(after.st_mode, before.st_mode);
      if (S_ISREG(after.st_mode)) {
        EXPECT_EQ(read_text(target), "another export");
      }
    }
    EXPECT_TRUE(was_there || row.replaced);
    EXPECT_FALSE(fs::exists(folder / "other.px_")) << "the name chosen is not used";
    EXPECT_FALSE(temporary_left());
  }
  EXPECT_EQ(working_text(), kWorking);

  // Nor is a working file that is no longer the user's own copied as the user's.
  restart_automation();
  ASSERT_EQ(::chown(working_file().c_str(), 65534, 65534), 0) << "giving a file away needs an administrator";
  const fs::path target = file("export-theirs") / name;
  fs::create_directory(target.parent_path());
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(win(target)));
  EXPECT_FALSE(custom_configure(definition(make_config(kColour360)), {act::click(kExport), act::click(IDCANCEL)}));
  const passwd* nobody = ::getpwuid(65534);
  const std::vector<std::wstring> messages = message_texts();  // the opening's, then the export's
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], L"The definition file could not be exported to " + win(target) + L".\nThe definition file " +
                             win(working_file()) + L" cannot be used: it belongs to " +
                             (nobody ? L"the user " + plothost::widen(nobody->pw_name) : L"another user") +
                             L". Remove it, then try again.");
  EXPECT_FALSE(fs::exists(target));
  ::chown(working_file().c_str(), ::geteuid(), ::getegid());
}

// ---- A read-only configuration ------------------------------------------------------------------------

// A read-only configuration is refused as the plug-in refuses a read-only working settings file:
// config set, config create --force and properties end with the reason and exit status 1, before
// anything is changed (the dialog does not open, so the working settings file is not touched
// either); the file stays byte for byte, read-only.
TEST_F(Refusals, AReadOnlyConfigurationIsRefusedAndLeftAsItIs) {
  configuration();
  write_text(file("d.actions"), "dialog 101\n  check 1001 on\n  ok\n");
  ASSERT_EQ(::chmod(file("a.cfg").c_str(), 0444), 0);
  const std::string before = read_text(file("a.cfg"));
  const std::vector<std::string> commands[] = {
      {"config", "set", "a.cfg", "--copies", "2"},
      {"config", "create", "a.cfg", "--force"},
      {"properties", "--config", "a.cfg", "--actions", "d.actions"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const Command_Run run = plothost(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "plothost: cannot change the configuration a.cfg: it is read-only; it is left as it is\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_text(file("a.cfg")), before);
    struct stat st {};
    ::stat(file("a.cfg").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(working_text(), kWorking);
  }
  ::chmod(file("a.cfg").c_str(), 0644);
}

// ---- An output name no file can have -------------------------------------------------------------------

// An output whose name is longer than the file system allows is refused by config set with the very
// reason plot gives, and plot gives it before anything is drawn.
TEST_F(Refusals, AnOutputNameTooLongIsRefusedByConfigAndPlotAlike) {
  configuration();
  const std::string config_before = read_text(file("a.cfg"));
  const std::string too_long = std::string(252, 'o') + ".prn";  // 256 bytes, one over the limit
  const std::string longest = std::string(251, 'o') + ".prn";   // 255 bytes: plots
  const std::string reason = ": the name is too long\n";

  Command_Run run = plothost({"config", "set", "a.cfg", "--output", too_long});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plothost: cannot write the output ..." + std::string(56, 'o') + ".prn" + reason);
  EXPECT_EQ(read_text(file("a.cfg")), config_before);

  write_text(file("d.drawing"), "zerna-drawing 1\nunits px\npage\ndot 3 3 0xFF0000\n");
  plothost::Plotter_Config config = plothost::read_config(file("a.cfg"));
  config.output = file(too_long);
  plothost::write_config(config, file("a.cfg"));
  run = plothost({"plot", "--config", "a.cfg", "d.drawing"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plothost: cannot write the output ..." + std::string(56, 'o') + ".prn" + reason)
      << "the same line, before the plot begins";

  run = plothost({"config", "set", "a.cfg", "--output", longest});
  EXPECT_EQ(run.status, 0) << run.err;
  run = plothost({"plot", "--config", "a.cfg", "d.drawing"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(file(longest)));
}

// ---- A file size limit ends plot and properties as a full disk does --------------------------------------

// Past a file size limit (100 KiB here) plot and properties end with the reason in one line and exit
// status 1, not killed by the limit's signal; the previous file is kept and no temporary is left.
TEST_F(Refusals, AFileSizeLimitEndsPlotAndPropertiesAsAFullDiskDoes) {
  plothost::Plotter_Config a4 = make_config(kColour720);
  a4.output = file("a.prn");
  plothost::write_config(a4, file("a.cfg"));  // the sample sheet on A4 makes over a megabyte of printer data
  ASSERT_EQ(plothost({"sample", "--config", "a.cfg", "s.drawing"}).status, 0);
  write_text(file("a.prn"), "previous plot");
  Command_Run run = plothost_limited({"plot", "--config", "a.cfg", "s.drawing"}, 100 * 1024);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
  EXPECT_EQ(last, "plothost: the printer data did not reach " + file("a.prn").string() +
                      " whole: the file size limit is reached; " + file("a.prn").string() + " is left as it was\n");
  EXPECT_TRUE(read_text(file("a.prn")) == "previous plot") << "the previous output is kept";
  EXPECT_FALSE(temporary_left());

  // A configuration grown past the limit by a comment: properties cannot write it.
  write_text(file("a.cfg"), "# " + std::string(150 * 1024, 'c') + "\n" + read_text(file("a.cfg")));
  const std::string config_before = read_text(file("a.cfg"));
  write_text(file("d.actions"), "dialog 101\n  check 1001 on\n  ok\n");
  run = plothost_limited({"properties", "--config", "a.cfg", "--actions", "d.actions"}, 100 * 1024);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "plothost: cannot write a.cfg: File too large; a.cfg is left as it was, without the dialog's "
            "changes; its paper settings are in the definition file " +
                plothost::quoted_path(working_file()) + " only\n");
  EXPECT_EQ(read_text(file("a.cfg")), config_before);
  EXPECT_FALSE(temporary_left());
}

}  // namespace
}  // namespace dialog_test
