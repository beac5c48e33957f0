// The user of the headless window system. A test or the host simulator says here what the user does
// when a dialog of a given template opens, how message boxes, file dialogs and the colour picker
// are answered, and which display the machine has. Each action sends exactly the messages that the
// same user action sends on Windows (docs/window-system.md lists them). Observers can read every
// window's state and are told of dialogs, progress bars and message boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "msgbox.h"
#include "types.h"

namespace zwin {

// ---- What the user does -------------------------------------------------------------------------

struct UserAction {
  enum class Kind {
    click,         // mouse click on a button or check box
    click_at,      // left mouse button pressed and released at `point` of any control's client area
    set_check,     // click a check box only when its state differs from `value` (0 or 1)
    pick,          // open a combo's list, click entry `value` (or the entry `text`), list closes
    cancel_list,   // open a combo's list and close it again with Escape
    arrow_select,  // focus a combo and press Up/Down until entry `value` is selected (no close-up)
    type,          // click into an edit, select its whole text and type `text` key by key
    append,        // click into an edit after its last character and type `text` key by key
    paste,         // click into an edit, select its whole text and paste `text` (Ctrl+V) in one change
    drag,          // press on a trackbar's thumb, move it through `path`, release
    f1,            // press F1 in the window that has the focus
    enter,         // press Enter (the default push button)
    escape,        // press Escape (Cancel)
    run,           // call `code` with the dialog's handle (to look at or change state mid-dialog)
  };
  Kind kind = Kind::click;
  int control = 0;
  int value = 0;
  std::wstring text;      // pick: entry text when not empty; type/append: the keys ('\b' = Backspace); paste
  std::vector<int> path;  // drag: thumb positions in order
  std::function<void(HWND)> code;
  POINT point{};  // click_at: client coordinates of the control

