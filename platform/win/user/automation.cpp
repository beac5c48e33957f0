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

// All automation state lives in this one process-wide instance reached through am(). `scripts`
// maps a dialog template id to a queue of scripts, one per dialog opened from that template;
// `colors` holds colour picker answers, oldest first.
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

// A function-local static, built on first use and shared by every function here; reset_automation
// clears it field by field but leaves `observers` as they are.
AutomationState& am() {
  static AutomationState s;
  return s;
}

// The window's class name, or an empty string when GetClassNameW fails; a name longer than 63
// characters is cut to fit the 64-character buffer.
std::wstring class_of(HWND hwnd) {
  wchar_t buf[64];
  return GetClassNameW(hwnd, buf, 64) ? std::wstring(buf) : std::wstring();
}

// Compares the whole class name, ignoring case, so "button" matches "Button" but "Button2" does
// not.
bool class_is(HWND hwnd, const wchar_t* name) {
  const std::wstring c = class_of(hwnd);
  if (c.size() != std::wcslen(name)) return false;
  for (size_t i = 0; i < c.size(); ++i)
    if (std::towlower(c[i]) != std::towlower(name[i])) return false;
  return true;
}

}  // namespace

// This text starts every failure message recorded by Action_Run::fail. For example, a pick on
// control 12 by text "Red" reads: pick 12 "Red"; by index 3 it reads: pick 12 #3.
std::wstring UserAction::describe() const {
  std::wostringstream o;
  switch (kind) {
    case Kind::click: o << L"click " << control; break;
    case Kind::click_at: o << L"click " << control << L" at " << point.x << L"," << point.y; break;
    case Kind::set_check: o << L"set check " << control << L" to " << value; break;
    case Kind::pick:
      o << L"pick " << control << L" ";
      // An empty text means the pick is by index; act::pick(combo, text) stores -1 in `value` and
      // the text here.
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
// Each act function fills UserAction in field order: kind, control, value, text, path, code, and
// then point, which only click_at sets.
UserAction click(int control) { return {UserAction::Kind::click, control, 0, {}, {}, {}}; }
UserAction click_at(int control, POINT point) {
  return {UserAction::Kind::click_at, control, 0, {}, {}, {}, point};
}
UserAction set_check(int control, bool checked) {
  // The wanted state is stored as 1 or 0 in `value`, which do_set_check compares with the button's
  // current check.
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
// A single position is a drag whose path has one step.
UserAction drag(int trackbar, int position) { return {UserAction::Kind::drag, trackbar, 0, {}, {position}, {}}; }
UserAction drag(int trackbar, std::vector<int> positions) {
  return {UserAction::Kind::drag, trackbar, 0, {}, std::move(positions), {}};
}
UserAction f1() { return {UserAction::Kind::f1, 0, 0, {}, {}, {}}; }
UserAction enter() { return {UserAction::Kind::enter, 0, 0, {}, {}, {}}; }
UserAction escape() { return {UserAction::Kind::escape, 0, 0, {}, {}, {}}; }
UserAction run(std::function<void(HWND)> code) { return {UserAction::Kind::run, 0, 0, {}, {}, std::move(code)}; }
}  // namespace act

// Scripts for one template queue up in order: the first dialog opened from `template_id` gets the
// first script, the next dialog the second, and so on (take_script pops the front).
void script_dialog(int template_id, std::vector<UserAction> actions) {
  am().scripts[template_id].push_back(std::move(actions));
}

void queue_color_choice(int index) { am().colors.push_back(index); }

// Answers the oldest queued choice and removes it, or nothing when the queue is empty.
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

// Counts answers that were queued but never taken, so a caller can see which queued answers went
// unused.
UnusedAnswers unused_answers() {
  UnusedAnswers unused;
  unused.message_boxes = detail::queued_message_box_answers();
  unused.file_dialogs = detail::queued_file_dialog_answers();
  unused.colours = am().colors.size();
  return unused;
}

// Observers stay registered. The message box log and answers and the file dialog answers are
// cleared as well.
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

// Null and an observer already in the list are ignored, so each registered observer is told each
// event once.
void add_observer(Observer* observer) {
  if (observer && std::find(am().observers.begin(), am().observers.end(), observer) == am().observers.end())
    am().observers.push_back(observer);
}

void remove_observer(Observer* observer) {
  auto& v = am().observers;
  // Erases every occurrence; an observer that was never added leaves the list unchanged.
  v.erase(std::remove(v.begin(), v.end(), observer), v.end());
}

// An unknown handle answers a default WindowState whose hwnd stays null, which describe_into uses
// to skip the window. The describe_* helpers add the fields that belong to each class.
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
  // A child reports its parent window; a top-level window reports its owner in the same field.
  st.parent = (w->style & WS_CHILD) ? w->parent : w->owner;
  st.children = w->children;
  if (w->dialog) st.template_id = w->dialog->template_id;
  if (class_is(hwnd, L"Button")) detail::describe_button(*w, st);
  if (class_is(hwnd, L"Static")) detail::describe_static(*w, st);
  if (class_is(hwnd, L"Edit")) detail::describe_edit(*w, st);
  if (class_is(hwnd, L"ComboBox")) {
    detail::describe_combobox(*w, st);
    // The low two style bits give the combo's type. For a drop-down list the reported text is the
    // selected entry, or empty when the selection is -1.
    if ((w->style & 3) == CBS_DROPDOWNLIST)
      st.text = st.selection >= 0 ? st.items[static_cast<size_t>(st.selection)] : L"";
  }
  if (class_is(hwnd, L"msctls_trackbar32")) detail::describe_trackbar(*w, st);
  if (class_is(hwnd, L"msctls_progress32")) detail::describe_progress(*w, st);
  return st;
}

WindowState control_state(HWND parent, int id) { return window_state(GetDlgItem(parent, id)); }

std::vector<HWND> top_level_windows() { return detail::top_levels(); }

// Searches the top-level list from its end, so when several windows come from the same template
// the last one listed wins; null when none matches.
HWND find_dialog_window(int template_id) {
  const std::vector<HWND> tops = detail::top_levels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    detail::Window* w = detail::find(*it);
    if (w && w->dialog && w->dialog->template_id == template_id) return *it;
  }
  return nullptr;
}

