// The properties command. The action script is read line by line, each line's first word
// looked up in the table of statements (kStatements below): an answer (message box, file dialog,
// colour picker) or an action of the current dialog section. The Custom Properties dialog is
// then played over a host window and its changed custom items written back under the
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
namespace act = zwin::act;

// One word or one quoted text of a script line; `quoted` tells them apart.
struct Token {
  std::string text;
  bool quoted = false;
};

class Script_Line {
 public:
  Script_Line(std::string_view line, std::string where) : where_(std::move(where)) {
    std::size_t i = 0;
    while (i < line.size()) {
      if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
        ++i;
      } else if (line[i] == '"') {
        Token token{"", true};
        ++i;
        for (;; ++i) {
          if (i >= line.size()) fail("a quoted text is not closed");
          if (line[i] == '"') break;
          if (line[i] == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            token.text += next == 'b' ? '\b' : next;  // \b is Backspace; \" and \\ stand for themselves
          } else {
            token.text += line[i];
          }
        }
        ++i;
        tokens_.push_back(std::move(token));
      } else {
        const std::size_t end = line.find_first_of(" \t\r\"", i);
        tokens_.push_back({std::string(line.substr(i, end - i)), false});
        i = end == std::string_view::npos ? line.size() : end;
      }
    }
  }
  bool empty() const { return tokens_.empty(); }
  const std::string& verb() const { return tokens_.front().text; }
  // The line as a message shows it: its words, each held short, quoted ones in quotes.
  std::string shown() const {
    std::string text;
    for (const Token& token : tokens_) {
      if (!text.empty()) text += ' ';
      text += token.quoted ? "\"" + one_line(excerpt(token.text)) + "\"" : one_line(excerpt(token.text));
    }
    return text;
  }
  std::size_t count() const { return tokens_.size() - 1; }  // arguments after the verb
  const Token& arg(std::size_t i) const {
    if (i >= count()) fail("'" + excerpt(verb()) + "' needs more arguments");
    return tokens_[i + 1];
  }
  int number(std::size_t i) const {
    const Token& token = arg(i);
    const auto value = token.quoted ? std::nullopt : parse_int32(token.text);
    if (!value) fail("'" + excerpt(token.text) + "' is not a number");
    return *value;
  }
  void expect(std::size_t n) const {
    if (count() != n) fail("'" + excerpt(verb()) + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
  }
  [[noreturn]] void fail(const std::string& reason) const { throw Host_Error(one_line(where_ + ": " + reason)); }

 private:
  std::string where_;
  std::vector<Token> tokens_;
};

// The readers of the statements. A statement of a dialog section becomes an action of its dialog;
// the others are answers, taken in their order whichever dialog asks.

void read_dialog(const Script_Line& line, Action_Script& script, const fs::path&) {
  line.expect(1);
  script.dialogs.push_back({line.number(0), {}, {}});
}

void read_message_box(const Script_Line& line, Action_Script& script, const fs::path&) {
  static const std::map<std::string, int> buttons = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                     {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                     {"no", IDNO}};
  line.expect(1);
  const auto found = buttons.find(line.arg(0).text);
  if (found == buttons.end()) line.fail("message-box takes ok, cancel, yes, no, abort, retry or ignore");
  script.message_box_answers.push_back(found->second);
}

void read_file_dialog(const Script_Line& line, Action_Script& script, const fs::path& base) {
  line.expect(1);
  const Token& answer = line.arg(0);
  if (!answer.quoted && answer.text == "cancel") {
    script.file_answers.push_back(zwin::FileDialogAnswer::cancelled());
  } else {
    script.file_answers.push_back(zwin::FileDialogAnswer::choose(windows_path(fs::absolute(base / answer.text))));
  }
}

void read_colour(const Script_Line& line, Action_Script& script, const fs::path&) {
  line.expect(1);
  const int index = line.number(0);
  if (index < 0 || index > 255) line.fail("a colour index is 0 to 255");
  script.colour_choices.push_back(index);
}

zwin::UserAction read_click(const Script_Line& line) { return line.expect(1), act::click(line.number(0)); }

zwin::UserAction read_check(const Script_Line& line) {
  line.expect(2);
  const std::string& state = line.arg(1).text;
  if (state != "on" && state != "off") line.fail("check takes on or off");
  return act::set_check(line.number(0), state == "on");
}

zwin::UserAction read_pick(const Script_Line& line) {
  line.expect(2);
  if (line.arg(1).quoted) return act::pick(line.number(0), widen(line.arg(1).text));
  return act::pick(line.number(0), line.number(1));
}

zwin::UserAction read_cancel_list(const Script_Line& line) { return line.expect(1), act::cancel_list(line.number(0)); }

zwin::UserAction read_arrow(const Script_Line& line) {
  return line.expect(2), act::arrow_select(line.number(0), line.number(1));
}

// An action on an edit: the edit and the keys or text, made by `make`.
zwin::UserAction read_edit(const Script_Line& line, zwin::UserAction (*make)(int, const std::wstring&)) {
  line.expect(2);
  const std::wstring keys = widen(line.arg(1).text);
  return make(line.number(0), keys);
}

