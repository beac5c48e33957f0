#include "host/plothost/properties.h"

#include <windows.h>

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

int message_box_button(const Script_Line& line) {
  static const std::map<std::string, int> buttons = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                     {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                     {"no", IDNO}};
  line.expect(1);
  const auto found = buttons.find(line.arg(0).text);
  if (found == buttons.end()) line.fail("message-box takes ok, cancel, yes, no, abort, retry or ignore");
  return found->second;
}

// The action of a line inside a dialog section; nothing for a line that is not one.
std::optional<zwin::UserAction> dialog_action(const Script_Line& line) {
  const std::string& verb = line.verb();
  if (verb == "click") return line.expect(1), act::click(line.number(0));
  if (verb == "check") {
    line.expect(2);
    const std::string& state = line.arg(1).text;
    if (state != "on" && state != "off") line.fail("check takes on or off");
    return act::set_check(line.number(0), state == "on");
  }
  if (verb == "pick") {
    line.expect(2);
    if (line.arg(1).quoted) return act::pick(line.number(0), widen(line.arg(1).text));
    return act::pick(line.number(0), line.number(1));
  }
  if (verb == "cancel-list") return line.expect(1), act::cancel_list(line.number(0));
  if (verb == "arrow") return line.expect(2), act::arrow_select(line.number(0), line.number(1));
  if (verb == "type" || verb == "append" || verb == "paste") {
    line.expect(2);
    const std::wstring keys = widen(line.arg(1).text);
    if (verb == "paste") return act::paste(line.number(0), keys);
    return verb == "type" ? act::type(line.number(0), keys) : act::append(line.number(0), keys);
  }
  if (verb == "drag") {
    if (line.count() < 2) line.fail("drag takes a slider and at least one position");
    std::vector<int> path;
    for (std::size_t i = 1; i < line.count(); ++i) path.push_back(line.number(i));
    return act::drag(line.number(0), std::move(path));
  }
  if (verb == "f1") return line.expect(0), act::f1();
  if (verb == "enter") return line.expect(0), act::enter();
  if (verb == "escape") return line.expect(0), act::escape();
  if (verb == "ok") return line.expect(0), act::click(IDOK);
  if (verb == "cancel") return line.expect(0), act::click(IDCANCEL);
  return std::nullopt;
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
    const std::string& verb = line.verb();
    if (verb == "dialog") {
      line.expect(1);
      script.dialogs.push_back({line.number(0), {}});
    } else if (verb == "message-box") {
      script.message_box_answers.push_back(message_box_button(line));
    } else if (verb == "file-dialog") {
      line.expect(1);
      const Token& answer = line.arg(0);
      if (!answer.quoted && answer.text == "cancel") {
        script.file_answers.push_back(zwin::FileDialogAnswer::cancelled());
      } else {
        script.file_answers.push_back(zwin::FileDialogAnswer::choose(windows_path(fs::absolute(base / answer.text))));
      }
    } else if (verb == "colour" || verb == "color") {
      line.expect(1);
      const int index = line.number(0);
      if (index < 0 || index > 255) line.fail("a colour index is 0 to 255");
      script.colour_choices.push_back(index);
    } else if (auto action = dialog_action(line)) {
      if (script.dialogs.empty()) line.fail("'" + verb + "' comes before any 'dialog' line");
      script.dialogs.back().actions.push_back(std::move(*action));
    } else {
      line.fail("unknown statement '" + excerpt(verb) + "'");
    }
  }
  return script;
}

Action_Script read_action_script(const fs::path& file) {
  require_regular_file(file, "action script");
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // An empty script inserts nothing, which the stream counts as a failure; only a read fault is one.
  if (!in || (!(text << in.rdbuf()) && in.bad())) {
    const int error = errno;
    throw Host_Error("cannot read the action script " + quoted_path(file) + ": " +
                     (error != 0 ? std::strerror(error) : "the file could not be read"));
  }
  return parse_action_script(text.str(), quoted_path(file), fs::absolute(file).parent_path());
}

Properties_Result edit_custom_properties(const Plugin& plugin, const fs::path& config_file,
                                         const Properties_Options& options) {
  // The text too, so that the user's own lines stay as they are when the changes are written.
  const std::string previous = read_config_text(config_file);
  Plotter_Config config = parse_config(previous, quoted_path(config_file), fs::absolute(config_file).parent_path());
  const Action_Script script = options.actions ? read_action_script(*options.actions) : Action_Script{};
  if (options.pictures) {
    std::error_code error;
    fs::create_directories(*options.pictures, error);
    if (error) throw Host_Error("cannot make the picture folder " + quoted_path(*options.pictures));
  }

  const Plotter plotter(plugin, config);
  const Plotter_Config before = plotter.current_config();

  zwin::reset_automation();
  for (const Action_Script::Dialog& dialog : script.dialogs) zwin::script_dialog(dialog.template_id, dialog.actions);
  for (int answer : script.message_box_answers) zwin::queue_message_box_answer(answer);
  for (const zwin::FileDialogAnswer& answer : script.file_answers) zwin::queue_file_dialog(answer);
  for (int index : script.colour_choices) zwin::queue_color_choice(index);

  Properties_Result result;
  {
    std::optional<Picture_Taker> pictures;
    if (options.pictures) pictures.emplace(*options.pictures);
    const Host_Window host;
    result.ok = Plugin::guard([&] { return plotter.definition().CustomConfigure(host.hwnd()); });
    if (pictures) {
      result.pictures = pictures->pictures();
      result.script_errors = pictures->failures();
    }
  }

  for (const std::wstring& error : zwin::automation_errors()) result.script_errors.push_back(one_line(narrow(error)));
  std::map<int, std::size_t> used;
  for (const zwin::DialogRecord& record : zwin::dialog_log()) {
    if (record.scripted) ++used[record.template_id];
  }
  for (const Action_Script::Dialog& dialog : script.dialogs) {
    if (used[dialog.template_id] > 0) {
      --used[dialog.template_id];
    } else {
      result.script_errors.push_back("the actions for dialog " + std::to_string(dialog.template_id) +
                                     " were not used: no such dialog opened");
    }
  }
  zwin::reset_automation();

  if (!result.ok) return result;
  const Plotter_Config after = plotter.current_config();
  for (const Custom_Setting& setting : after.custom) {
    const Custom_Setting* old = find_custom_item(before, setting.key);
    if (old && old->value == setting.value) continue;
    set_custom_item(config, setting.key, setting.value);
    result.changed.push_back(setting.key + " = " + setting.value);
  }
  if (!result.changed.empty()) write_config(config, config_file, previous);
  return result;
}

}  // namespace plothost