namespace {
// One line per window, indented two spaces per level (depth 2 gives four spaces), followed by each
// child one level deeper. Flags appear only when they differ from the usual state.
void describe_into(std::wostringstream& o, HWND hwnd, int depth) {
  const WindowState s = window_state(hwnd);
  if (!s.hwnd) return;
  o << std::wstring(static_cast<size_t>(depth) * 2, L' ') << s.class_name << L" id=" << s.id << L" \"" << s.text
    << L"\"";
  if (!s.enabled) o << L" disabled";
  if (!s.visible) o << L" hidden";
  if (s.focused) o << L" focused";
  // A check of 0 (unchecked) is left out of the line.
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

// Answers a copy, so an observer that adds or removes observers while being told of an event does
// not disturb the loop over the list.
std::vector<Observer*> observers() { return am().observers; }

void notify_progress(HWND bar, bool destroyed) {
  // With no observers nothing is gathered. When the bar is already gone, only `bar` and
  // `destroyed` are filled in.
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

// Answers the record's index in the log; the dialog keeps it as its log index for
// record_dialog_end and take_script.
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
  // Both the size and the template id are checked, so an index left over after the log was cleared
  // or refilled updates no other dialog's record.
  if (data.log_index >= log.size() || log[data.log_index].template_id != data.template_id) return;
  DialogRecord& r = log[data.log_index];
  r.ended = data.ended;
  r.result = data.result;
  if (by_system) r.cancelled_by_system = true;
}

// Moves the template's oldest script into the dialog's own action list. When no script is left,
// the dialog runs without one; the log entry is marked scripted only when its index is in range.
void take_script(int template_id, DialogData& data, size_t log_index) {
  auto it = am().scripts.find(template_id);
  if (it == am().scripts.end() || it->second.empty()) return;
  std::vector<UserAction> actions = std::move(it->second.front());
  it->second.pop_front();
  data.script.assign(std::make_move_iterator(actions.begin()), std::make_move_iterator(actions.end()));
  if (log_index < am().dialogs.size()) am().dialogs[log_index].scripted = true;
}

// The message is prefixed with "dialog <template id>", or with "window" when the handle has no
// dialog data. With stop_on_error on, the first error sets `stopped` and drops every queued
// script, so dialogs opened later run unscripted.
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

// One action under way in a dialog. Each kind has a handler below; a handler answers true when the
// action ran to its end, so that what it set off is settled, and false when it stopped early (it
// failed, found nothing to do, or its control went away under it).
struct Action_Run {
  HWND dialog;
  // A reference: the UserAction must outlive this Action_Run, which holds for perform's call to
  // carry_out.
  const UserAction& action;

  // Records why the action cannot be done; answers false, for a handler to return.
  bool fail(const std::wstring& reason) const {
    automation_error(dialog, action.describe() + L": " + reason);
    return false;
  }
  // The control the action is for, of class `cls` (any class: null), when the user can reach it;
  // otherwise the failure is recorded and the answer is null.
  HWND control(const wchar_t* cls) const {
    // Checks run in order (exists, class, visible, enabled), and only the first failure is
    // recorded, so a missing control is never also reported as hidden.
    const HWND c = GetDlgItem(dialog, action.control);
    const std::wstring id = std::to_wstring(action.control);
    if (!c) {
      fail(L"there is no control " + id);
    } else if (cls && !class_is(c, cls)) {
      fail(L"control " + id + L" is a " + class_of(c) + L", not a " + cls);
    } else if (!IsWindowVisible(c)) {
      fail(L"control " + id + L" is hidden");
    } else if (!IsWindowEnabled(c)) {
      fail(L"control " + id + L" is disabled");
    } else {
      return c;
    }
    return nullptr;
  }
};

// Reads the style from the window itself, so a type changed by BM_SETSTYLE is seen.
DWORD button_type(HWND button) { return static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE)) & BS_TYPEMASK; }

