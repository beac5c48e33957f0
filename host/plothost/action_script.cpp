// The action script of the properties command: read line by line, each line's first word looked up
// in the table of statements (kStatements below), an answer (message box, file dialog, colour
// picker) or an action of the current dialog section (docs/plothost.md); and watched while it is
// played, to say in the docs' words why an action could not be done and what a number field kept.
#include "host/plothost/action_script.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/plothost/host_error.h"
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
  script.dialogs.push_back({line.number(0), {}, {}, 0, {}});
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
  bool closes = false;  // an action that ends its dialog: nothing may follow it in the section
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
    {"escape", nullptr, read_escape, true},
    {"ok", nullptr, read_ok, true},
    {"cancel", nullptr, read_cancel, true},
};

const Statement* find_statement(std::string_view keyword) {
  for (const Statement& statement : kStatements) {
    if (statement.keyword == keyword) return &statement;
  }
  return nullptr;
}

// What a control is, in the words of docs/plothost.md's table of controls.
std::string control_kind(HWND control) {
  const zwin::WindowState state = zwin::window_state(control);
  const std::wstring& name = state.class_name;
  const auto is = [&](std::wstring_view other) {
    return std::equal(name.begin(), name.end(), other.begin(), other.end(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
  };
  if (is(L"Button")) {
    switch (state.style & BS_TYPEMASK) {
      case BS_GROUPBOX: return "group";
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: return "check box";
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return "option button";
      default: return "button";
    }
  }
  if (is(L"ComboBox")) return state.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE) ? "colour list" : "list";
  if (is(L"Edit")) return "number field";
  if (is(L"msctls_trackbar32")) return "slider";
  if (is(L"msctls_progress32")) return "progress bar";
  if (is(L"Static")) return "label";
  return "control of the class " + narrow(name);
}

// The statements that act on a kind of control, for a message that says which one to use.
std::string statements_for(const std::string& kind) {
  if (kind == "check box" || kind == "option button") return "'check' or 'click'";
  if (kind == "button") return "'click'";
  if (kind == "list" || kind == "colour list") return "'pick', 'arrow' or 'cancel-list'";
  if (kind == "number field") return "'type', 'append' or 'paste'";
  if (kind == "slider") return "'drag'";
  return "";
}

// Whether a statement's action can act on a kind of control, and the kind it wants.
bool fits(const zwin::UserAction& action, const std::string& kind, std::string* wanted) {
  using Kind = zwin::UserAction::Kind;
  switch (action.kind) {
    case Kind::click:
      return *wanted = "button or check box", kind == "button" || kind == "check box" || kind == "option button";
    case Kind::set_check: return *wanted = "check box", kind == "check box" || kind == "option button";
    case Kind::pick:
    case Kind::cancel_list:
    case Kind::arrow_select: return *wanted = "list", kind == "list" || kind == "colour list";
    case Kind::type:
    case Kind::append:
    case Kind::paste: return *wanted = "number field", kind == "number field";
    case Kind::drag: return *wanted = "slider", kind == "slider";
    default: return true;
  }
}

// "\"Plain Paper\", \"Coated Paper\", ..." : a list's entries as a message quotes them.
std::string entries_text(const std::vector<std::wstring>& items) {
  std::string text;
  for (const std::wstring& item : items) {
    if (!text.empty()) text += ", ";
    text += "\"" + one_line(excerpt(narrow(item))) + "\"";
  }
  return text;
}

// Why the action could not be done, in the words of docs/plothost.md and with what to do, when the
// dialog shows it; empty to keep the window system's own reason.
std::string plain_reason(HWND dialog, const zwin::UserAction& action) {
  const HWND control = GetDlgItem(dialog, action.control);
  if (!control || action.control == 0) return "";
  const std::string kind = control_kind(control);
  const std::string id = std::to_string(action.control);
  std::string wanted;
  if (!fits(action, kind, &wanted)) {
    const std::string use = statements_for(kind);
    const char* article = std::string_view("aeiou").find(wanted[0]) == std::string_view::npos ? "a " : "an ";
    return "control " + id + " is a " + kind + ", not " + article + wanted + ": " +
           (use.empty() ? "a script cannot act on it" : "a " + kind + " takes " + use) +
           " (docs/plothost.md lists the controls of dialogs 101 and 133)";
  }
  const bool entry = action.kind == zwin::UserAction::Kind::pick || action.kind == zwin::UserAction::Kind::arrow_select;
  if (!entry || !IsWindowVisible(control) || !IsWindowEnabled(control)) return "";
  const std::vector<std::wstring> items = zwin::window_state(control).items;
  const bool by_text = action.kind == zwin::UserAction::Kind::pick && !action.text.empty();
  const bool found = by_text ? std::find(items.begin(), items.end(), action.text) != items.end()
                             : action.value >= 0 && static_cast<std::size_t>(action.value) < items.size();
  if (found) return "";
  if (items.empty()) return "the list has no entries";
  const std::string asked =
      by_text ? "\"" + one_line(excerpt(narrow(action.text))) + "\"" : std::to_string(action.value);
  return "the list has no entry " + asked + "; its " + std::to_string(items.size()) + " entries are " +
         entries_text(items) + ": name one of them, or its index 0 to " + std::to_string(items.size() - 1);
}

// The text a number field should hold after the keys: what it held (for `append`), each key added,
// a Backspace taking the last character off. Nothing for keys that do more than write (Enter, Tab).
std::optional<std::wstring> typed_text(const zwin::UserAction& action, const std::wstring& before) {
  using Kind = zwin::UserAction::Kind;
  if (action.kind == Kind::paste) return action.text;
  std::wstring text = action.kind == Kind::append ? before : std::wstring();
  for (const wchar_t key : action.text) {
    if (key == L'\b') {
      if (!text.empty()) text.pop_back();
    } else if (key < L' ') {
      return std::nullopt;
    } else {
      text += key;
    }
  }
  return text;
}

bool writes_text(const zwin::UserAction& action) {
  using Kind = zwin::UserAction::Kind;
  return action.kind == Kind::type || action.kind == Kind::append || action.kind == Kind::paste;
}

}  // namespace

