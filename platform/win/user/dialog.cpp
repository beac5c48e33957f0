// Dialogs made from templates: creation (controls at the dialog-unit layout of the built-in font,
// WM_SETFONT, WM_INITDIALOG, the first focus), the dialog manager's default procedure, the modal
// loop driven by the automation, EndDialog and the dialog item helpers.
#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <string>

#include "../gdi/gdi_internal.h"
#include "win/kernel.h"
#include "window_internal.h"

namespace zwin::detail {
namespace {

// Builds dialogs from templates and carries out the dialog API on top of the window layer.
// create_dialog makes the frame with its DialogData, creates each control scaled from dialog
// units, sends WM_SETFONT and WM_INITDIALOG and sets the first focus; DialogBoxParamW then hands
// the window to run_modal. run_modal plays the queued user actions from the dialog's script and
// cancels the dialog when they run out, while EndDialog only marks it ended, hides it and
// re-enables the owner, so the loop sees the flag and destroys the window. DefDlgProcW first asks
// the dialog procedure stored at DWLP_DLGPROC and applies the dialog manager's defaults only when
// that declines. Because any message sent may run code that destroys the dialog, each step checks
// IsWindow before going on.
bool is_class(HWND hwnd, const wchar_t* name) {
  wchar_t buf[64];
  if (!GetClassNameW(hwnd, buf, 64)) return false;
  return wcscasecmp(buf, name) == 0;
}

// A control can take focus only if it is visible, enabled and not being destroyed.
bool focusable(HWND hwnd) {
  Window* w = find(hwnd);
  return w && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// The control a dialog gives the focus back to when it is activated again.
HWND focus_target(HWND dialog) {
  // The saved control is used only while it is still a child and can take focus; otherwise the
  // first tab stop.
  DialogData* d = dialog_data(dialog);
  if (d && d->saved_focus && IsChild(dialog, d->saved_focus) && focusable(d->saved_focus)) return d->saved_focus;
  return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

}  // namespace

DialogData::~DialogData() {
  // Only a font made from the template is deleted; stock fonts are never owned.
  if (owned_font) DeleteObject(owned_font);
}

WindowFontScope::WindowFontScope(HDC hdc, const Window& w)
    : hdc_(hdc), old_(SelectObject(hdc, w.font ? static_cast<HGDIOBJ>(w.font) : GetStockObject(SYSTEM_FONT))) {}

WindowFontScope::~WindowFontScope() {
  if (old_) SelectObject(hdc_, old_);
}

DialogData* dialog_data(HWND hwnd) {
  Window* w = find(hwnd);
  return w ? w->dialog.get() : nullptr;
}

void dialog_focus(HWND dialog, HWND control) {
  if (!control || !IsChild(dialog, control)) return;
  // An edit control gets all of its text selected before it takes the focus.
  if (is_class(control, L"Edit")) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

HWND create_dialog(HINSTANCE instance, const zres::DialogTemplate& tpl, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal) {
  ensure_system_classes();
  // A null owner is allowed; a stale handle fails with ERROR_INVALID_WINDOW_HANDLE.
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto data = std::make_unique<DialogData>();
  data->template_id = tpl.id;
  data->modal = modal;
  data->base_x = gdi::font::kDialogBaseX;
  data->base_y = gdi::font::kDialogBaseY;
  data->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if ((tpl.style & DS_SETFONT) && !tpl.font_face.empty()) {
    // The template's font, at 96 pixels per inch. The dialog units stay those of the system font,
    // so that the layout is the one the template was made for (docs/window-system.md).
    LOGFONTW lf{};
    // Points to pixels at 96 per inch, rounded: 8 points gives (768 + 36) / 72 = 11, and the
    // negative sign asks for a character height of 11.
    lf.lfHeight = -((tpl.font_size * 96 + 36) / 72);
    lf.lfWeight = FW_NORMAL;
    // At most LF_FACESIZE - 1 characters are copied into the zeroed name, so it stays terminated.
    tpl.font_face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    if (HFONT made = CreateFontIndirectW(&lf)) data->font = data->owned_font = made;
  }
  const int bx = data->base_x, by = data->base_y;
  const HFONT font = data->font;

  // The frame is made hidden so it only appears after its controls and WM_INITDIALOG are done.
  DWORD style = tpl.style & ~WS_VISIBLE;
  DWORD ex_style = tpl.ex_style;
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  if (!(style & WS_CHILD)) ex_style |= WS_EX_CONTROLPARENT;
  // A bare Window with the final styles gives the frame insets, so the outer size is the
  // template's client size plus the frame.
  Window probe;
  probe.style = style;
  probe.ex_style = ex_style;
  const RECT in = nonclient_insets(probe);
  // Dialog units scale x by base_x/4 and y by base_y/8; with bases of 6 and 13, 200 × 80 units
  // give a 300 × 130 client.
  const int cw = tpl.cx * bx / 4, ch = tpl.cy * by / 8;
  int x = tpl.x * bx / 4, y = tpl.y * by / 8;
  // DS_CENTER centres on the screen; otherwise a top-level dialog with an owner is placed relative
  // to the owner's client origin, and a child keeps coordinates relative to its parent.
  if (style & DS_CENTER) {
    x = (GetSystemMetrics(SM_CXSCREEN) - cw) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - ch) / 2;
  } else if (owner && !(style & WS_CHILD)) {
    const POINT o = client_origin_on_screen(owner);
    x += o.x;
    y += o.y;
  }
  const bool scripted_possible = modal;
  const HWND dlg = create_window(ex_style, WC_DIALOG, tpl.caption.c_str(), style, x, y, cw + in.left + in.right,
                                 ch + in.top + in.bottom, owner, nullptr, instance, nullptr, std::move(data));
  if (!dlg) return nullptr;
  // A handler that throws while the dialog is being made leaves no half-made dialog behind.
  struct Unmade {
    HWND dlg;
    bool done = false;
    ~Unmade() {
      if (!done && IsWindow(dlg)) DestroyWindow(dlg);
    }
  } unmade{dlg};
  DialogData* d = dialog_data(dlg);
  // The procedure is stored before WM_SETFONT and WM_INITDIALOG, so DefDlgProcW can forward those
  // to it.
  SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  size_t log_index = record_dialog_open(tpl.id, modal, dlg, false);
  d->log_index = log_index;
  // Only modal dialogs take a script; run_modal plays its actions.
  if (scripted_possible) take_script(tpl.id, *d, log_index);

  if ((tpl.style & DS_SETFONT) || !tpl.font_face.empty())
    SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // A WM_SETFONT handler may have destroyed the dialog.
  if (!IsWindow(dlg)) return nullptr;

  for (const zres::DialogItem& item : tpl.items) {
    DWORD cstyle = item.style | WS_CHILD;
    // Every control is made as a child that does not send WM_PARENTNOTIFY.
    DWORD cex = item.ex_style | WS_EX_NOPARENTNOTIFY;
    // The dialog manager's 3-D look: a bordered edit or list gets a sunken client edge.
    if ((cstyle & WS_BORDER) && (wcscasecmp(item.window_class.c_str(), L"Edit") == 0 ||
                                 wcscasecmp(item.window_class.c_str(), L"ListBox") == 0)) {
      cstyle &= ~WS_BORDER;
      cex |= WS_EX_CLIENTEDGE;
    }
    // A numeric text is passed as an ordinal through MAKEINTRESOURCEW.
    const LPCWSTR name = item.text_ordinal >= 0 ? MAKEINTRESOURCEW(item.text_ordinal) : item.text.c_str();
    const HWND ctl = CreateWindowExW(cex, item.window_class.c_str(), name, cstyle, item.x * bx / 4, item.y * by / 8,
                                     item.cx * bx / 4, item.cy * by / 8, dlg,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
    // Making a control may run code that destroys the dialog.
    if (!IsWindow(dlg)) return nullptr;
    if (!ctl) {
      // With DS_NOFAILCREATE a control that cannot be made is left out and the rest go on.
      if (style & DS_NOFAILCREATE) continue;
      automation_error(dlg, L"control " + std::to_wstring(item.id) + L" of class \"" + item.window_class +
                                L"\" could not be made; the dialog is not made");
      DestroyWindow(dlg);
      return nullptr;
    }
    SendMessageW(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  const HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // WM_INITDIALOG gets the first tab stop; a non-zero answer asks for the focus to be set there,
  // if it is still a child that can take focus.
  const LRESULT set_focus = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  if (set_focus && first && IsChild(dlg, first) && focusable(first)) dialog_focus(dlg, first);
  if (!IsWindow(dlg)) return nullptr;
  for (Observer* o : observers()) o->dialog_opened(dlg, tpl.id, modal);
  // A modeless dialog appears here only if its template was visible and it was not ended during
  // initialisation; a modal one is shown by run_modal.
  if (!modal && (tpl.style & WS_VISIBLE) && !dialog_data(dlg)->ended) ShowWindow(dlg, SW_SHOW);
  unmade.done = true;
  return IsWindow(dlg) ? dlg : nullptr;
}

INT_PTR run_modal(HWND dlg) {
  // The hold keeps the Window and its DialogData alive while the loop runs, even through a
  // destroy.
  std::shared_ptr<Window> keep = hold(dlg);
  if (!keep || !keep->dialog) return -1;
  DialogData* d = keep->dialog.get();
  const HWND owner = keep->owner;
  // The owner is disabled only if it was enabled, and the flag records it so it is re-enabled
  // exactly once.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    d->owner_disabled = true;
  }
  // A handler that throws ends the dialog on its way out: the window goes, the owner is enabled.
  struct Unwind {
    HWND dlg, owner;
    DialogData* d;
    bool done = false;
    ~Unwind() {
      if (done) return;
      if (d->owner_disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
      d->owner_disabled = false;
      if (IsWindow(dlg)) DestroyWindow(dlg);
    }
  } unwind{dlg, owner, d};
  if (!d->ended && IsWindow(dlg)) ShowWindow(dlg, SW_SHOW);
  bool by_system = false;
  while (IsWindow(dlg) && !d->ended) {
    settle();
    if (!IsWindow(dlg) || d->ended) break;
    // Stopping the automation empties the script, so the dialog is cancelled next.
    if (automation_stopped()) d->script.clear();
    if (!d->script.empty()) {
      UserAction action = std::move(d->script.front());
      d->script.pop_front();
      for (Observer* o : observers()) o->action_started(dlg, d->template_id, action);
      perform(dlg, action);
      for (Observer* o : observers()) o->action_done(dlg, d->template_id, action);
      continue;
    }
    // Nothing left for the user to do: cancel, as the Escape key does.
    by_system = true;
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
    settle();
    // If the IDCANCEL handler did not end the dialog, it is ended with IDCANCEL.
    if (IsWindow(dlg) && !d->ended) EndDialog(dlg, IDCANCEL);
    break;
  }
  // A dialog destroyed without EndDialog returns 0.
  const INT_PTR result = d->ended ? d->result : 0;
  record_dialog_end(*d, by_system);
  if (d->owner_disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  d->owner_disabled = false;
  if (IsWindow(dlg)) DestroyWindow(dlg);
  unwind.done = true;
  settle();
  return result;
}

}  // namespace zwin::detail

using namespace zwin::detail;

extern "C" {

LRESULT WINAPI DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!find(dialog)) return 0;
  const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  // DWLP_MSGRESULT is reset so a procedure that handles a message without setting it returns 0.
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
  INT_PTR handled = proc ? proc(dialog, message, wparam, lparam) : 0;
  // The procedure may destroy the dialog; its answer is then returned as is.
  if (!find(dialog)) return handled;
  if (handled) {
    switch (message) {
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSTATIC:
      case WM_COMPAREITEM:
      // For these messages the procedure's own return value is the result; for all others a
      // handled message returns DWLP_MSGRESULT.
      case WM_INITDIALOG: return handled;
      default: return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
  }
  DialogData* d = dialog_data(dialog);
  switch (message) {
    case WM_INITDIALOG: return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dialog, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CLOSE:
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_ACTIVATE:
      // On activation, focus that lies outside the dialog goes back to the saved control or first
      // tab stop, or to the dialog itself when there is none.
      if (LOWORD(wparam) != WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (!focus || (focus != dialog && !IsChild(dialog, focus))) {
          const HWND target = focus_target(dialog);
          SetFocus(target ? target : dialog);
        }
      }
      return 0;
    case WM_SETFOCUS: {
      const HWND target = focus_target(dialog);
      if (target) SetFocus(target);
      return 0;
    }
    case DM_GETDEFID: {
      // An id set by DM_SETDEFID comes first; otherwise the first BS_DEFPUSHBUTTON child in child
      // order, with DC_HASDEFID in the high word.
      if (d && d->default_id) return MAKELONG(d->default_id, DC_HASDEFID);
      Window* w = find(dialog);
      for (HWND c : w->children) {
        Window* cw = find(c);
        if (cw && is_class(c, L"Button") && (cw->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
          return MAKELONG(cw->id, DC_HASDEFID);
      }
      return 0;
    }
    case DM_SETDEFID:
      if (d) d->default_id = static_cast<int>(wparam);
      return TRUE;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d ? d->font : nullptr);
    case WM_SETFONT:
      // A null font is ignored; owned_font is left as it was.
      if (d && wparam) d->font = reinterpret_cast<HFONT>(wparam);
      return 0;
    default: return DefWindowProcW(dialog, message, wparam, lparam);
  }
}

HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  // Only integer resource ids are looked up; string names fail.
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  const zres::DialogTemplate* tpl =
      zres::find_dialog(instance, static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  if (!tpl) return nullptr;
  return create_dialog(instance, *tpl, owner, proc, param, false);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  if (!name || !IS_INTRESOURCE(name)) return -1;
  const zres::DialogTemplate* tpl =
      zres::find_dialog(instance, static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  if (!tpl) return -1;
  const HWND dlg = create_dialog(instance, *tpl, owner, proc, param, true);
  if (!dlg) return -1;
  return run_modal(dlg);
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  DialogData* d = dialog_data(dialog);
  if (!d) {
    SetLastError(IsWindow(dialog) ? ERROR_WINDOW_NOT_DIALOG : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Repeated calls overwrite the result, but observers are told and the owner re-enabled only on
  // the first.
  const bool first = !d->ended;
  d->ended = true;
  d->result = result;
  if (first) {
    for (zwin::Observer* o : observers()) o->dialog_ended(dialog, d->template_id, result);
    if (d->owner_disabled) {
      Window* w = find(dialog);
      if (w && IsWindow(w->owner)) EnableWindow(w->owner, TRUE);
      d->owner_disabled = false;
    }
  }
  record_dialog_end(*d, false);
  // The dialog is hidden, not destroyed; run_modal destroys a modal one when it sees ended.
  if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  Window* w = find(dialog);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Searches direct children only and returns the first with a matching id.
  for (HWND c : w->children) {
    Window* cw = find(c);
    if (cw && cw->id == id) return c;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  const HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  // The buffer is emptied first, so a missing control leaves an empty string.
  if (buffer && size > 0) buffer[0] = L'\0';
  const HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(GetWindowTextW(item, buffer, size)) : 0;
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  // With is_signed the value is read as an int, so 0xFFFFFFFF is written as "-1".
  const std::wstring text = is_signed ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
  return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed) {
  if (ok) *ok = FALSE;
  wchar_t buf[64];
  const HWND item = GetDlgItem(dialog, id);
  // Texts of 63 characters or more are rejected, so the whole text fits the buffer.
  if (!item || GetWindowTextLengthW(item) >= 63) return 0;
  GetWindowTextW(item, buf, 64);
  std::wstring s = buf;
  while (!s.empty() && std::iswspace(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::iswspace(s[i])) ++i;
  bool negative = false;
  // Whitespace around the number is trimmed and a leading '-' is accepted only when signed; " -12
  // " gives -12, returned as UINT 0xFFFFFFF4.
  if (i < s.size() && is_signed && s[i] == L'-') {
    negative = true;
    ++i;
  }
  if (i >= s.size()) return 0;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < L'0' || s[i] > L'9') return 0;
    v = v * 10 + (s[i] - L'0');
    // Checked after each digit, so a long run of digits is rejected before it can overflow.
    if (v > 0xFFFFFFFFLL) return 0;
  }
  if (negative) v = -v;
  // Signed values must fit in int (-2147483648 passes), unsigned in 32 bits; "4294967296" returns
  // 0 with ok left FALSE.
  if (is_signed ? (v < INT_MIN || v > INT_MAX) : v > 0xFFFFFFFFLL) return 0;
  if (ok) *ok = TRUE;
  return static_cast<UINT>(v);
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  const HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!find(dialog)) return FALSE;
  // Ids in the range with no control are skipped by CheckDlgButton.
  for (int id = first; id <= last; ++id) CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageW(item, message, wparam, lparam) : 0;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  DialogData* d = dialog_data(dialog);
  if (!d || !rect) return FALSE;
  // Uses the dialog's stored base units, not those of the font it was given.
  rect->left = rect->left * d->base_x / 4;
  rect->right = rect->right * d->base_x / 4;
  rect->top = rect->top * d->base_y / 8;
  rect->bottom = rect->bottom * d->base_y / 8;
  return TRUE;
}

LONG WINAPI GetDialogBaseUnits() {
  return MAKELONG(zwin::gdi::font::kDialogBaseX, zwin::gdi::font::kDialogBaseY);
}

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Window* w = find(dialog);
  if (!w) return nullptr;
  std::vector<HWND> items;
  for (HWND c : w->children) {
    Window* cw = find(c);
    // Candidates are direct children with WS_TABSTOP that are visible and enabled.
    if (cw && (cw->style & WS_TABSTOP) && focusable(c)) items.push_back(c);
  }
  if (items.empty()) return nullptr;
  if (!control) return previous ? items.back() : items.front();
  const std::vector<HWND>& all = w->children;
  auto at = std::find(all.begin(), all.end(), control);
  if (at == all.end()) return items.front();
  const size_t n = all.size();
  size_t i = static_cast<size_t>(at - all.begin());
  // Walks all children in order from control, wrapping, to the next candidate: with children A, B,
  // C where A and C are tab stops, forward from C gives A; a control that is the only candidate
  // gets itself back.
  for (size_t step = 0; step < n; ++step) {
    i = previous ? (i + n - 1) % n : (i + 1) % n;
    if (std::find(items.begin(), items.end(), all[i]) != items.end()) return all[i];
  }
  return control;
}

}  // extern "C"