// The button the action clicks, when it can be clicked; otherwise null, the failure recorded.
HWND clickable_button(const Action_Run& run) {
  const HWND c = run.control(L"Button");
  // Group boxes belong to the Button class but cannot be clicked, so they are turned away here
  // before any message is sent.
  if (c && button_type(c) == BS_GROUPBOX) {
    run.fail(L"a group box cannot be clicked");
    return nullptr;
  }
  return c;
}

bool do_click(const Action_Run& run) {
  const HWND c = clickable_button(run);
  if (!c) return false;
  button_click(c);
  return true;
}

bool do_set_check(const Action_Run& run) {
  const HWND c = clickable_button(run);
  if (!c) return false;
  const DWORD type = button_type(c);
  // Push buttons are refused: only check boxes and radio buttons have a check to set.
  if (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_3STATE && type != BS_AUTO3STATE &&
      type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)
    return run.fail(L"not a check box");
  // When the check already has the wanted value, no click is sent. The answer false also spares
  // perform from settling.
  if (window_state(c).check == run.action.value) return false;
  button_click(c);
  return true;
}

// `point` is in client coordinates, with half-open bounds: for a client area 0..100 wide, x = 99
// is inside and x = 100 fails.
bool do_click_at(const Action_Run& run) {
  const HWND c = run.control(nullptr);
  if (!c) return false;
  const POINT point = run.action.point;
  RECT client;
  GetClientRect(c, &client);
  if (point.x < client.left || point.y < client.top || point.x >= client.right || point.y >= client.bottom)
    return run.fail(L"the point is outside the control");
  const LPARAM at = MAKELPARAM(point.x, point.y);
  SendMessageW(c, WM_LBUTTONDOWN, MK_LBUTTON, at);
  // The button-up is sent only when the control survived the button-down.
  if (IsWindow(c)) SendMessageW(c, WM_LBUTTONUP, 0, at);
  return true;
}

std::wstring no_such_entry(HWND combo) {
  return L"the list has no such entry (" + std::to_wstring(combo_count(combo)) + L" entries)";
}

// Opens the list of the action's combo; answers the combo, or null when it cannot be reached.
HWND open_list(const Action_Run& run) {
  const HWND c = run.control(L"ComboBox");
  if (!c) return nullptr;
  // What opening the list sets off is settled before the entry is chosen. That can destroy the
  // combo, so callers check IsWindow.
  combo_drop(c);
  settle();
  return c;
}

bool do_pick(const Action_Run& run) {
  const HWND c = open_list(run);
  if (!c || !IsWindow(c)) return false;
  // combo_find_text's answer below 0 for an unknown text falls into the failure branch below.
  const int index = run.action.text.empty() ? run.action.value : combo_find_text(c, run.action.text);
  if (index < 0 || index >= combo_count(c)) {
    // The list the user opened is closed again, and what that sets off is settled.
    run.fail(no_such_entry(c));
    combo_close(c, true);
    return true;
  }
  combo_choose(c, index);
  return true;
}

bool do_cancel_list(const Action_Run& run) {
  const HWND c = open_list(run);
  if (!c) return false;
  if (IsWindow(c)) combo_close(c, true);
  return true;
}

bool do_arrow_select(const Action_Run& run) {
  const HWND c = run.control(L"ComboBox");
  if (!c) return false;
  const int wanted = run.action.value;
  if (wanted < 0 || wanted >= combo_count(c)) return run.fail(no_such_entry(c));
  if (GetFocus() != c) dialog_focus(run.dialog, c);  // the user tabs to the combo
  settle();
  // The guard bounds the loop to count + 1 steps, so a selection that never moves cannot loop
  // forever. Each step moves one entry toward `wanted`; for example, from selection 1 to wanted 4
  // takes three steps down.
  for (int guard = combo_count(c) + 1; guard > 0 && IsWindow(c) && combo_selection(c) != wanted; --guard) {
    if (GetFocus() != c) return run.fail(L"the combo lost the focus");
    combo_arrow(c, wanted > combo_selection(c) ? +1 : -1);
    settle();
  }
  return true;
}