  // A readable form, e.g. "pick 1002 #3", used in automation messages.
  std::wstring describe() const;
};

namespace act {
UserAction click(int control);
UserAction click_at(int control, POINT point);
UserAction set_check(int control, bool checked);
UserAction pick(int combo, int index);
UserAction pick(int combo, const std::wstring& entry_text);
UserAction cancel_list(int combo);
UserAction arrow_select(int combo, int index);
UserAction type(int edit, const std::wstring& keys);
UserAction append(int edit, const std::wstring& keys);
UserAction paste(int edit, const std::wstring& text);
UserAction drag(int trackbar, int position);
UserAction drag(int trackbar, std::vector<int> positions);
UserAction f1();
UserAction enter();
UserAction escape();
UserAction run(std::function<void(HWND)> code);
}  // namespace act

// Queues what the user does in the next modal dialog made from template `template_id`. Scripts of
// one template are used in the order queued, one per dialog. When a script is used up and the dialog
// is still open, or a dialog opens without a script, the dialog is cancelled (WM_COMMAND IDCANCEL,
// and EndDialog(IDCANCEL) when the dialog ignores it), so nothing ever waits for a user.
WINAPI_EXPORT void script_dialog(int template_id, std::vector<UserAction> actions);

// ---- Answers of the other dialogs ---------------------------------------------------------------

struct FileDialogAnswer {
  bool cancel = true;
  std::wstring path;  // a Windows path ("Z:\\tmp\\x.px_")
  static FileDialogAnswer choose(std::wstring path) { return {false, std::move(path)}; }
  static FileDialogAnswer cancelled() { return {}; }
};

struct FileDialogRecord {
  bool save = false;  // save dialog (else open)
  HWND owner = nullptr;
  std::wstring title, initial_dir, initial_file, default_ext;
  std::vector<std::pair<std::wstring, std::wstring>> filter;  // label, pattern
  DWORD flags = 0;
  // Answers the dialog did not accept: a missing file that must exist, or an existing file the user
  // chose not to replace when asked (OFN_OVERWRITEPROMPT).
  std::vector<std::wstring> refused;
  bool ok = false;
  std::wstring result;  // the full path handed back
};

// Queues the answer of the next file dialog (first in, first out). An answer the dialog refuses
// (a file that must exist and does not) is recorded and the next answer is tried; when none is
// left the dialog is cancelled. A save dialog with OFN_OVERWRITEPROMPT asks before it takes an
// existing file: a message box "NAME already exists.\nDo you want to replace it?" (caption "Confirm
// Save As", Yes/No, default No) answered like any other; No refuses that answer.
WINAPI_EXPORT void queue_file_dialog(FileDialogAnswer answer);
WINAPI_EXPORT const std::vector<FileDialogRecord>& file_dialog_log();

// What the user does in the next colour picker (first in, first out): an index 0 to 255 picks that
// cell and presses OK; any other value presses Cancel. The picker module takes the answer with
// take_color_choice when it opens and carries it out on its dialog as mouse clicks; with none queued
// the picker opens without a script of its own and, as every modal dialog, is cancelled when
// nothing is left to do.
WINAPI_EXPORT void queue_color_choice(int index);
WINAPI_EXPORT std::optional<int> take_color_choice();

// What the colour picker module was called with, recorded by the module itself.
struct ColorPickerCall {
  int32_t current = 0, count = 0, arg4 = 0, arg5 = 0;  // the arguments after the context
  bool has_context = false;    // the device-context object held a context handle
  HDC context = nullptr;       // that handle, and its object type (OBJ_MEMDC for a memory context)
  DWORD context_type = 0;
  HPALETTE palette = nullptr;  // the palette selected into that context; null for none or the default
  bool shown = false;          // the picker's dialog was made
  int32_t result = 0;          // the answer
};
WINAPI_EXPORT void record_color_picker_init();
WINAPI_EXPORT void record_color_picker_call(const ColorPickerCall& call);
// InitColorDLL calls and DoColorDialog calls since the last reset_automation, oldest first.
WINAPI_EXPORT int color_picker_init_count();
WINAPI_EXPORT const std::vector<ColorPickerCall>& color_picker_calls();

// Message boxes: queue_message_box_answer and message_box_log (msgbox.h).

// ---- What happened ------------------------------------------------------------------------------

struct DialogRecord {
  int template_id = 0;
  bool modal = false;
  HWND hwnd = nullptr;
  bool scripted = false;         // a script was waiting for it
  bool ended = false;
  INT_PTR result = 0;            // the EndDialog result once ended
  bool cancelled_by_system = false;  // nothing left to do: the window system cancelled it
};

// Every dialog made since the last reset, oldest first.
WINAPI_EXPORT const std::vector<DialogRecord>& dialog_log();
// Actions that could not be carried out (a missing or disabled control, a bad entry index...),
// each with the dialog and the action; the action then sends nothing.
WINAPI_EXPORT const std::vector<std::wstring>& automation_errors();
// While on, the first action that cannot be carried out ends the user's session: every script
// still queued and what is left of the scripts of the open dialogs is dropped, so each open dialog
// is cancelled as when its script is used up (a host that plays a script stops where the script no
// longer fits the dialog). Off after reset_automation.
WINAPI_EXPORT void set_stop_on_action_error(bool stop);

// The answers queued but never asked for: message boxes, file dialogs and colour picker choices.
struct UnusedAnswers {
  std::size_t message_boxes = 0, file_dialogs = 0, colours = 0;
};
WINAPI_EXPORT UnusedAnswers unused_answers();

// Forgets every script, queued answer and log (message boxes and colour picker calls included).
WINAPI_EXPORT void reset_automation();

// ---- Reading window state -----------------------------------------------------------------------

struct WindowState {
  HWND hwnd = nullptr;  // null when the handle names no window
  std::wstring class_name;
  int id = 0;
  std::wstring text;
  DWORD style = 0, ex_style = 0;
  bool enabled = false;
  bool visible = false;  // the window and all its parents are visible
  bool focused = false;
  RECT rect{};  // in the parent's client coordinates (screen for top-level windows)
  HWND parent = nullptr;
  std::vector<HWND> children;
  int template_id = 0;  // dialogs
  // Buttons.
  int check = 0;
  // Combo boxes.
  std::vector<std::wstring> items;
  std::vector<ULONG_PTR> item_data;
  int selection = -1;
  bool dropped = false;
  // Edits.
  int text_limit = 0;
  int sel_start = 0, sel_end = 0;
  // Trackbars and progress bars.
  int range_min = 0, range_max = 0, position = 0;
  int tic_freq = 0, page_size = 0, step = 0;
  // Bitmap statics: the resource id of the picture, 0 for none.
  int bitmap_id = 0;
};

WINAPI_EXPORT WindowState window_state(HWND hwnd);
// The state of the child `id` of `parent` (hwnd null when there is none).
WINAPI_EXPORT WindowState control_state(HWND parent, int id);
// Top-level windows that exist, in creation order.
WINAPI_EXPORT std::vector<HWND> top_level_windows();
// The newest dialog of the template that still exists; null when there is none.
WINAPI_EXPORT HWND find_dialog_window(int template_id);
// A readable tree of the window and its children with their states (for failure messages).
WINAPI_EXPORT std::wstring describe_window_tree(HWND hwnd);

// ---- Being told ---------------------------------------------------------------------------------

struct ProgressState {
  HWND bar = nullptr;
  HWND parent = nullptr;
  int id = 0;
  int range_min = 0, range_max = 0, position = 0, step = 0;
  bool visible = false;
  bool destroyed = false;
};

class Observer {
 public:
  virtual ~Observer() = default;
  virtual void dialog_opened(HWND /*dialog*/, int /*template_id*/, bool /*modal*/) {}
  virtual void dialog_ended(HWND /*dialog*/, int /*template_id*/, INT_PTR /*result*/) {}
  // The automation is about to carry out an action of a modal dialog's script.
  virtual void action_started(HWND /*dialog*/, int /*template_id*/, const UserAction& /*action*/) {}
  // The action has been carried out and what it set off has settled; the dialog may have ended (it
  // is not destroyed yet). A failed action has recorded its automation error by now.
  virtual void action_done(HWND /*dialog*/, int /*template_id*/, const UserAction& /*action*/) {}
  virtual void window_destroyed(HWND /*hwnd*/) {}
  // A progress bar was made, changed its range, step or position, or was destroyed.
  virtual void progress_changed(const ProgressState& /*state*/) {}
  virtual void message_box_shown(const MessageBoxRecord& /*record*/) {}
};

// Observers are called in the order added; remove one before it is destroyed.
WINAPI_EXPORT void add_observer(Observer* observer);
WINAPI_EXPORT void remove_observer(Observer* observer);

// ---- The machine --------------------------------------------------------------------------------

enum class Display { true_color, palette_256 };
// The display the GDI works with: a 32-bit true-colour display (the default) or an 8-bit display
// with a 256-entry system palette (20 static colours, entries 10-245 free for realised palettes).
WINAPI_EXPORT void set_display(Display display);
WINAPI_EXPORT Display display();

// ---- Pictures -----------------------------------------------------------------------------------

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // top row first, COLORREF values 0x00BBGGRR
  // The characters the picture shows as the missing-glyph box (no font on this machine has them),
  // each once, in the order drawn.
  std::wstring missing_glyphs;
  // The characters it shows as other ones (no font has them either: a letter without its accent),
  // each once with the character drawn in its place, in the order drawn.
  std::vector<std::pair<wchar_t, wchar_t>> substituted_glyphs;
  COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Draws the window with its frame and all visible children as they are now, at the template's
// dialog-unit layout. Owner-drawn items are drawn by their owners (WM_DRAWITEM); nothing else is
// sent to the application. An empty picture for a handle that names no window.
WINAPI_EXPORT Picture render_window(HWND hwnd);
// Writes an RGB PNG file (a Linux path); false when the file cannot be written.
WINAPI_EXPORT bool write_png(const Picture& picture, const std::string& path);
// As render_window and write_png; a picture that shows characters as boxes or as other characters
// is written all the same, with a warning on standard error that names the font package missing
// (missing_font_message).
WINAPI_EXPORT bool save_window_png(HWND hwnd, const std::string& path);
// What a picture that shows characters as boxes or as other characters says about them, in UTF-8:
// how many, the first few, and the Debian font package that has them ("fonts-wqy-microhei" for
// Korean and Chinese, "fonts-dejavu-core" for the rest); empty when it shows none.
WINAPI_EXPORT std::string missing_font_message(const Picture& picture);

}  // namespace zwin
