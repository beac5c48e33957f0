// The colour picker module color.dll: InitColorDLL and DoColorDialog (colorpicker/color_dll.h).
// DoColorDialog shows a modal dialog of the module's own resources with the 256 colours of the
// numbering; the automation's queued answer (zwin::queue_color_choice) is carried out on it as the
// user's clicks. Every call is recorded for tests (zwin::color_picker_calls).
//
// The module is built apart from its callers, with no class library of its own: of the caller's
// device-context object it reads only the context handle.
#include <afx/ui.h>

#include <optional>
#include <string>

#include "color_grid.h"
#include "colorpicker/color_dll.h"
#include "picker_resource.h"
#include "win/automation.h"

#define COLOR_DLL_EXPORT extern "C" __attribute__((visibility("default")))

// Nothing needs preparing: the picker registers its window class for the length of each
// DoColorDialog call. Answers 1.
COLOR_DLL_EXPORT int32_t InitColorDLL() {
  zwin::record_color_picker_init();
  return 1;
}

// The variant of the module without DoColorDialog, for tests of callers, is built from this file too.
#ifndef COLOR_PICKER_WITHOUT_DIALOG
namespace {

using namespace colorpicker;

constexpr int32_t kNoChoice = -1;
constexpr int32_t kColorCount = 256;

// What one DoColorDialog call hands its dialog, and what the dialog hands back.
struct PickerCall {
  HINSTANCE module = nullptr;
  int current = -1;            // the cell selected when the dialog opens; -1 for none
  HPALETTE palette = nullptr;  // the caller's palette, or null
  int chosen = -1;             // the cell selected when OK was pressed
};

// The context handle of the caller's device-context object. The module carries no class library,
// so it has no type information of the object: its dynamic type is not checked here.
__attribute__((no_sanitize("vptr"))) HDC context_handle_of(const CDC* dc) { return dc ? dc->m_hDC : nullptr; }

// This module's handle, found from an address inside it.
HINSTANCE own_module() {
  static const int anchor = 0;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&anchor), &module))
    return nullptr;
  return module;
}

std::wstring load_text(HINSTANCE module, UINT id) {
  const wchar_t* text = nullptr;
  const int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

void show_selection(HWND dialog, const PickerCall& call) {
  const auto selected = static_cast<int>(SendDlgItemMessageW(dialog, IDC_COLOR_GRID, kGridGetSel, 0, 0));
  std::wstring text = load_text(call.module, selected >= 0 ? IDS_SELECTED : IDS_NOTHING_SELECTED);
  if (selected >= 0) text += L" " + std::to_wstring(selected);
  SetDlgItemTextW(dialog, IDC_COLOR_SELECTED, text.c_str());
}

INT_PTR CALLBACK picker_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* call = reinterpret_cast<PickerCall*>(lparam);
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    const HWND grid = GetDlgItem(dialog, IDC_COLOR_GRID);
    SendMessageW(grid, kGridSetPalette, reinterpret_cast<WPARAM>(call->palette), 0);
    SendMessageW(grid, kGridSetSel, static_cast<WPARAM>(call->current), 0);
    show_selection(dialog, *call);
    return TRUE;
  }
  auto* call = reinterpret_cast<PickerCall*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message != WM_COMMAND || !call) return FALSE;
  switch (LOWORD(wparam)) {
    case IDOK:
      call->chosen = static_cast<int>(SendDlgItemMessageW(dialog, IDC_COLOR_GRID, kGridGetSel, 0, 0));
      EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case IDC_COLOR_GRID:
      if (HIWORD(wparam) == kGridSelChange) show_selection(dialog, *call);
      return TRUE;
    default: return FALSE;
  }
}

// The user's answer queued for this picker, as clicks on its dialog: a cell and OK, or Cancel.
void script_queued_choice() {
  const std::optional<int> choice = zwin::take_color_choice();
  if (!choice) return;
  namespace act = zwin::act;
  if (*choice < 0 || *choice >= kCells) {
    zwin::script_dialog(IDD_COLOR_PICKER, {act::click(IDCANCEL)});
    return;
  }
  // The grid's size as the dialog manager makes it from the template.
  const LONG units = GetDialogBaseUnits();
  const RECT cell =
      grid_layout(COLOR_GRID_CX * LOWORD(units) / 4, COLOR_GRID_CY * HIWORD(units) / 8).cell(*choice);
  const POINT centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  zwin::script_dialog(IDD_COLOR_PICKER, {act::click_at(IDC_COLOR_GRID, centre), act::click(IDOK)});
}

// Shows the picker; the chosen cell, or kNoChoice.
int32_t run_picker(int32_t current, HPALETTE palette, bool* shown) {
  PickerCall call;
  call.module = own_module();
  if (!call.module) return kNoChoice;
  // The grid's class lives only while the picker is up, so the module can be unloaded at any time.
  struct ClassRegistration {
    HINSTANCE module;
    bool own = false;
    ~ClassRegistration() {
      if (own) unregister_grid_class(module);
    }
  } registration{call.module};
  WNDCLASSEXW existing;
  registration.own = !GetClassInfoExW(call.module, kGridClass, &existing);
  if (!register_grid_class(call.module)) {
    registration.own = false;
    return kNoChoice;
  }
  call.current = current >= 0 && current < kCells ? current : -1;
  call.palette = palette;
  script_queued_choice();
  const INT_PTR result = DialogBoxParamW(call.module, MAKEINTRESOURCEW(IDD_COLOR_PICKER), GetActiveWindow(),
                                         picker_proc, reinterpret_cast<LPARAM>(&call));
  *shown = result != -1;
  return result == IDOK && call.chosen >= 0 ? call.chosen : kNoChoice;
}

}  // namespace

COLOR_DLL_EXPORT int32_t DoColorDialog(CDC* dc, int32_t current, int32_t count, int32_t arg4, int32_t arg5) {
  zwin::ColorPickerCall record;
  record.current = current;
  record.count = count;
  record.arg4 = arg4;
  record.arg5 = arg5;
  record.result = kNoChoice;
  try {
    HDC hdc = context_handle_of(dc);
    if (hdc && GetObjectType(hdc) != OBJ_MEMDC && GetObjectType(hdc) != OBJ_DC) hdc = nullptr;
    record.has_context = hdc != nullptr;
    record.context = hdc;
    record.context_type = hdc ? GetObjectType(hdc) : 0;
    auto palette = hdc ? static_cast<HPALETTE>(GetCurrentObject(hdc, OBJ_PAL)) : nullptr;
    if (palette == GetStockObject(DEFAULT_PALETTE)) palette = nullptr;
    record.palette = palette;
    // The picker knows only its own numbering of 256 colours.
    if (count == kColorCount) record.result = run_picker(current, palette, &record.shown);
  } catch (...) {
    record.result = kNoChoice;  // nothing may leave through a C entry point
  }
  zwin::record_color_picker_call(record);
  return record.result;
}
#endif