// Clicks into the action's edit, which gives it the focus, and selects its whole text or puts the
// caret after it (`at_end`). Answers the edit, or null when it cannot be reached or went away.
HWND click_into_edit(const Action_Run& run, bool at_end) {
  const HWND c = run.control(L"Edit");
  if (!c) return nullptr;
  // SetFocus stands in for the focus the mouse click gives.
  if (GetFocus() != c) SetFocus(c);
  // What the click set off (the paints of a focus change) happens before the user selects.
  settle();
  if (!IsWindow(c)) return nullptr;
  // `type` and `paste` select the whole text so that it is replaced; `append` puts the caret at
  // the end.
  if (at_end)
    edit_caret_to_end(c);
  else
    edit_select_all(c);
  settle();
  return c;
}

void send_keys(const std::wstring& keys) {
  for (wchar_t k : keys) {
    // The keys go to whichever window has the focus when each is pressed.
    const HWND target = GetFocus();
    // An lParam of 1 is a repeat count of one. Settling after each key lets a key move the focus
    // before the next one is pressed.
    if (target) SendMessageW(target, WM_CHAR, static_cast<WPARAM>(k), 1);
    settle();
  }
}

bool do_type(const Action_Run& run) {
  if (!click_into_edit(run, false)) return false;
  send_keys(run.action.text);
  return true;
}

bool do_append(const Action_Run& run) {
  if (!click_into_edit(run, true)) return false;
  send_keys(run.action.text);
  return true;
}

bool do_paste(const Action_Run& run) {
  const HWND c = click_into_edit(run, false);
  if (!c) return false;
  if (IsWindow(c)) edit_paste(c, run.action.text);
  return true;
}

// Press, then one move per path position with settling after each step, then release. If the
// trackbar goes away mid-drag, the answer is false and no release is sent.
bool do_drag(const Action_Run& run) {
  const HWND c = run.control(L"msctls_trackbar32");
  if (!c) return false;
  trackbar_press(c);
  settle();
  for (int p : run.action.path) {
    if (!IsWindow(c)) return false;
    trackbar_move(c, p);
    settle();
  }
  if (IsWindow(c)) trackbar_release(c);
  return true;
}

bool do_f1(const Action_Run& run) {
  HWND target = GetFocus();
  // Help goes to the focused window when it is the dialog or inside it; otherwise the dialog
  // itself gets it.
  if (!target || (target != run.dialog && !IsChild(run.dialog, target))) target = run.dialog;
  // HELPINFO fields in order: size, context type, control id, handle, context id 0, mouse position
  // 0,0.
  HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(target), target, 0, {0, 0}};
  SendMessageW(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
  return true;
}

bool do_enter(const Action_Run& run) {
  // DM_GETDEFID puts DC_HASDEFID in the high word when there is a default button; for example, a
  // high word of DC_HASDEFID with a low word of 7 gives id 7. Otherwise IDOK is used.
  const LRESULT def = SendMessageW(run.dialog, DM_GETDEFID, 0, 0);
  const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  const HWND b = GetDlgItem(run.dialog, id);
  // A missing button is not a failure: WM_COMMAND is still sent, with a null lParam. Only a
  // disabled button stops the action.
  if (b && !IsWindowEnabled(b)) return run.fail(L"the default button is disabled");
  SendMessageW(run.dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
  return true;
}

bool do_escape(const Action_Run& run) {
  // Escape sends IDCANCEL whether or not such a button exists or is enabled.
  SendMessageW(run.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(run.dialog, IDCANCEL)));
  return true;
}

bool do_run(const Action_Run& run) {
  // An action built with empty code does nothing but still counts as completed.
  if (run.action.code) run.action.code(run.dialog);
  return true;
}

bool carry_out(const Action_Run& run) {
  using Kind = UserAction::Kind;
  switch (run.action.kind) {
    case Kind::click: return do_click(run);
    case Kind::click_at: return do_click_at(run);
    case Kind::set_check: return do_set_check(run);
    case Kind::pick: return do_pick(run);
    case Kind::cancel_list: return do_cancel_list(run);
    case Kind::arrow_select: return do_arrow_select(run);
    case Kind::type: return do_type(run);
    case Kind::append: return do_append(run);
    case Kind::paste: return do_paste(run);
    case Kind::drag: return do_drag(run);
    case Kind::f1: return do_f1(run);
    case Kind::enter: return do_enter(run);
    case Kind::escape: return do_escape(run);
    case Kind::run: return do_run(run);
  }
  // Reached only for a kind the switch does not list; the action then counts as done.
  return true;
}

}  // namespace

void perform(HWND dialog, const UserAction& a) {
  // Settles only after a handler answered true. A failed or skipped action leaves any pending work
  // for whoever settles next.
  if (carry_out(Action_Run{dialog, a})) settle();
}

}  // namespace zwin::detail
