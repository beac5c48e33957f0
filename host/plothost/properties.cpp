// The properties command. The Custom Properties dialog is played over a host window with the
// action script's actions (action_script.cpp) and its changed custom items written back under the
// configuration's lock.
#include "host/plothost/properties.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "host/decoder/png_writer.h"
#include "host/plothost/atomic_file.h"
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

// The lock between plothost processes over one configuration file: flock(2) on the file itself,
// taken again when the file was replaced meanwhile (every write renames a new file over it), so
// that its holder reads the file as the last writer left it. It is waited for half a minute at most.
class Config_Lock {
 public:
  explicit Config_Lock(fs::path file) : file_(std::move(file)) {}
  ~Config_Lock() { release(); }
  Config_Lock(const Config_Lock&) = delete;
  Config_Lock& operator=(const Config_Lock&) = delete;

  // False, with the reason in *why, when the lock could not be had.
  bool acquire(std::string* why) {
    if (held()) return true;
    thread_local std::minstd_rand pause(std::random_device{}());
    for (int attempt = 0; attempt < 1200; ++attempt) {
      const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        const std::string reason = not_a_file_reason(file_);
        *why = reason.empty() ? std::strerror(errno) : reason;
        return false;
      }
      struct stat locked {};
      struct stat named {};
      if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
        ::close(fd);
        *why = "not a file";
        return false;
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (::stat(file_.c_str(), &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
          fd_ = fd;
          return true;
        }
        ::close(fd);  // replaced while this process waited: the new file is the one to lock
        continue;
      }
      const int error = errno;
      ::close(fd);
      if (error != EWOULDBLOCK && error != EINTR) {
        *why = std::strerror(error);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10 + pause() % 31));
    }
    *why = "another plothost has held it for half a minute";
    return false;
  }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool held() const { return fd_ >= 0; }

 private:
  fs::path file_;
  int fd_ = -1;
};

// What plothost watches while the dialog runs. The configuration's lock, held while the file was
// read, is let go once the dialog has opened (it has read the plug-in's own files then), and taken
// again when OK is clicked, so that the dialog saves its files and plothost the configuration
// before another run reads them. What the dialog reports with an error message while its OK runs
// is what it could not save.
class Session_Watch : public zwin::Observer {
 public:
  explicit Session_Watch(Config_Lock& lock) : lock_(lock) { zwin::add_observer(this); }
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

}  // namespace

Properties_Result edit_custom_properties(const Plugin& plugin, const fs::path& config_file,
                                         const Properties_Options& options) {
  const Action_Script script = options.actions ? read_action_script(*options.actions) : Action_Script{};
  if (options.pictures) {
    std::error_code error;
    fs::create_directories(*options.pictures, error);
    if (error) throw Host_Error("cannot make the picture folder " + quoted_path(*options.pictures));
  }
  // The file as another run's OK left it, configuration and the plug-in's own files alike: the lock
  // is held until the dialog has read what it starts from.
  require_regular_file(config_file, "configuration");
  Config_Lock lock(config_file);
  std::string why;
  if (!lock.acquire(&why)) throw Host_Error("cannot lock the configuration " + quoted_path(config_file) + ": " + why);
  const Plotter_Config config = read_config(config_file);

  const Plotter plotter(plugin, config);
  const Plotter_Config before = plotter.current_config();

  zwin::reset_automation();
  zwin::set_stop_on_action_error(true);
  for (const Action_Script::Dialog& dialog : script.dialogs) zwin::script_dialog(dialog.template_id, dialog.actions);
  for (int answer : script.message_box_answers) zwin::queue_message_box_answer(answer);
  for (const zwin::FileDialogAnswer& answer : script.file_answers) zwin::queue_file_dialog(answer);
  for (int index : script.colour_choices) zwin::queue_color_choice(index);
  const Script_Watch played(script);

  Properties_Result result;
  std::vector<std::wstring> reports;
  {
    std::optional<Picture_Taker> pictures;
    if (options.pictures) pictures.emplace(*options.pictures);
    const Session_Watch watch(lock);
    const Host_Window host;
    result.ok = Plugin::guard([&] { return plotter.definition().CustomConfigure(host.hwnd()); });
    reports = watch.reports();
    if (!watch.lock_failure().empty()) {
      throw Host_Error("cannot lock the configuration " + quoted_path(config_file) +
                       " to write the dialog's changes: " + watch.lock_failure() + "; it is left as it was");
    }
    if (pictures) {
      result.pictures = pictures->pictures();
      result.picture_errors = pictures->failures();
    }
  }

  // The script as it was played.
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
  for (const std::wstring& report : reports) {
    std::wstring line = report;
    std::replace(line.begin(), line.end(), L'\n', L' ');
    while (!line.empty() && (line.back() == L'.' || line.back() == L' ')) line.pop_back();
    result.problems.push_back("the dialog reported at OK what it could not save: " + one_line(narrow(line)));
  }
  zwin::reset_automation();

  // A failed action cancelled the dialogs; nothing of theirs is written.
  if (!result.ok || !result.script_errors.empty()) {
    result.ok = false;
    return result;
  }
  if (!lock.acquire(&why)) {
    throw Host_Error("cannot lock the configuration " + quoted_path(config_file) +
                     " to write the dialog's changes: " + why + "; it is left as it was");
  }
  // The changes go onto the file as it is now: another run may have written it since.
  const std::string now = read_config_text(config_file);
  Plotter_Config current = parse_config(now, quoted_path(config_file), fs::absolute(config_file).parent_path());
  const Plotter_Config after = plotter.current_config();
  for (const Custom_Setting& setting : after.custom) {
    const Custom_Setting* old = find_custom_item(before, setting.key);
    if (old && old->value == setting.value) continue;
    set_custom_item(current, setting.key, setting.value);
    result.changed.push_back(setting.key + " = " + setting.value);
  }
  if (!result.changed.empty()) write_config(current, config_file, now);
  return result;
}

}  // namespace plothost
