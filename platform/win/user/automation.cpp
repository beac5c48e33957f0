// The automation: scripts of user actions per dialog template, carried out as the mouse and
// keyboard would (each action sends what the same user action sends on Windows), the logs of what
// happened, the answers of the colour picker, observers, and reading window state.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <map>
#include <sstream>

#include "window_internal.h"

namespace zwin {
namespace {

struct AutomationState {
  std::map<int, std::deque<std::vector<UserAction>>> scripts;
  std::vector<DialogRecord> dialogs;
  std::vector<std::wstring> errors;
  std::deque<int> colors;
  int picker_inits = 0;
  std::vector<ColorPickerCall> picker_calls;
  std::vector<Observer*> observers;
  bool stop_on_error = false;
  bool stopped = false;  // an action failed while stop_on_error was on: nothing more is done
};

AutomationState& am() {
  static AutomationState s;
  return s;
}

std::wstring class_of(HWND hwnd) {
  wchar_t buf[64];
  return GetClassNameW(hwnd, buf, 64) ? std::wstring(buf) : std::wstring();
}

bool class_is(HWND hwnd, const wchar_t* name) {
  const std::wstring c = class_of(hwnd);
  if (c.size() != std::wcslen(name)) return false;
  for (size_t i = 0; i < c.size(); ++i)
    if (std::towlower(c[i]) != std::towlower(name[i])) return false;
  return true;
}

}  // namespace

std::wstring UserAction::describe() const {
  std::wostringstream o;
  switch (kind) {
    case Kind::click: o << L"click " << control; break;
    case Kind::click_at: o << L"click " << control << L" at " << point.x << L"," << point.y; break;
    case Kind::set_check: o << L"set check " << control << L" to " << value; break;
    case Kind::pick:
      o << L"pick " << control << L" ";
      if (text.empty())
        o << L"#" << value;
      else
        o << L"\"" << text << L"\"";
      break;
    case Kind::cancel_list: o << L"open and cancel the list of " << control; break;
    case Kind::arrow_select: o << L"arrow keys in " << control << L" to #" << value; break;
    case Kind::type: o << L"type \"" << text << L"\" into " << control; break;
    case Kind::append: o << L"append \"" << text << L"\" to " << control; break;
    case Kind::paste: o << L"paste \"" << text << L"\" into " << control; break;
    case Kind::drag:
      o << L"drag " << control << L" to";
      for (int p : path) o << L" " << p;
      break;
    case Kind::f1: o << L"F1"; break;
    case Kind::enter: o << L"Enter"; break;
    case Kind::escape: o << L"Escape"; break;
    case Kind::run: o << L"run code"; break;
  }
  return o.str();
}

namespace act {
UserAction click(int control) { return {UserAction::Kind::click, control, 0, {}, {}, {}}; }
UserAction click_at(int control, POINT point) {
  return {UserAction::Kind::click_at, control, 0, {}, {}, {}, point};
}
UserAction set_check(int control, bool checked) {
  return {UserAction::Kind::set_check, control, checked ? 1 : 0, {}, {}, {}};
}
UserAction pick(int combo, int index) { return {UserAction::Kind::pick, combo, index, {}, {}, {}}; }
UserAction pick(int combo, const std::wstring& entry_text) {
  return {UserAction::Kind::pick, combo, -1, entry_text, {}, {}};
}
UserAction cancel_list(int combo) { return {UserAction::Kind::cancel_list, combo, 0, {}, {}, {}}; }
UserAction arrow_select(int combo, int index) { return {UserAction::Kind::arrow_select, combo, index, {}, {}, {}}; }
UserAction type(int edit, const std::wstring& keys) { return {UserAction::Kind::type, edit, 0, keys, {}, {}}; }
UserAction append(int edit, const std::wstring& keys) { return {UserAction::Kind::append, edit, 0, keys, {}, {}}; }
UserAction paste(int edit, const std::wstring& text) { return {UserAction::Kind::paste, edit, 0, text, {}, {}}; }
UserAction drag(int trackbar, int position) { return {UserAction::Kind::drag, trackbar, 0, {}, {position}, {}}; }
UserAction drag(int trackbar, std::vector<int> positions) {
  return {UserAction::Kind::drag, trackbar, 0, {}, std::move(positions), {}};
}
UserAction f1() { return {UserAction::Kind::f1, 0, 0, {}, {}, {}}; }
UserAction enter() { return {UserAction::Kind::enter, 0, 0, {}, {}, {}}; }
UserAction escape() { return {UserAction::Kind::escape, 0, 0, {}, {}, {}}; }
UserAction run(std::function<void(HWND)> code) { return {UserAction::Kind::run, 0, 0, {}, {}, std::move(code)}; }
}  // namespace act

void script_dialog(int template_id, std::vector<UserAction> actions) {
  am().scripts[template_id].push_back(std::move(actions));
}

void queue_color_choice(int index) { am().colors.push_back(index); }

std::optional<int> take_color_choice() {
  if (am().colors.empty()) return std::nullopt;
  const int v = am().colors.front();
  am().colors.pop_front();
  return v;
}

void record_color_picker_init() { ++am().picker_inits; }
void record_color_picker_call(const ColorPickerCall& call) { am().picker_calls.push_back(call); }
int color_picker_init_count() { return am().picker_inits; }
const std::vector<ColorPickerCall>& color_picker_calls() { return am().picker_calls; }

const std::vector<DialogRecord>& dialog_log() { return am().dialogs; }
const std::vector<std::wstring>& automation_errors() { return am().errors; }

void set_stop_on_action_error(bool stop) { am().stop_on_error = stop; }

UnusedAnswers unused_answers() {
  UnusedAnswers unused;
  unused.message_boxes = detail::queued_message_box_answers();
  unused.file_dialogs = detail::queued_file_dialog_answers();
  unused.colours = am().colors.size();
  return unused;
}

void reset_automation() {
  AutomationState& s = am();
  s.stop_on_error = false;
  s.stopped = false;
  s.scripts.clear();
  s.dialogs.clear();
  s.errors.clear();
  s.colors.clear();
  s.picker_inits = 0;
  s.picker_calls.clear();
  clear_message_box_log();
  clear_message_box_answers();
  detail::reset_file_dialogs();
}

void add_observer(Observer* observer) {
  if (observer && std::find(am().observers.begin(), am().observers.end(), observer) == am().observers.end())
    am().observers.push_back(observer);
}

void remove_observer(Observer* observer) {
  auto& v = am().observers;
  v.erase(std::remove(v.begin(), v.end(), observer), v.end());
}

WindowState window_state(HWND hwnd) {
  WindowState st;
  detail::Window* w = detail::find(hwnd);
  if (!w) return st;
  st.hwnd = hwnd;
  st.class_name = w->cls ? w->cls->name : L"";
  st.id = w->id;
  st.text = w->text;
  st.style = w->style;
  st.ex_style = w->ex_style;
  st.enabled = !(w->style & WS_DISABLED);
  st.visible = IsWindowVisible(hwnd) != FALSE;
  st.focused = GetFocus() == hwnd;
  st.rect = w->rect;
  st.parent = (w->style & WS_CHILD) ? w->parent : w->owner;
  st.children = w->children;
  if (w->dialog) st.template_id = w->dialog->template_id;
  if (class_is(hwnd, L"Button")) detail::describe_button(*w, st);
  if (class_is(hwnd, L"Static")) detail::describe_static(*w, st);
  if (class_is(hwnd, L"Edit")) detail::describe_edit(*w, st);
  if (class_is(hwnd, L"ComboBox")) {
    detail::describe_combobox(*w, st);
    if ((w->style & 3) == CBS_DROPDOWNLIST)
      st.text = st.selection >= 0 ? st.items[static_cast<size_t>(st.selection)] : L"";
  }
  if (class_is(hwnd, L"msctls_trackbar32")) detail::describe_trackbar(*w, st);
  if (class_is(hwnd, L"msctls_progress32")) detail::describe_progress(*w, st);
  return st;
}

WindowState control_state(HWND parent, int id) { return window_state(GetDlgItem(parent, id)); }

std::vector<HWND> top_level_windows() { return detail::top_levels(); }

HWND find_dialog_window(int template_id) {
  const std::vector<HWND> tops = detail::top_levels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    detail::Window* w = detail::find(*it);
    if (w && w->dialog && w->dialog->template_id == template_id) return *it;
  }
  return nullptr;
}

