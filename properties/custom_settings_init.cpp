// Opening the Custom Properties dialog: the working settings file and the per-paper store, the
// dialog palette of 256-colour displays, and every control filled from the configuration's custom
// data items (docs/custom-properties.md).
#include <plotcfg/vt_plotter_caps.h>
#include <plotcfg/vt_rescolormem.h>
#include <vorla/vt_palette.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "properties/custom_settings.h"
#include "properties/properties_texts.h"
#include "properties/settings_messages.h"
#include "properties/settings_store.h"
#include "res/resource.h"

namespace {

constexpr int kPaletteSize = 256;
constexpr int kCubeFirstIndex = 10;
constexpr int kGreyFirstIndex = 226;

// Shows one of the dialog's error messages (stop icon, OK).
void show_error(CWnd& dialog, const wchar_t* text) {
  dialog.MessageBox(text, customPropertiesTexts.errorCaption, MB_OK | MB_ICONHAND);
}

// The default text into settingsText (the composition always fits its buffer).
void compose_defaults() {
  if (composeDefaultSettingsText(settingsText, sizeof settingsText) == 0) settingsText[0] = 0;
}

// Names the working file, reads and checks it, and fills settingsText and paperBlockStore with its
// valid text or the default text. A valid file is only read. A missing or invalid one is replaced by the
// default text (an invalid one after its message), under the lock and only if it is still so (a
// file another dialog wrote meanwhile is taken as it is); a failed replacement is not reported, as
// the next opening tries again. A file that exists but cannot be read is left alone: the dialog
// works on the defaults and says so, and OK later puts only what the user changed onto the file.
// A file that is not the user's own regular file (another user's, a link, a FIFO) is not read at
// all: the dialog works on the defaults and says what it is and what to do. Without a working file
// at all the defaults are used in memory.
void load_working_settings(CWnd& dialog) {
  if (!locateWorkingSettingsFile()) {
    compose_defaults();
    show_error(dialog, customPropertiesTexts.settingsFolderUnusable);
    extractAllPaperBlocks(settingsText);
    rememberPaperBlockBaseline(false);
    return;
  }
  Foreign_File foreign;
  Settings_Read_Result read = readWorkingSettingsText(workingSettingsFile, settingsText, sizeof settingsText, &foreign);
  if (read == Settings_Read_Result::invalid) show_error(dialog, customPropertiesTexts.settingsFileIncorrect);
  if (read == Settings_Read_Result::invalid || read == Settings_Read_Result::missing) {
    const Settings_File_Lock lock(workingSettingsFile);
    if (lock.held()) read = readWorkingSettingsText(workingSettingsFile, settingsText, sizeof settingsText, &foreign);
    if (read == Settings_Read_Result::invalid || read == Settings_Read_Result::missing) {
      compose_defaults();
      if (lock.held()) writeSettingsFileSafely(workingSettingsFile, settingsText, std::strlen(settingsText));
    }
  }
  const bool from_file = read != Settings_Read_Result::unreadable && read != Settings_Read_Result::foreign;
  if (read == Settings_Read_Result::unreadable) {
    compose_defaults();
    CString text;
    text.Format(customPropertiesTexts.settingsFileUnreadable, workingSettingsFile);
    show_error(dialog, text);
  }
  if (read == Settings_Read_Result::foreign) {
    compose_defaults();
    CString text;
    text.Format(customPropertiesTexts.settingsFileNotUsable, workingSettingsFile,
                static_cast<LPCWSTR>(foreignReason(foreign)));
    text += L' ';
    text += customPropertiesTexts.removeIt;
    text += L'\n';
    text += customPropertiesTexts.settingsUnusableAtOpening;
    show_error(dialog, text);
  }
  extractAllPaperBlocks(settingsText);
  rememberPaperBlockBaseline(from_file);
}

// Makes dialogPalette once per process on a display with a 256-entry system palette: the system's
// static entries, a 6 x 6 x 6 colour cube from index 10 and a grey ramp after it, every made entry
// with PC_NOCOLLAPSE.
void make_dialog_palette() {
  if (dialogPalette) return;  // made by an earlier dialog: it stays as it is
  std::vector<unsigned char> room(sizeof(LOGPALETTE) + (kPaletteSize - 1) * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(room.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = kPaletteSize;
  const HDC screen = CreateCompatibleDC(nullptr);
  const UINT read = screen ? GetSystemPaletteEntries(screen, 0, kPaletteSize, logical->palPalEntry) : 0;
  if (screen) DeleteDC(screen);
  if (read < kPaletteSize) return;  // a true-colour display reads none

  VT_Color_Cube cube(VT_Int_RGB{2, 2, 2}, 1.0f, 0);
  cube.set_levels(VT_Int_RGB{6, 6, 6});
  const int cube_entries = cube.validate();
  cube.set_first_index(kCubeFirstIndex);
  VT_Palette palette;
  if (!palette.install(cube)) return;
  const int greys = 236 - cube_entries;
  for (int i = 0; i < greys; ++i) {
    const int index = kGreyFirstIndex + i;
    if (palette.entry_helper(index) != index) return;
    const auto g = static_cast<uint32_t>(i * 255 / (greys - 1));
    if (VT_Palette_Entry* entry = palette.writable_entry(index)) entry->color = vt_color_word(g, g, g, 0xFF);
  }
  for (int index = kCubeFirstIndex; index < kCubeFirstIndex + cube_entries + greys; ++index) {
    const VT_Palette_Entry* entry = palette.entry(index);
    if (!entry) continue;
    logical->palPalEntry[index] =
        PALETTEENTRY{static_cast<BYTE>(entry->color >> 16), static_cast<BYTE>(entry->color >> 8),
                     static_cast<BYTE>(entry->color), PC_NOCOLLAPSE};
  }
  auto made = std::make_unique<CPalette>();
  if (made->CreatePalette(logical)) dialogPalette = std::move(made);
}

}  // namespace

BOOL CDlgCustomSettings::OnInitDialog() {
  load_working_settings(*this);

  m_pickedColor = -1;
  CDialog::OnInitDialog();

  make_dialog_palette();

  // The configuration context: colour mode and resolution fix the key families from here on.
  const VT_Smart_Pointer<VT_Plotter_Capabilities> caps =
      m_definition ? m_definition->get_plotter_capabilities() : nullptr;
  const VT_Smart_Pointer<VT_Plotter_Configuration> config =
      m_definition ? m_definition->get_plotter_configuration() : nullptr;
  const VT_Smart_Pointer<VT_Custom_Configurations> items = config ? config->get_custom_configuration() : nullptr;
  const VT_Smart_Pointer<VT_Custom_Capabilities> capabilities = caps ? caps->get_custom_capabilities() : nullptr;
  if (const auto rcm = config ? config->get_res_color_mem_configuration() : nullptr) {
    if (const auto entry = rcm->get_selected_entry()) {
      m_colorMode = is_color_count(entry->get_color_count()) ? 1 : 0;
      float y = 0.0f;
      entry->get_resolution(m_resolutionX, y);
    }
  }

  // The item of an entry (stored in m_configItems) and its value: Long keys as 32-bit integers,
  // the switches as 1 or 0. `with_capability` asks for a capability of the same name too.
  const auto find_item = [&](std::size_t slot) {
    m_configItems[slot] = items ? items->find_by_name(configItemKey(slot)) : nullptr;
    return m_configItems[slot];
  };
  const auto value_of = [](const VT_Smart_Pointer<VT_Custom_Config_Item>& item) -> int32_t {
    const VT_Smart_Pointer<VT_Custom_Data> data = item->get_custom_data();
    return data ? data->get_long_value() : 0;
  };
  const auto read_with_capability = [&](std::size_t slot, int32_t fallback) -> int32_t {
    const auto item = find_item(slot);
    const bool offered = capabilities && capabilities->find_by_name(configItemKey(slot));
    return item && offered ? value_of(item) : fallback;
  };

  for (std::size_t slot = 0; slot < kItemDeviceId; ++slot) m_configItems[slot] = nullptr;

  // Colour slots: a combo is filled only when its key's item exists.
  for (std::size_t k = 0; k < kColorSlotCount; ++k) {
    Raster_Color_Slot& slot = m_colorSlots[k];
    slot.otherIndex = 0;
    slot.text.LoadString(IDS_COLOR_WHITE);
    m_customColors[k] = -1;
    slot.combo.m_customColor = -1;
    if (const auto item = find_item(kItemCompareColor1 + k)) {
      slot.color = value_of(item);
      if (k < 3) {
        fillCompareColorCombo(slot.combo, slot.color, slot.text);
      } else {
        fillSwapColorCombo(slot.combo, slot.color, slot.text);
      }
      slot.otherIndex = kOtherColorsEntry;
    }
  }
  int* const switches[] = {&m_changeColor, &m_draw2Black, &m_convertColor1, &m_convertColor2, &m_convertColor3};
  for (std::size_t slot = kItemChangeColor; slot < kItemCompareColor1; ++slot) {
    if (const auto item = find_item(slot)) *switches[slot] = value_of(item) != 0 ? 1 : 0;
  }
  applySubstitutionRules();

  // The values read only where the capabilities offer the key too.
  m_deviceId = read_with_capability(kItemDeviceId, 0);
  m_cartrigeOpt = read_with_capability(kItemCartrigeOpt, 0);
  m_color4Mode = read_with_capability(kItemColor4Mode, 0);
  m_paperIndexMk = read_with_capability(kItemPaperKindMk, 0);
  m_paperIndexPk = read_with_capability(kItemPaperKindPk, 0);
  fillPaperTypeList();
  m_colorCorrectMode = read_with_capability(kItemColorCorrectMode, 0);
  fillQualityList();
  SetDlgItemText(IDC_QUALITY_LABEL, uses360() ? customPropertiesTexts.qualityFast : customPropertiesTexts.qualityHigh);
  // The current paper's values; a thickness read from nowhere is the thinnest, never 0.
  for (const Per_Paper_Value& value : perPaperValues) {
    paperValue(value) = read_with_capability(value.configItem, value.field == &Raster_Paper_Params::paperthick ? 1 : 0);
  }
  fillGammaList();
  showBidirectional();
  // What the dialog starts from for the current paper: OK tells the user's changes by it.
  rememberPaperBlockStart(paperBlockBuffer(m_resolutionX, m_cartrigeOpt, currentPaperIndex(), m_colorMode),
                          currentPaperValues());

  UpdateData(FALSE);
  return TRUE;
}