// An action under way: the section of the script that its dialog plays and its place there.
struct Script_Watch::Under_Way {
  const Action_Script::Dialog* section = nullptr;
  std::size_t index = 0;
  std::size_t errors_before = 0;  // automation errors when it started
  std::wstring text_before;       // its number field's text when it started
};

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
    Action_Script::Dialog& section = script.dialogs.back();
    if (section.closed_at != 0) {
      const std::string dialog = "dialog " + std::to_string(section.template_id);
      line.fail("'" + excerpt(line.verb()) + "' follows '" + section.closed_by + "' (line " +
                std::to_string(section.closed_at) + "), which ends " + dialog +
                ": the action would never be done; move it before that line, or begin a new '" + dialog +
                "' section for the next such dialog");
    }
    if (statement->closes) {
      section.closed_at = number;
      section.closed_by = line.verb();
    }
    section.actions.push_back(std::move(action));
    section.shown.push_back(line.shown() + " (line " + std::to_string(number) + ")");
  }
  return script;
}

Action_Script read_action_script(const fs::path& file) {
  constexpr std::size_t kLimit = std::size_t{64} << 20;
  const std::string text = read_regular_file(file, "action script", kLimit);
  if (text.size() > kLimit) throw Host_Error(quoted_path(file) + ": larger than 64 MiB, not an action script");
  return parse_action_script(text, quoted_path(file), fs::absolute(file).parent_path());
}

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

Script_Watch::Script_Watch(const Action_Script& script) : script_(script) { zwin::add_observer(this); }

Script_Watch::~Script_Watch() { zwin::remove_observer(this); }

void Script_Watch::action_started(HWND dialog, int template_id, const zwin::UserAction& action) {
  Under_Way now;
  now.errors_before = zwin::automation_errors().size();
  // The dialog's record in the log says how many dialogs of its template took a section before it.
  const std::vector<zwin::DialogRecord>& log = zwin::dialog_log();
  std::size_t record = log.size();
  while (record > 0 && log[record - 1].hwnd != dialog) --record;
  if (record > 0) {
    std::size_t earlier = 0;
    for (std::size_t i = 0; i + 1 < record; ++i) earlier += log[i].template_id == template_id && log[i].scripted;
    for (const Action_Script::Dialog& section : script_.dialogs) {
      if (section.template_id != template_id) continue;
      if (earlier == 0) {
        now.section = &section;
        break;
      }
      --earlier;
    }
    now.index = played_[record - 1]++;
  }
  if (writes_text(action)) now.text_before = zwin::control_state(dialog, action.control).text;
  under_way_.push_back(std::move(now));
}

void Script_Watch::action_done(HWND dialog, int template_id, const zwin::UserAction& action) {
  if (under_way_.empty()) return;
  const Under_Way now = std::move(under_way_.back());
  under_way_.pop_back();
  const bool known = now.section && now.index < now.section->shown.size();
  const std::string where = "dialog " + std::to_string(template_id) + ": " +
                            (known ? now.section->shown[now.index] : narrow(action.describe()));
  const std::vector<std::wstring>& errors = zwin::automation_errors();
  if (errors.size() > now.errors_before) {
    const std::string reason = plain_reason(dialog, action);
    // An action of a dialog this one opened may have failed first, and said why itself.
    if (!reason.empty() && known) errors_.emplace(now.errors_before, one_line(where + ": " + reason));
    return;
  }
  if (!writes_text(action)) return;
  const zwin::WindowState field = zwin::control_state(dialog, action.control);
  const std::optional<std::wstring> typed = typed_text(action, now.text_before);
  if (!field.hwnd || !typed || field.text == *typed) return;
  warnings_.push_back(one_line(where + ": the number field holds \"" + excerpt(narrow(field.text)) + "\", not \"" +
                               excerpt(narrow(*typed)) +
                               "\": it drops what it does not take and holds the value to its range; write a whole "
                               "number in the range docs/plothost.md gives for it"));
}

std::vector<std::string> Script_Watch::errors() const {
  std::vector<std::string> lines;
  const std::vector<std::wstring>& errors = zwin::automation_errors();
  for (std::size_t i = 0; i < errors.size(); ++i) {
    const auto plain = errors_.find(i);
    lines.push_back(plain != errors_.end() ? plain->second : shown_error(errors[i], script_));
  }
  return lines;
}

}  // namespace plothost
