// Inside the Win32 stand-in only: the window registry behind HWND, window classes, dialog data, the
// painting and message-loop helpers, and what each control file offers the rest of the library.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "win/automation.h"
#include "win/commctrl.h"
#include "win/user.h"
#include "win/zres.h"

namespace zwin::detail {

struct WindowClass {
  std::wstring name;
  ATOM atom = 0;
  WNDPROC proc = nullptr;
  UINT style = 0;
  int wnd_extra = 0;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  bool system = false;  // one of the built-in classes, found from every module
  int windows = 0;      // windows of the class that exist
};

// Private state of a control; each control file derives its own.
struct ControlState {
  virtual ~ControlState() = default;
};

struct DialogData {
  DialogData() = default;
  DialogData(const DialogData&) = delete;
  DialogData& operator=(const DialogData&) = delete;
  ~DialogData();  // deletes owned_font
  int template_id = 0;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  int base_x = 0, base_y = 0;  // pixels per 4 horizontal and per 8 vertical dialog units
  HFONT font = nullptr;
  HFONT owned_font = nullptr;  // the template's font, made for this dialog
  HWND saved_focus = nullptr;  // the control that had the focus when the dialog was deactivated
  int default_id = 0;          // DM_SETDEFID; 0 for the template's default push button
  bool owner_disabled = false;  // a modal dialog disabled its owner and enables it again at the end
  std::deque<UserAction> script;
  size_t log_index = 0;  // its entry in dialog_log()
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // top-level windows
  std::vector<HWND> children;  // creation order
  int id = 0;
  std::wstring text;
  DWORD style = 0, ex_style = 0;
  RECT rect{};  // window rectangle: parent's client coordinates, or screen for top-level windows
  LONG_PTR user_data = 0;
  std::vector<unsigned char> extra;  // cbWndExtra bytes (dialogs: DWLP_*)
  HFONT font = nullptr;
  uint64_t serial = 0;  // creation order
  bool destroying = false;
  bool needs_paint = false;
  bool erase = false;
  std::unique_ptr<ControlState> control;
  std::unique_ptr<DialogData> dialog;
};

// Selects a window's font (the system font when it has none) into a context while it lives, as a
// control does around its painting.
class WindowFontScope {
 public:
  WindowFontScope(HDC hdc, const Window& w);
  ~WindowFontScope();
  WindowFontScope(const WindowFontScope&) = delete;
  WindowFontScope& operator=(const WindowFontScope&) = delete;

 private:
  HDC hdc_;
  HGDIOBJ old_;
};

// ---- Registry -----------------------------------------------------------------------------------
// The live window of a handle; null when the handle names none (or it is being torn down).
Window* find(HWND hwnd);
// Keeps the window object alive across a call into application code.
std::shared_ptr<Window> hold(HWND hwnd);
std::vector<HWND> all_windows();  // creation order
std::vector<HWND> top_levels();

// Creates a window (CreateWindowExW), attaching dialog data before the first message.
HWND create_window(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y, int width,
                   int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param,
                   std::unique_ptr<DialogData> dialog);

// ---- Classes ------------------------------------------------------------------------------------
std::shared_ptr<WindowClass> find_class(LPCWSTR name, HINSTANCE instance);
void register_system_class(const wchar_t* name, WNDPROC proc, HBRUSH background, int wnd_extra = 0,
                           ATOM atom = 0);
void ensure_system_classes();

// ---- Geometry -----------------------------------------------------------------------------------
// Widths of the frame and caption around the client area.
RECT nonclient_insets(const Window& w);
RECT client_rect(const Window& w);  // origin (0, 0)
POINT client_origin_on_screen(HWND hwnd);

// ---- Messages -----------------------------------------------------------------------------------
// Dispatches posted messages and then paints windows that need it, until both are done.
void settle();
// Sends WM_COMMAND with the notification code from a child to its parent.
void notify_parent(HWND control, WORD code);
// Sends WM_NOTIFY with a bare NMHDR from a child to its parent; the parent's answer.
LRESULT notify_parent_nm(HWND control, UINT code);

// ---- Focus and activation -----------------------------------------------------------------------
void activate(HWND top_level);
// Moves the focus to a dialog control as the dialog manager does (an edit's text gets selected).
void dialog_focus(HWND dialog, HWND control);
HWND top_level_of(HWND hwnd);

// ---- Dialogs ------------------------------------------------------------------------------------
DialogData* dialog_data(HWND hwnd);
HWND create_dialog(HINSTANCE instance, const zres::DialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal);
INT_PTR run_modal(HWND dialog);

// ---- Automation ---------------------------------------------------------------------------------
void take_script(int template_id, DialogData& data, size_t log_index);
void perform(HWND dialog, const UserAction& action);
void record_dialog_end(const DialogData& data, bool by_system);
size_t record_dialog_open(int template_id, bool modal, HWND hwnd, bool scripted);
void automation_error(HWND dialog, const std::wstring& what);
// True once an action failed while set_stop_on_action_error was on: the scripts are dropped.
bool automation_stopped();
std::vector<Observer*> observers();
void notify_progress(HWND bar, bool destroyed);
void reset_file_dialogs();
std::size_t queued_file_dialog_answers();
std::size_t queued_message_box_answers();

// ---- Controls -----------------------------------------------------------------------------------
void register_button();
void register_static();
void register_edit();
void register_combobox();
void register_trackbar();
void register_progress();

// Reads a control's own state into `out` without sending it anything.
void describe_button(const Window& w, WindowState& out);
void describe_static(const Window& w, WindowState& out);
void describe_edit(const Window& w, WindowState& out);
void describe_combobox(const Window& w, WindowState& out);
void describe_trackbar(const Window& w, WindowState& out);
void describe_progress(const Window& w, WindowState& out);

// What the automation does to a control, as the user's mouse and keyboard would.
void button_click(HWND button);
void combo_drop(HWND combo);                 // the list opens (CBN_DROPDOWN)
bool combo_choose(HWND combo, int index);    // a click on entry `index` of the open list, which closes
void combo_close(HWND combo, bool cancel);   // the list closes without a choice
void combo_arrow(HWND combo, int delta);     // one Up (-1) or Down (+1) key on the closed list
int combo_count(HWND combo);
int combo_find_text(HWND combo, const std::wstring& text);
int combo_selection(HWND combo);
void edit_select_all(HWND edit);
void edit_caret_to_end(HWND edit);
// Ctrl+V with `text` on the clipboard: the selection is replaced in one change, within the limit.
void edit_paste(HWND edit, const std::wstring& text);
void trackbar_press(HWND trackbar);
void trackbar_move(HWND trackbar, int position);
void trackbar_release(HWND trackbar);

// Shared drawing of the classic look.
void draw_edge(HDC hdc, RECT r, UINT edge);
void draw_check_box(HDC hdc, RECT box, bool checked, bool enabled);
void draw_text_in(HDC hdc, const std::wstring& text, RECT r, UINT format, bool enabled, COLORREF background);

}  // namespace zwin::detail
