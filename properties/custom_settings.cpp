// The Custom Properties dialog object: construction, message map, data exchange, Cancel,
// destruction, and the small helpers its operations share.
#include "properties/custom_settings.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "properties/settings_store.h"
#include "res/resource.h"

namespace {

// The per-paper value whose keys an entry holds; null for the other entries.
const Per_Paper_Value* per_paper_value_of_item(std::size_t slot) {
  for (const Per_Paper_Value& value : perPaperValues) {
    if (value.configItem == slot) return &value;
  }
  return nullptr;
}

}  // namespace

// The key of an entry for a resolution family and colour mode.
const wchar_t* config_item_key(std::size_t slot, bool family360, bool color_mode) {
  if (const Per_Paper_Value* value = per_paper_value_of_item(slot)) return per_paper_key(*value, family360);
  switch (slot) {
    case kItemDeviceId: return customKeyNames[kKeyDeviceId];
    case kItemPaperKindMk: return customKeyNames[kKeyPaperKindMkColor + (color_mode ? 0 : 1)];
    case kItemPaperKindPk: return customKeyNames[kKeyPaperKindMkColor + (color_mode ? 2 : 3)];
    case kItemColorCorrectMode: return customKeyNames[kKeyColorCorrectMode];
    case kItemCartrigeOpt: return customKeyNames[kKeyCartrigeOpt];
    case kItemColor4Mode: return customKeyNames[kKeyColor4Mode];
    default: return customKeyNames[slot];  // the switches and the colours: the first eleven keys
  }
}

bool is_per_resolution_item(std::size_t slot) { return per_paper_value_of_item(slot) != nullptr; }

BEGIN_MESSAGE_MAP(CDlgCustomSettings, CDialog)
  ON_BN_CLICKED(IDC_HELP_BUTTON, &CDlgCustomSettings::onHelp)
  ON_WM_HELPINFO()
  ON_BN_CLICKED(IDC_APPLY_COLOR_CONVERSION, &CDlgCustomSettings::onApplyColorConversion)
  ON_BN_CLICKED(IDC_CONVERT_ALL_TO_BLACK, &CDlgCustomSettings::onConvertAllToBlack)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_CONVERT_COLOR1, IDC_CONVERT_COLOR1, &CDlgCustomSettings::onApplySubstitution)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_CONVERT_COLOR2, IDC_CONVERT_COLOR2, &CDlgCustomSettings::onApplySubstitution)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_CONVERT_COLOR3, IDC_CONVERT_COLOR3, &CDlgCustomSettings::onApplySubstitution)
  ON_CONTROL_RANGE(CBN_CLOSEUP, IDC_COMPARE_COLOR1, IDC_COMPARE_COLOR1, &CDlgCustomSettings::onColorComboCloseUp)
  ON_CONTROL_RANGE(CBN_CLOSEUP, IDC_COMPARE_COLOR2, IDC_COMPARE_COLOR2, &CDlgCustomSettings::onColorComboCloseUp)
  ON_CONTROL_RANGE(CBN_CLOSEUP, IDC_COMPARE_COLOR3, IDC_COMPARE_COLOR3, &CDlgCustomSettings::onColorComboCloseUp)
  ON_CONTROL_RANGE(CBN_CLOSEUP, IDC_SWAP_COLOR1, IDC_SWAP_COLOR1, &CDlgCustomSettings::onColorComboCloseUp)
  ON_CONTROL_RANGE(CBN_CLOSEUP, IDC_SWAP_COLOR2, IDC_SWAP_COLOR2, &CDlgCustomSettings::onColorComboCloseUp)
  ON_CONTROL_RANGE(CBN_CLOSEUP, IDC_SWAP_COLOR3, IDC_SWAP_COLOR3, &CDlgCustomSettings::onColorComboCloseUp)
  ON_CBN_SELCHANGE(IDC_QUALITY, &CDlgCustomSettings::onQualitySelChange)
  ON_CBN_SELCHANGE(IDC_GAMMA, &CDlgCustomSettings::onGammaSelChange)
  ON_CBN_SELCHANGE(IDC_PAPER_TYPE, &CDlgCustomSettings::onPaperTypeSelChange)
  ON_BN_CLICKED(IDC_PAPER_CONFIG, &CDlgCustomSettings::onPaperConfig)
  ON_BN_CLICKED(IDC_EXPORT, &CDlgCustomSettings::onExport)
  ON_BN_CLICKED(IDC_IMPORT, &CDlgCustomSettings::onImport)
  ON_BN_CLICKED(IDC_BIDIRECTIONAL, &CDlgCustomSettings::onBidirectional)
END_MESSAGE_MAP()

CDlgCustomSettings::CDlgCustomSettings(VT_Smart_Pointer<VT_Plotter_Definition> definition, CWnd* parent)
    : CDialog(IDD_CUSTOM_PROPERTIES, parent), m_definition(std::move(definition)) {
  for (Raster_Color_Slot& slot : m_colorSlots) slot.text.LoadString(IDS_COLOR_WHITE);
}