zwin::UserAction read_type(const Script_Line& line) { return read_edit(line, act::type); }
zwin::UserAction read_append(const Script_Line& line) { return read_edit(line, act::append); }
zwin::UserAction read_paste(const Script_Line& line) { return read_edit(line, act::paste); }

zwin::UserAction read_drag(const Script_Line& line) {
  if (line.count() < 2) line.fail("drag takes a slider and at least one position");
  std::vector<int> path;
  for (std::size_t i = 1; i < line.count(); ++i) path.push_back(line.number(i));
  return act::drag(line.number(0), std::move(path));
}

zwin::UserAction read_f1(const Script_Line& line) { return line.expect(0), act::f1(); }
zwin::UserAction read_enter(const Script_Line& line) { return line.expect(0), act::enter(); }
zwin::UserAction read_escape(const Script_Line& line) { return line.expect(0), act::escape(); }
zwin::UserAction read_ok(const Script_Line& line) { return line.expect(0), act::click(IDOK); }
zwin::UserAction read_cancel(const Script_Line& line) { return line.expect(0), act::click(IDCANCEL); }

struct Statement {
  std::string_view keyword;
  // Exactly one is set: the reader of an answer, or of an action of the dialog section it is in.
  void (*answer)(const Script_Line& line, Action_Script& script, const fs::path& base);
  zwin::UserAction (*action)(const Script_Line& line);
};

// Every statement of an action script (docs/plothost.md), as the script spells it.
constexpr Statement kStatements[] = {
    {"dialog", read_dialog, nullptr},
    {"message-box", read_message_box, nullptr},
    {"file-dialog", read_file_dialog, nullptr},
    {"colour", read_colour, nullptr},
    {"color", read_colour, nullptr},
    {"click", nullptr, read_click},
    {"check", nullptr, read_check},
    {"pick", nullptr, read_pick},
    {"cancel-list", nullptr, read_cancel_list},
    {"arrow", nullptr, read_arrow},
    {"type", nullptr, read_type},
    {"append", nullptr, read_append},
    {"paste", nullptr, read_paste},
    {"drag", nullptr, read_drag},
    {"f1", nullptr, read_f1},
    {"enter", nullptr, read_enter},
    {"escape", nullptr, read_escape},
    {"ok", nullptr, read_ok},
    {"cancel", nullptr, read_cancel},
};

const Statement* find_statement(std::string_view keyword) {
  for (const Statement& statement : kStatements) {
    if (statement.keyword == keyword) return &statement;
  }
  return nullptr;
}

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

// An automation error ("dialog 101: <action>: <reason>") with the action as the script wrote it.
std::string shown_error(const std::wstring& error, const Action_Script& script) {
  for (const Action_Script::Dialog& dialog : script.dialogs) {
    const std::wstring where = L"dialog " + std::to_wstring(dialog.template_id) + L": ";
    for (std::size_t i = 0; i < dialog.actions.size() && i < dialog.shown.size(); ++i) {
      const std::wstring prefix = where + dialog.actions[i].describe() + L": ";
      if (error.compare(0, prefix.size(), prefix) == 0) {
        return narrow(where) + dialog.shown[i] + ": " + one_line(excerpt(narrow(error.substr(prefix.size()))));
      }
    }
  }
  return one_line(excerpt(narrow(error)));
}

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

Action_Script parse_action_script(std::string_view text, const std::string& name, const fs::path& base) {
  Action_Script script;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    const std::size_t first = raw.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || raw[first] == '#') continue;
    const Script_Line line(raw, name + ":" + std::to_string(number));
    const Statement* statement = find_statement(line.verb());
    if (!statement) line.fail("unknown statement '" + excerpt(line.verb()) + "'");
    if (statement->answer) {
      statement->answer(line, script, base);
      continue;
    }
    zwin::UserAction action = statement->action(line);
    if (script.dialogs.empty()) line.fail("'" + excerpt(line.verb()) + "' comes before any 'dialog' line");
    script.dialogs.back().actions.push_back(std::move(action));
    script.dialogs.back().shown.push_back(line.shown() + " (line " + std::to_string(number) + ")");
  }
  return script;
}

Action_Script read_action_script(const fs::path& file) {
  constexpr std::size_t kLimit = std::size_t{64} << 20;
  const std::string text = read_regular_file(file, "action script", kLimit);
  if (text.size() > kLimit) throw Host_Error(quoted_path(file) + ": larger than 64 MiB, not an action script");
  return parse_action_script(text, quoted_path(file), fs::absolute(file).parent_path());
}

namespace {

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

// What the script and the dialog left undone: actions that could not be done, dialogs left without
// ok, sections and answers that were never used, refused file-dialog answers, the dialog's reports.
void report_script_use(const Action_Script& script, const Properties_Options& options, const Dialog_Run& run,
                       Properties_Result& result) {
  for (const std::wstring& error : zwin::automation_errors()) {
    result.script_errors.push_back(shown_error(error, script));
  }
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

  Properties_Result result;
  const Dialog_Run run = run_dialog(plugin, plotter, lock, options, result);
  report_script_use(script, options, run, result);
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