namespace {
void describe_into(std::wostringstream& o, HWND hwnd, int depth) {
  const WindowState s = window_state(hwnd);
  if (!s.hwnd) return;
  o << std::wstring(static_cast<size_t>(depth) * 2, L' ') << s.class_name << L" id=" << s.id << L" \"" << s.text
    << L"\"";
  if (!s.enabled) o << L" disabled";
  if (!s.visible) o << L" hidden";
  if (s.focused) o << L" focused";
  if (s.class_name == L"Button" && s.check) o << L" check=" << s.check;
  if (s.class_name == L"ComboBox") o << L" items=" << s.items.size() << L" sel=" << s.selection;
  if (s.class_name == L"msctls_trackbar32" || s.class_name == L"msctls_progress32")
    o << L" range=" << s.range_min << L".." << s.range_max << L" pos=" << s.position;
  o << L"\n";
  for (HWND c : s.children) describe_into(o, c, depth + 1);
}
}  // namespace

std::wstring describe_window_tree(HWND hwnd) {
  std::wostringstream o;
  describe_into(o, hwnd, 0);
  return o.str();
}

}  // namespace zwin

namespace zwin::detail {

std::vector<Observer*> observers() { return am().observers; }

void notify_progress(HWND bar, bool destroyed) {
  if (am().observers.empty()) return;
  // Only what a bar's observer is told: a page steps its bars once per row, so the window's whole
  // state (texts, class name compared) is not gathered here.
  ProgressState p;
  p.bar = bar;
  p.destroyed = destroyed;
  if (const detail::Window* w = detail::find(bar)) {
    WindowState ws;
    detail::describe_progress(*w, ws);
    p.parent = (w->style & WS_CHILD) ? w->parent : w->owner;
    p.id = w->id;
    p.range_min = ws.range_min;
    p.range_max = ws.range_max;
    p.position = ws.position;
    p.step = ws.step;
    p.visible = IsWindowVisible(bar) != FALSE;
  }
  for (Observer* o : observers()) o->progress_changed(p);
}

size_t record_dialog_open(int template_id, bool modal, HWND hwnd, bool scripted) {
  DialogRecord r;
  r.template_id = template_id;
  r.modal = modal;
  r.hwnd = hwnd;
  r.scripted = scripted;
  am().dialogs.push_back(r);
  return am().dialogs.size() - 1;
}

void record_dialog_end(const DialogData& data, bool by_system) {
  auto& log = am().dialogs;
  if (data.log_index >= log.size() || log[data.log_index].template_id != data.template_id) return;
  DialogRecord& r = log[data.log_index];
  r.ended = data.ended;
  r.result = data.result;
  if (by_system) r.cancelled_by_system = true;
}

void take_script(int template_id, DialogData& data, size_t log_index) {
  auto it = am().scripts.find(template_id);
  if (it == am().scripts.end() || it->second.empty()) return;
  std::vector<UserAction> actions = std::move(it->second.front());
  it->second.pop_front();
  data.script.assign(std::make_move_iterator(actions.begin()), std::make_move_iterator(actions.end()));
  if (log_index < am().dialogs.size()) am().dialogs[log_index].scripted = true;
}

void automation_error(HWND dialog, const std::wstring& what) {
  DialogData* d = dialog_data(dialog);
  std::wstring where = d ? L"dialog " + std::to_wstring(d->template_id) : L"window";
  am().errors.push_back(where + L": " + what);
  if (am().stop_on_error) {
    am().stopped = true;
    am().scripts.clear();
  }
}

bool automation_stopped() { return am().stopped; }

namespace {

// The control an action is for, when the user can reach it; otherwise the reason.
HWND reachable(HWND dialog, const UserAction& a, const wchar_t* cls, std::wstring* why) {
  const HWND c = GetDlgItem(dialog, a.control);
  if (!c) {
    *why = L"there is no control " + std::to_wstring(a.control);
  } else if (cls && !class_is(c, cls)) {
    *why = L"control " + std::to_wstring(a.control) + L" is a " + class_of(c) + L", not a " + cls;
  } else if (!IsWindowVisible(c)) {
    *why = L"control " + std::to_wstring(a.control) + L" is hidden";
  } else if (!IsWindowEnabled(c)) {
    *why = L"control " + std::to_wstring(a.control) + L" is disabled";
  } else {
    return c;
  }
  return nullptr;
}

// A mouse click into a control gives it the focus.
void click_focus(HWND c) {
  if (GetFocus() != c) SetFocus(c);
}

void send_keys(const std::wstring& keys) {
  for (wchar_t k : keys) {
    // The keys go to whichever window has the focus when each is pressed.
    const HWND target = GetFocus();
    if (target) SendMessageW(target, WM_CHAR, static_cast<WPARAM>(k), 1);
    settle();
  }
}

}  // namespace

void perform(HWND dialog, const UserAction& a) {
  std::wstring why;
  auto fail = [&](const std::wstring& reason) { automation_error(dialog, a.describe() + L": " + reason); };
  switch (a.kind) {
    case UserAction::Kind::click:
    case UserAction::Kind::set_check: {
      const HWND c = reachable(dialog, a, L"Button", &why);
      if (!c) return fail(why);
      const DWORD type = static_cast<DWORD>(GetWindowLongPtrW(c, GWL_STYLE)) & BS_TYPEMASK;
      if (type == BS_GROUPBOX) return fail(L"a group box cannot be clicked");
      if (a.kind == UserAction::Kind::set_check) {
        if (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_3STATE && type != BS_AUTO3STATE &&
            type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)
          return fail(L"not a check box");
        if (window_state(c).check == a.value) return;
      }
      button_click(c);
      break;
    }
    case UserAction::Kind::click_at: {
      const HWND c = reachable(dialog, a, nullptr, &why);
      if (!c) return fail(why);
      RECT client;
      GetClientRect(c, &client);
      if (a.point.x < client.left || a.point.y < client.top || a.point.x >= client.right || a.point.y >= client.bottom)
        return fail(L"the point is outside the control");
      const LPARAM at = MAKELPARAM(a.point.x, a.point.y);
      SendMessageW(c, WM_LBUTTONDOWN, MK_LBUTTON, at);
      if (IsWindow(c)) SendMessageW(c, WM_LBUTTONUP, 0, at);
      break;
    }
    case UserAction::Kind::pick: {
      const HWND c = reachable(dialog, a, L"ComboBox", &why);
      if (!c) return fail(why);
      combo_drop(c);
      settle();
      if (!IsWindow(c)) return;
      const int index = a.text.empty() ? a.value : combo_find_text(c, a.text);
      if (index < 0 || index >= combo_count(c)) {
        fail(L"the list has no such entry (" + std::to_wstring(combo_count(c)) + L" entries)");
        combo_close(c, true);
        break;
      }
      combo_choose(c, index);
      break;
    }
    case UserAction::Kind::cancel_list: {
      const HWND c = reachable(dialog, a, L"ComboBox", &why);
      if (!c) return fail(why);
      combo_drop(c);
      settle();
      if (IsWindow(c)) combo_close(c, true);
      break;
    }
    case UserAction::Kind::arrow_select: {
      const HWND c = reachable(dialog, a, L"ComboBox", &why);
      if (!c) return fail(why);
      if (a.value < 0 || a.value >= combo_count(c))
        return fail(L"the list has no such entry (" + std::to_wstring(combo_count(c)) + L" entries)");
      if (GetFocus() != c) dialog_focus(dialog, c);  // the user tabs to the combo
      settle();
      for (int guard = combo_count(c) + 1; guard > 0 && IsWindow(c) && combo_selection(c) != a.value; --guard) {
        if (GetFocus() != c) return fail(L"the combo lost the focus");
        combo_arrow(c, a.value > combo_selection(c) ? +1 : -1);
        settle();
      }
      break;
    }
    case UserAction::Kind::type:
    case UserAction::Kind::append:
    case UserAction::Kind::paste: {
      const HWND c = reachable(dialog, a, L"Edit", &why);
      if (!c) return fail(why);
      click_focus(c);
      // What the click set off (the paints of a focus change) happens before the user selects.
      settle();
      if (!IsWindow(c)) return;
      if (a.kind == UserAction::Kind::append)
        edit_caret_to_end(c);
      else
        edit_select_all(c);
      settle();
      if (a.kind == UserAction::Kind::paste) {
        if (IsWindow(c)) edit_paste(c, a.text);
      } else {
        send_keys(a.text);
      }
      break;
    }
    case UserAction::Kind::drag: {
      const HWND c = reachable(dialog, a, L"msctls_trackbar32", &why);
      if (!c) return fail(why);
      trackbar_press(c);
      settle();
      for (int p : a.path) {
        if (!IsWindow(c)) return;
        trackbar_move(c, p);
        settle();
      }
      if (IsWindow(c)) trackbar_release(c);
      break;
    }
    case UserAction::Kind::f1: {
      HWND target = GetFocus();
      if (!target || (target != dialog && !IsChild(dialog, target))) target = dialog;
      HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(target), target, 0, {0, 0}};
      SendMessageW(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
      break;
    }
    case UserAction::Kind::enter: {
      const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
      const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
      const HWND b = GetDlgItem(dialog, id);
      if (b && !IsWindowEnabled(b)) return fail(L"the default button is disabled");
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
      break;
    }
    case UserAction::Kind::escape:
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      break;
    case UserAction::Kind::run:
      if (a.code) a.code(dialog);
      break;
  }
  settle();
}

}  // namespace zwin::detail
