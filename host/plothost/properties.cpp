// The properties command. The Custom Properties dialog is played over a host window with the
// action script's actions (action_script.cpp) and its changed custom items written back under the
// configuration's lock.
#include "host/plothost/properties.h"

#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <zerna_build_config.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

#include "host/decoder/png_writer.h"
#include "host/plothost/atomic_file.h"
#include "host/plothost/config_lock.h"
#include "host/plothost/host_error.h"
#include "host/plothost/plotter.h"
#include "host/plothost/plotter_config.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;

// The host's main window, over which the dialog opens; destroyed when the command ends.
class Host_Window {
 public:
  Host_Window() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // a second registration in the same process fails harmlessly
    hwnd_ = CreateWindowExW(0, kClassName, L"plothost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                            nullptr, nullptr, nullptr);
    if (!hwnd_) throw Host_Error("the host window cannot be made");
  }
  ~Host_Window() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
  Host_Window(const Host_Window&) = delete;
  Host_Window& operator=(const Host_Window&) = delete;
  HWND hwnd() const { return hwnd_; }

 private:
  static constexpr const wchar_t* kClassName = L"PlothostFrame";
  HWND hwnd_ = nullptr;
};

// Writes a window's picture as a PNG file; answers "" or why it could not.
std::string write_picture(const zwin::Picture& picture, const fs::path& file) {
  std::vector<uint8_t> row(static_cast<std::size_t>(picture.width) * 3);
  int y = 0;
  const auto next_row = [&]() -> const uint8_t* {
    for (int x = 0; x < picture.width; ++x) {
      const COLORREF c = picture.at(x, y);
      row[x * 3u] = GetRValue(c);
      row[x * 3u + 1] = GetGValue(c);
      row[x * 3u + 2] = GetBValue(c);
    }
    ++y;
    return row.data();
  };
  return printer_stream::write_png(file.string(), static_cast<uint32_t>(picture.width),
                                   static_cast<uint32_t>(picture.height), next_row);
}

// Saves a picture of every dialog as it opens and as it is about to close.
class Picture_Taker : public zwin::Observer {
 public:
  explicit Picture_Taker(fs::path folder) : folder_(std::move(folder)) { zwin::add_observer(this); }
  ~Picture_Taker() override { zwin::remove_observer(this); }
  Picture_Taker(const Picture_Taker&) = delete;
  Picture_Taker& operator=(const Picture_Taker&) = delete;

  void dialog_opened(HWND dialog, int template_id, bool) override {
    numbers_[dialog] = ++count_;
    take(dialog, template_id, "opened");
  }
  void dialog_ended(HWND dialog, int template_id, INT_PTR) override { take(dialog, template_id, "closing"); }
  const std::vector<fs::path>& pictures() const { return pictures_; }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  void take(HWND dialog, int template_id, const char* when) {
    char name[64];
    std::snprintf(name, sizeof name, "%02d-dialog%d-%s.png", numbers_[dialog], template_id, when);
    const fs::path path = folder_ / name;
    try {
      const zwin::Picture picture = zwin::render_window(dialog);
      write_file_atomically(path, [&](const fs::path& temporary) { return write_picture(picture, temporary); });
      pictures_.push_back(path);
      // Written all the same, but the user is told why it shows boxes and what would mend it.
      const std::string missing = zwin::missing_font_message(picture);
      if (!missing.empty())
        std::fprintf(stderr, "plothost: warning: %s %s\n", quoted_path(path).c_str(), missing.c_str());
    } catch (const Host_Error& e) {
      failures_.push_back(e.what());
    }
  }

  fs::path folder_;
  int count_ = 0;
  std::map<HWND, int> numbers_;
  std::vector<fs::path> pictures_;
  std::vector<std::string> failures_;
};

constexpr int kCustomPropertiesDialog = 101;

