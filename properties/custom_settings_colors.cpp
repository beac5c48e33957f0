// The upper half of the Custom Properties dialog: the substitution switches and rows with their
// enable rules, and the colour combos' close-up with the colour picker.
#include <colorpicker/color_dll.h>
#include <plotcfg/vt_plotter_caps.h>

#include <algorithm>

#include "properties/custom_settings.h"
#include "properties/properties_globals.h"
#include "res/resource.h"

namespace {

void enable_control(CWnd& dialog, int id, bool enable) {
  if (CWnd* control = dialog.GetDlgItem(id)) control->EnableWindow(enable);
}

constexpr int kRowChecks[] = {IDC_CONVERT_COLOR1, IDC_CONVERT_COLOR2, IDC_CONVERT_COLOR3};

}  // namespace

void CDlgCustomSettings::enableSubstitutionRow(int row, bool enable) {
  enable_control(*this, kColorSlotControls[static_cast<std::size_t>(row)], enable);
  enable_control(*this, kColorSlotControls[static_cast<std::size_t>(row) + 3], enable);
}

// 1005 follows the master switch; the rows' boxes follow both switches; a row's combos follow its
// own box as well. The members are not touched, so switching back restores every row.
void CDlgCustomSettings::applySubstitutionRules() {
  const bool master = m_changeColor != 0;
  const bool rows = master && m_draw2Black == 0;
  const int row_members[] = {m_convertColor1, m_convertColor2, m_convertColor3};
  enable_control(*this, IDC_CONVERT_ALL_TO_BLACK, master);
  for (int row = 0; row < 3; ++row) {
    enable_control(*this, kRowChecks[row], rows);
    enableSubstitutionRow(row, rows && row_members[row] != 0);
  }
}

// ---- Handlers --------------------------------------------------------------------------------

// The switches and the row boxes flip their member, show it in their box and apply the rules; the
// rules give exactly what each switch's own change asks for, and keep a row disabled while a
// switch above it is off.
void CDlgCustomSettings::onApplyColorConversion() {
  m_changeColor = m_changeColor != 0 ? 0 : 1;
  CheckDlgButton(IDC_APPLY_COLOR_CONVERSION, static_cast<UINT>(m_changeColor));
  applySubstitutionRules();
}

void CDlgCustomSettings::onConvertAllToBlack() {
  m_draw2Black = m_draw2Black != 0 ? 0 : 1;
  CheckDlgButton(IDC_CONVERT_ALL_TO_BLACK, static_cast<UINT>(m_draw2Black));
  applySubstitutionRules();
}

void CDlgCustomSettings::onApplySubstitution(UINT id) {
  int* const members[] = {&m_convertColor1, &m_convertColor2, &m_convertColor3};
  for (int row = 0; row < 3; ++row) {
    if (static_cast<int>(id) != kRowChecks[row]) continue;
    int& member = *members[row];
    member = member != 0 ? 0 : 1;
    CheckDlgButton(kRowChecks[row], static_cast<UINT>(member));
    enableSubstitutionRow(row, m_changeColor != 0 && m_draw2Black == 0 && member != 0);
  }
}

namespace {

// An entry point of the colour picker library by name; null when it has none.
template <typename Fn>
Fn picker_entry(HINSTANCE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// Shows the colour picker with cell `current` marked and answers its choice, or -1 when there is no
// picker. The library is loaded into `library` (and initialised) when it is not loaded yet; a load
// that fails leaves it null, so the next call tries again. The picker draws through a memory
// context compatible with the dialog's, with dialogPalette selected when it exists; the context
// object deletes that context once, when it goes.
int32_t ask_color_picker(CWnd& dialog, HINSTANCE& library, int32_t current) {
  if (!library) {
    library = AfxLoadLibrary(kColorDllName);
    if (!library) return -1;
    if (const auto init = picker_entry<InitColorDLL_Fn>(library, kInitColorDllExport)) init();
  }
  const auto pick = picker_entry<DoColorDialog_Fn>(library, kDoColorDialogExport);
  if (!pick) return -1;
  const HDC window = ::GetDC(dialog.GetSafeHwnd());
  const HDC memory = ::CreateCompatibleDC(window);
  ::ReleaseDC(dialog.GetSafeHwnd(), window);
  if (!memory) return -1;
  CDC dc;
  dc.Attach(memory);
  if (dialogPalette) dc.SelectPalette(dialogPalette.get(), FALSE);
  return pick(&dc, current, 256, 0, 0);
}

}  // namespace

void CDlgCustomSettings::onColorComboCloseUp(UINT id) {
  const auto found = std::find(kColorSlotControls.begin(), kColorSlotControls.end(), static_cast<int>(id));
  if (found == kColorSlotControls.end()) return;
  const auto k = static_cast<std::size_t>(found - kColorSlotControls.begin());
  Raster_Color_Slot& slot = m_colorSlots[k];
  CColorComboBox& combo = slot.combo;
  const VT_Smart_Pointer<VT_Plotter_Capabilities> caps =
      m_definition ? m_definition->get_plotter_capabilities() : nullptr;
  const VT_Smart_Pointer<VT_Plotter_Configuration> config =
      m_definition ? m_definition->get_plotter_configuration() : nullptr;
  if (!caps || !config || !combo.GetSafeHwnd() || !m_configItems[kItemCompareColor1 + k]) return;

  m_pickedColor = m_customColors[k];
  // A list closed with nothing selected leaves the slot's colour as it is.
  const int selected = combo.GetCurSel();
  if (selected >= 0) {
    slot.color = static_cast<int32_t>(combo.GetItemData(selected));
    if (selected == slot.otherIndex) {
      const int32_t current = colorToPaletteIndex(slot.color);
      const int32_t chosen = ask_color_picker(*this, m_hColorDll, current);
      if (chosen >= 1 && chosen <= 255 && chosen != current) {
        slot.color = colorIndexPalette[static_cast<std::size_t>(chosen)];
        combo.m_customColor = slot.color;
        m_pickedColor = slot.color;
      }
    }
  }
  // The compare combos have no entry there: nothing changes in them.
  if (slot.otherIndex < combo.GetCount()) {
    combo.SetItemData(slot.otherIndex, static_cast<DWORD_PTR>(static_cast<uint32_t>(slot.color)));
  }
  selectColorEntry(combo, slot.color);
  m_customColors[k] = m_pickedColor;
}
