// OK of the Custom Properties dialog: the only place where the user's settings reach the host
// configuration. It writes every custom data item the dialog holds, keeps the current paper in the
// store, rewrites the working settings file, and writes the other resolution's items from the
// store (docs/custom-properties.md).
#include <plotcfg/vt_plotter_caps.h>

#include <array>
#include <cstring>

#include "properties/custom_settings.h"
#include "properties/properties_texts.h"
#include "properties/settings_messages.h"
#include "properties/settings_store.h"

namespace {

// The order OK writes the per-paper items in, and a failure names them in.
constexpr std::array<int32_t Raster_Paper_Params::*, perPaperValues.size()> kPaperItemWriteOrder = {
    &Raster_Paper_Params::gamma,       &Raster_Paper_Params::bothway,    &Raster_Paper_Params::mono,
    &Raster_Paper_Params::rolltension, &Raster_Paper_Params::feedoffset, &Raster_Paper_Params::inkdensity,
    &Raster_Paper_Params::delaytime,   &Raster_Paper_Params::pagedrying, &Raster_Paper_Params::paperthick,
    &Raster_Paper_Params::vacuum,      &Raster_Paper_Params::gap};
static_assert(
    [] {
      for (const Per_Paper_Value& value : perPaperValues) {
        std::size_t places = 0;
        for (const auto field : kPaperItemWriteOrder) places += field == value.field ? 1 : 0;
        if (places != 1) return false;
      }
      return true;
    }(),
    "kPaperItemWriteOrder names every per-paper value once: a value added to perPaperValues needs its place here");

}  // namespace

void CDlgCustomSettings::writePaperItems() {
  for (const auto field : kPaperItemWriteOrder) {
    const Per_Paper_Value& value = per_paper_value(field);
    writeConfigItem(value.configItem, paperValue(value));
  }
}

void CDlgCustomSettings::OnOK() {
  const VT_Smart_Pointer<VT_Plotter_Configuration> config =
      m_definition ? m_definition->get_plotter_configuration() : nullptr;
  if (!UpdateData(TRUE)) return;
  m_unwrittenItems.Empty();

  // The colour combos: the custom colours go back to the combos, the selected entries' colours to
  // the items. A combo without a selection keeps its item as it is.
  for (std::size_t k = 0; k < kColorSlotCount; ++k) {
    CColorComboBox& combo = m_colorSlots[k].combo;
    combo.m_customColor = m_customColors[k];
    const int selected = combo.GetSafeHwnd() ? combo.GetCurSel() : CB_ERR;
    if (selected >= 0) writeConfigItem(kItemCompareColor1 + k, static_cast<int32_t>(combo.GetItemData(selected)));
  }
  writeConfigItem(kItemChangeColor, m_changeColor);
  writeConfigItem(kItemDraw2Black, m_draw2Black);
  writeConfigItem(kItemConvertColor1, m_convertColor1);
  writeConfigItem(kItemConvertColor1 + 1, m_convertColor2);
  writeConfigItem(kItemConvertColor1 + 2, m_convertColor3);
  writeConfigItem(kItemDeviceId, m_deviceId);
  writeConfigItem(kItemPaperKindMk, m_paperIndexMk);
  writeConfigItem(kItemPaperKindPk, m_paperIndexPk);
  writeConfigItem(kItemColorCorrectMode, m_colorCorrectMode);
  writeConfigItem(kItemCartrigeOpt, m_cartrigeOpt);
  writeConfigItem(kItemColor4Mode, m_color4Mode);
  writePaperItems();

  // The store and the file: this dialog's changes go onto the working file as it is now (another
  // dialog may have saved since this one opened). The settings count as committed only once the
  // file holds them; a file that could not be written is left whole and the user hears what was
  // not saved (the items are written all the same: they are the host's).
  storePaperParams(currentPaperIndex(), m_resolutionX, m_cartrigeOpt, currentPaperValues(), m_colorMode);
  Settings_Save_Details details;
  const Settings_Save_Result saved = saveStoreToWorkingFile(&details);
  settingsCommitted = saved == Settings_Save_Result::saved;
  const CString not_saved = notSavedMessage(saved, details);
  if (!not_saved.IsEmpty()) MessageBox(not_saved, customPropertiesTexts.errorCaption, MB_OK | MB_ICONHAND);

  // The other resolution's family, from the store's block of the current paper there. Where the
  // store has no such block (photo-black cartridge, a paper index outside the list), or holds
  // defaults in place of a file that could not be read, nothing is written for that family.
  const bool other360 = !uses360();
  const char* block = paperBlockBuffer(other360 ? 360.0f : 720.0f, m_cartrigeOpt, currentPaperIndex(), m_colorMode);
  Raster_Paper_Params other{};
  if (paperStoreFromFile && block && parsePaperParams(block, places_of(other))) {
    takePaperValues(other);
    const VT_Smart_Pointer<VT_Custom_Configurations> items = config ? config->get_custom_configuration() : nullptr;
    for (const Per_Paper_Value& value : perPaperValues) {
      m_configItems[value.configItem] = items ? items->find_by_name(per_paper_key(value, other360)) : nullptr;
    }
    writePaperItems();
  }
  if (!m_unwrittenItems.IsEmpty()) {
    CString text;
    text.Format(customPropertiesTexts.configItemsNotWritten, static_cast<const wchar_t*>(m_unwrittenItems));
    MessageBox(text, customPropertiesTexts.errorCaption, MB_OK | MB_ICONHAND);
  }

  EndDialog(IDOK);
}