// Whether the dialog's OK rewrote the plug-in's working settings file (docs/settings-file.md): it
// lies beside the plug-in in builds for host interface versions 10 and 11, else in the user's
// temporary folder. plothost only looks at it, to say where the dialog's changes are when the
// configuration could not take them.
class Working_File_Watch {
 public:
  explicit Working_File_Watch(const Plugin& plugin) {
    const char* name = zerna::kHostVersion >= 14 ? "zernaQZ46X86X.px_" : "zerna46X86X.px_";
    if (zerna::kHostVersion <= 11) {
      file_ = fs::absolute(plugin.file()).parent_path() / name;
    } else {
      wchar_t folder[2048];
      const DWORD length = GetTempPathW(2048, folder);
      const std::optional<std::string> unix = length > 0 && length < 2048 ? zwin::unix_path(folder) : std::nullopt;
      if (unix) file_ = fs::path(*unix) / name;
    }
  }
  void before_ok() { before_ = state(); }
  bool rewritten() const {
    const State after = state();
    return after.exists && (!before_.exists || after.inode != before_.inode || after.changed != before_.changed);
  }
  const fs::path& file() const { return file_; }

 private:
  struct State {
    bool exists = false;
    ino_t inode = 0;
    int64_t changed = 0;  // nanoseconds
  };
  State state() const {
    struct stat st {};
    if (file_.empty() || ::stat(file_.c_str(), &st) != 0) return {};
    return {true, st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  fs::path file_;
  State before_;
};

// What plothost watches while the dialog runs. The configuration's lock, held while the file was
// read, is let go once the dialog has opened (it has read the plug-in's own files then), and taken
// again when OK is clicked, so that the dialog saves its files and plothost the configuration
// before another run reads them. What the dialog reports with an error message while its OK runs
// is what it could not save.
class Session_Watch : public zwin::Observer {
 public:
  Session_Watch(Config_Lock& lock, Working_File_Watch& working) : lock_(lock), working_(working) {
    zwin::add_observer(this);
  }
  ~Session_Watch() override { zwin::remove_observer(this); }
  Session_Watch(const Session_Watch&) = delete;
  Session_Watch& operator=(const Session_Watch&) = delete;

  void dialog_opened(HWND, int template_id, bool modal) override {
    if (modal && template_id == kCustomPropertiesDialog) lock_.release();
  }
  void action_started(HWND, int template_id, const zwin::UserAction& action) override {
    if (template_id != kCustomPropertiesDialog) return;
    const bool ok = (action.kind == zwin::UserAction::Kind::click && action.control == IDOK) ||
                    action.kind == zwin::UserAction::Kind::enter;
    if (!ok) return;
    committing_ = true;
    working_.before_ok();
    if (!lock_.held()) lock_.acquire(&lock_failure_);
  }
  void message_box_shown(const zwin::MessageBoxRecord& record) override {
    if (committing_ && (record.type & 0xF0u) == MB_ICONHAND) reports_.push_back(record.text);
  }
  void dialog_ended(HWND, int template_id, INT_PTR) override {
    if (template_id == kCustomPropertiesDialog) committing_ = false;
  }
  const std::vector<std::wstring>& reports() const { return reports_; }
  const std::string& lock_failure() const { return lock_failure_; }

 private:
  Config_Lock& lock_;
  Working_File_Watch& working_;
  bool committing_ = false;
  std::vector<std::wstring> reports_;
  std::string lock_failure_;
};

// Why a file dialog did not take an answer it was given.
std::string refusal_reason(const std::wstring& answer, bool save) {
  const std::optional<std::string> unix = zwin::unix_path(answer);
  if (!unix) return "no such file";
  const fs::path file(*unix);
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::directory) return "a folder, not a file";
  if (!fs::is_directory(file.parent_path(), ec)) return "its folder does not exist";
  if (save) return status.type() == fs::file_type::regular ? "" : not_a_file_reason(file);  // "" : not replaced
  return not_a_file_reason(file);
}

// The steps of edit_custom_properties, in the order it takes them.

// The user's actions, and the folder for the pictures made.
Action_Script prepare(const Properties_Options& options) {
  Action_Script script = options.actions ? read_action_script(*options.actions) : Action_Script{};
  if (options.pictures) {
    std::error_code error;
    fs::create_directories(*options.pictures, error);
    if (error) throw Host_Error("cannot make the picture folder " + quoted_path(*options.pictures));
  }
  return script;
}

// The configuration as another run's OK left it, configuration and the plug-in's own files alike:
// the lock is taken here and held until the dialog has read what it starts from. A configuration
// that cannot be changed is refused before the dialog opens, so that nothing is saved anywhere.
Plotter_Config read_locked(const fs::path& config_file, Config_Lock& lock) {
  require_regular_file(config_file, "configuration");
  std::string why;
  if (!lock.acquire(&why)) throw Host_Error("cannot lock the configuration " + quoted_path(config_file) + ": " + why);
  require_writable_config(config_file);
  return read_config(config_file);
}

void queue_script(const Action_Script& script) {
  zwin::reset_automation();
  zwin::set_stop_on_action_error(true);
  for (const Action_Script::Dialog& dialog : script.dialogs) zwin::script_dialog(dialog.template_id, dialog.actions);
  for (int answer : script.message_box_answers) zwin::queue_message_box_answer(answer);
  for (const zwin::FileDialogAnswer& answer : script.file_answers) zwin::queue_file_dialog(answer);
  for (int index : script.colour_choices) zwin::queue_color_choice(index);
}

// What the dialog did besides its result: what it reported at OK, whether the configuration's lock
// could be taken again there, and whether its OK rewrote the working settings file.
struct Dialog_Run {
  std::vector<std::wstring> reports;
  std::string lock_failure;
  bool working_file_saved = false;
  fs::path working_file;
};

// CustomConfigure over a host window, watched (and pictured) while it runs.
Dialog_Run run_dialog(const Plugin& plugin, const Plotter& plotter, Config_Lock& lock,
                      const Properties_Options& options, Properties_Result& result) {
  Dialog_Run run;
  std::optional<Picture_Taker> pictures;
  if (options.pictures) pictures.emplace(*options.pictures);
  Working_File_Watch working(plugin);
  {
    const Session_Watch watch(lock, working);
    const Host_Window host;
    result.ok = Plugin::guard([&] { return plotter.definition().CustomConfigure(host.hwnd()); });
    run.reports = watch.reports();
    run.lock_failure = watch.lock_failure();
  }
  run.working_file_saved = result.ok && working.rewritten();
  run.working_file = working.file();
  if (pictures) {
    result.pictures = pictures->pictures();
    result.picture_errors = pictures->failures();
  }
  return run;
}

// What the script and the dialog left undone: actions that could not be done (and typed values the
// field changed), dialogs left without ok, sections and answers that were never used, refused
// file-dialog answers, the dialog's reports.
void report_script_use(const Action_Script& script, const Script_Watch& played, const Properties_Options& options,
                       const Dialog_Run& run, Properties_Result& result) {
  result.script_errors = played.errors();
  result.warnings = played.warnings();
  std::map<int, std::size_t> used;
  for (const zwin::DialogRecord& record : zwin::dialog_log()) {
    if (record.scripted) ++used[record.template_id];
    if (options.actions && result.script_errors.empty() && record.modal && record.cancelled_by_system) {
      result.notes.push_back(
          "dialog " + std::to_string(record.template_id) +
          (record.scripted ? ": the script ended without 'ok'" : ": the script has no section for it") +
          ": the dialog was cancelled");
    }
  }
  for (const Action_Script::Dialog& dialog : script.dialogs) {
    if (used[dialog.template_id] > 0) {
      --used[dialog.template_id];
    } else if (result.script_errors.empty()) {
      result.problems.push_back("the actions for dialog " + std::to_string(dialog.template_id) +
                                " were not used: no such dialog opened");
    }
  }
  for (const zwin::FileDialogRecord& record : zwin::file_dialog_log()) {
    for (const std::wstring& answer : record.refused) {
      const std::string reason = refusal_reason(answer, record.save);
      if (reason.empty()) continue;  // an existing file the script chose not to replace
      const std::optional<std::string> unix = zwin::unix_path(answer);
      result.problems.push_back("file-dialog " + quoted_path(unix ? fs::path(*unix) : fs::path(narrow(answer))) +
                                " was refused: " + reason);
    }
  }
  const zwin::UnusedAnswers unused = zwin::unused_answers();
  const auto never_asked = [&](std::size_t count, const std::string& what, const std::string& why_not) {
    if (count == 0 || !result.script_errors.empty()) return;
    result.problems.push_back(std::to_string(count) + " " + what + (count == 1 ? " was" : "s were") +
                              " never asked for" + why_not);
  };
  never_asked(unused.message_boxes, "message-box answer", "");
  never_asked(unused.file_dialogs, "file-dialog answer", "");
  never_asked(unused.colours, "colour answer",
              zwin::color_picker_calls().empty()
                  ? " (the colour picker was not shown: no \"Other Colors\" was picked, or it could not be loaded)"
                  : "");
  for (const std::wstring& report : run.reports) {
    std::wstring line = report;
    std::replace(line.begin(), line.end(), L'\n', L' ');
    while (!line.empty() && (line.back() == L'.' || line.back() == L' ')) line.pop_back();
    result.problems.push_back("the dialog reported at OK what it could not save: " + one_line(narrow(line)));
  }
}

// Where the dialog's changes are when the configuration could not take them: its OK has saved the
// plug-in's working settings file, or not.
std::string changes_not_written(const fs::path& config_file, const Dialog_Run& run) {
  return quoted_path(config_file) + " is left as it was, without the dialog's changes" +
         (run.working_file_saved
              ? "; its paper settings are in the definition file " + quoted_path(run.working_file) + " only"
              : ": they are in neither it nor the definition file");
}

// The changed custom items onto the configuration as it is now (another run may have written it
// since the dialog opened), under the lock taken again at OK.
void write_changes(const fs::path& config_file, Config_Lock& lock, const Plotter_Config& before, const Plotter& plotter,
                   const Dialog_Run& run, Properties_Result& result) {
  std::string why = run.lock_failure;
  if (!lock.held() && (!why.empty() || !lock.acquire(&why))) {
    throw Host_Error("cannot lock the configuration " + quoted_path(config_file) +
                     " to write the dialog's changes: " + why + "; " + changes_not_written(config_file, run));
  }
  try {
    require_writable_config(config_file);
    const std::string now = read_config_text(config_file);
    Plotter_Config current = parse_config(now, quoted_path(config_file), fs::absolute(config_file).parent_path());
    std::vector<std::string> changed;
    for (const Custom_Setting& setting : plotter.current_config().custom) {
      const Custom_Setting* old = find_custom_item(before, setting.key);
      if (old && old->value == setting.value) continue;
      set_custom_item(current, setting.key, setting.value);
      changed.push_back(setting.key + " = " + setting.value);
    }
    if (!changed.empty()) write_config(current, config_file, now);
    result.changed = std::move(changed);
  } catch (const Host_Error& e) {
    throw Host_Error(std::string(e.what()) + "; " + changes_not_written(config_file, run));
  }
}

}  // namespace

Properties_Result edit_custom_properties(const Plugin& plugin, const fs::path& config_file,
                                         const Properties_Options& options) {
  const Action_Script script = prepare(options);
  Config_Lock lock(config_file);
  const Plotter_Config config = read_locked(config_file, lock);
  const Plotter plotter(plugin, config);
  const Plotter_Config before = plotter.current_config();
  queue_script(script);
  const Script_Watch played(script);

  Properties_Result result;
  const Dialog_Run run = run_dialog(plugin, plotter, lock, options, result);
  report_script_use(script, played, options, run, result);
  zwin::reset_automation();

  // A failed action cancelled the dialogs; nothing of theirs is written.
  if (!result.ok || !result.script_errors.empty()) {
    result.ok = false;
    return result;
  }
  write_changes(config_file, lock, before, plotter, run, result);
  return result;
}

}  // namespace plothost