void CDlgCustomSettings::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_APPLY_COLOR_CONVERSION, m_changeColor);
  DDX_Check(dx, IDC_CONVERT_ALL_TO_BLACK, m_draw2Black);
  DDX_Check(dx, IDC_CONVERT_COLOR1, m_convertColor1);
  DDX_Check(dx, IDC_CONVERT_COLOR2, m_convertColor2);
  DDX_Check(dx, IDC_CONVERT_COLOR3, m_convertColor3);
  for (std::size_t k = 0; k < kColorSlotCount; ++k) {
    DDX_Control(dx, kColorSlotControls[k], m_colorSlots[k].combo);
    DDX_CBString(dx, kColorSlotControls[k], m_colorSlots[k].text);
  }
  DDX_CBString(dx, IDC_QUALITY, m_qualityText);
  DDX_CBString(dx, IDC_GAMMA, m_gammaText);
  DDX_CBString(dx, IDC_PAPER_TYPE, m_paperText);
  // A palette colour that is none of the standard ones shows in the slot's Other Colors entry.
  for (Raster_Color_Slot& slot : m_colorSlots) {
    if (std::find(standardColorValues.begin(), standardColorValues.end(), slot.color) != standardColorValues.end()) {
      continue;
    }
    if (std::find(colorIndexPalette.begin() + 1, colorIndexPalette.end(), slot.color) != colorIndexPalette.end()) {
      slot.combo.m_customColor = slot.color;
    }
  }
}

void CDlgCustomSettings::OnCancel() {
  settingsCommitted = false;
  CDialog::OnCancel();
}

bool CDlgCustomSettings::uses360() const { return uses_360_keys(m_resolutionX); }

const wchar_t* CDlgCustomSettings::configItemKey(std::size_t slot) const {
  return config_item_key(slot, uses360(), m_colorMode != 0);
}

int CDlgCustomSettings::currentPaperIndex() const { return m_cartrigeOpt != 0 ? m_paperIndexPk : m_paperIndexMk; }

// The values without a currentPaperParams field are the dialog's own members, each named below.
static_assert(
    [] {
      for (const Per_Paper_Value& value : perPaperValues) {
        if (!value.current && value.field != &Raster_Paper_Params::gamma &&
            value.field != &Raster_Paper_Params::bothway && value.field != &Raster_Paper_Params::mono) {
          return false;
        }
      }
      return true;
    }(),
    "a per-paper value without a Current_Paper_Params field needs its dialog member in "
    "CDlgCustomSettings::paperValue");

int32_t& CDlgCustomSettings::paperValue(const Per_Paper_Value& value) {
  if (value.current) return currentPaperParams.*value.current;
  if (value.field == &Raster_Paper_Params::gamma) return m_gammaMode;
  if (value.field == &Raster_Paper_Params::bothway) return m_bothSideProcess;
  if (value.field == &Raster_Paper_Params::mono) return m_monoGammaMode;
  throw std::logic_error("CDlgCustomSettings::paperValue: the per-paper value '" + std::string(value.tag) +
                         "' has no place in the dialog");
}

Paper_Param_Places CDlgCustomSettings::currentPaperPlaces() {
  Paper_Param_Places places{};
  for (std::size_t i = 0; i < perPaperValues.size(); ++i) places[i] = &paperValue(perPaperValues[i]);
  return places;
}

Raster_Paper_Params CDlgCustomSettings::currentPaperValues() {
  Raster_Paper_Params values{};
  for (const Per_Paper_Value& value : perPaperValues) values.*value.field = paperValue(value);
  return values;
}

void CDlgCustomSettings::takePaperValues(const Raster_Paper_Params& values) {
  for (const Per_Paper_Value& value : perPaperValues) paperValue(value) = values.*value.field;
}

void CDlgCustomSettings::writeConfigItem(std::size_t slot, int32_t value) {
  const VT_Smart_Pointer<VT_Custom_Config_Item>& item = m_configItems[slot];
  if (!item) return;
  // The value is made as the host makes custom data (an allocation that may give nothing); the
  // item keeps a copy of it.
  bool written = false;
  if (slot < kItemCompareColor1) {
    const std::unique_ptr<VT_Std_Boolean_Custom_Data> data(new VT_Std_Boolean_Custom_Data);
    if (data) {
      data->set_value(value != 0);
      written = item->set_custom_data(data.get());
    }
  } else {
    const std::unique_ptr<VT_Std_Long_Custom_Data> data(new VT_Std_Long_Custom_Data);
    if (data) {
      data->set_value(value);
      written = item->set_custom_data(data.get());
    }
  }
  // A setting that silently stayed as it was would look saved: the user hears of it.
  if (!written) {
    if (!m_unwrittenItems.IsEmpty()) m_unwrittenItems += L"\n";
    m_unwrittenItems += item->get_name().c_str();
  }
}
