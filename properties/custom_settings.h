// CDlgCustomSettings, the "ZERNA Custom Properties" dialog (template 101): the colour substitution
// settings and the current paper's print settings of one plotter configuration. The plotter
// definition's CustomConfigure runs it modally; OK writes the configuration's custom data items and
// rewrites the working settings file (docs/custom-properties.md).
//
// The operations live in one source file per group: custom_settings.cpp (object, message map, data
// exchange, Cancel), custom_settings_init.cpp (OnInitDialog), custom_settings_ok.cpp (OnOK),
// custom_settings_colors.cpp (substitution rows and colour picker), custom_settings_paper.cpp
// (paper type, quality, gamma, bidirectional, help), custom_settings_files.cpp (import, export),
// custom_settings_paper_config.cpp (the Paper Config button).
#pragma once

#include <afxwin.h>
#include <plotcfg/vt_custom.h>
#include <plotcfg/vt_plotter_definition.h>
#include <plotcfg/vt_smart_pointer.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "properties/color_combo.h"
#include "properties/per_paper_values.h"
#include "properties/vocabulary.h"

// One colour combo of the dialog.
struct Raster_Color_Slot {
  CColorComboBox combo;  // subclassed onto its control by the data exchange
  CString text;          // text of the selected entry (data exchange)
  int32_t color = 0;     // dialog colour value (white 0x000000, black 0xFFFFFF)
  int32_t otherIndex = 0;  // entry that opens the colour picker: 8 once the combo is filled
};

// The key name of entry `slot` for a resolution family (_360 or _720) and a colour mode (the
// PaperKindMode keys: _color or _mono).
const wchar_t* config_item_key(std::size_t slot, bool family360, bool color_mode);
// True for the eleven entries whose key depends on the resolution family.
bool is_per_resolution_item(std::size_t slot);

// The file dialogs' filter of the settings file for a host interface version, in the build's
// language: the fixed text before version 14, the file name filled in from version 14 on.
CString settingsFileFilter(int host_version);

inline constexpr std::size_t kColorSlotCount = 6;

class CDlgCustomSettings : public CDialog {
 public:
  // A dialog on template 101 over `parent` that edits `definition` (one more reference is kept
  // until the dialog is destroyed). Opens no window and reads nothing yet. DoModal answers IDOK
  // after OK, IDCANCEL after Cancel, -1 when the dialog cannot be made.
  CDlgCustomSettings(VT_Smart_Pointer<VT_Plotter_Definition> definition, CWnd* parent);

  // ---- Members, in the order the dialog keeps them ---------------------------------------------
  HINSTANCE m_hColorDll = nullptr;  // the colour picker, loaded at its first use; it stays loaded
  int m_changeColor = 0;
  int m_draw2Black = 0;
  int m_convertColor1 = 0;
  int m_convertColor2 = 0;
  int m_convertColor3 = 0;
  // Combos 1004, 1006, 1007 (compare colours of rows 1-3), 1008, 1009, 1010 (swap colours).
  std::array<Raster_Color_Slot, kColorSlotCount> m_colorSlots;
  int m_colorMode = 1;
  CString m_qualityText;
  int m_colorCorrectMode = 0;
  CString m_gammaText;
  int m_gammaMode = 0;
  int m_monoGammaMode = 0;
  CString m_paperText;
  int m_paperIndexMk = 0;
  int m_paperIndexPk = 0;
  int m_bothSideProcess = 0;
  int m_cartrigeOpt = 0;
  int m_color4Mode = 0;
  int m_deviceId = 0;
  float m_resolutionX = 0.0f;
  float m_resolutionY = 0.0f;
  int32_t m_pickedColor = -1;
  std::array<int32_t, kColorSlotCount> m_customColors{-1, -1, -1, -1, -1, -1};
  VT_Smart_Pointer<VT_Plotter_Definition> m_definition;
  std::array<VT_Smart_Pointer<VT_Custom_Config_Item>, kConfigItemCount> m_configItems;
  // The keys of the items that OK could not write, one per line; told to the user at the end of OK.
  CString m_unwrittenItems;

  // Control ids of the six colour slots, in slot order.
  static constexpr std::array<int, kColorSlotCount> kColorSlotControls = {1004, 1006, 1007, 1008, 1009, 1010};

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Clears settingsCommitted and ends the dialog with IDCANCEL; writes nothing.
  void OnCancel() override;

  // Message-map handlers.
  afx_msg void onHelp();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void onApplyColorConversion();
  afx_msg void onConvertAllToBlack();
  afx_msg void onApplySubstitution(UINT id);   // 1021, 1022, 1023
  afx_msg void onColorComboCloseUp(UINT id);   // the six colour combos
  afx_msg void onQualitySelChange();
  afx_msg void onGammaSelChange();
  afx_msg void onPaperTypeSelChange();
  afx_msg void onPaperConfig();
  afx_msg void onExport();
  afx_msg void onImport();
  afx_msg void onBidirectional();

  // ---- Helpers shared by the operations --------------------------------------------------------

  // True when the _360 key family and the 360 dpi store blocks apply (exactly 360.0 dpi).
  bool uses360() const;
  // The key name of an m_configItems entry for the bound resolution family and colour mode.
  const wchar_t* configItemKey(std::size_t slot) const;
  // The current paper index: m_paperIndexPk for the photo-black cartridge, else m_paperIndexMk.
  int currentPaperIndex() const;
  // Where the dialog keeps a value of the current paper: gamma, bothway and mono in its members,
  // the others in currentPaperParams.
  int32_t& paperValue(const Per_Paper_Value& value);
  // The places of the current paper's eleven values, the values themselves, and taking them back.
  Paper_Param_Places currentPaperPlaces();
  Raster_Paper_Params currentPaperValues();
  void takePaperValues(const Raster_Paper_Params& values);
  // Writes a Long (or, for the five switches, a Boolean) value into the item of an entry; skipped
  // when the dialog holds no item. An item that cannot take the value (no value can be made, or the
  // item cannot keep its copy) keeps its old one and its key is added to m_unwrittenItems.
  void writeConfigItem(std::size_t slot, int32_t value);
  // Writes the current paper's eleven values into the eleven per-resolution items the dialog holds.
  void writePaperItems();

  // Shows one of the dialog's error messages: caption "Custom Properties Error", stop icon, OK.
  void showError(const wchar_t* text);

  // The substitution rows' enable rules over every control they govern.
  void applySubstitutionRules();
  // Enables the two combos of row `row` (0-2) exactly when `enable`.
  void enableSubstitutionRow(int row, bool enable);
  // The paper type list of the cartridge and mode, with the current paper selected.
  void fillPaperTypeList();
  // The quality list: filled, selected and enabled in colour mode; empty and disabled otherwise.
  void fillQualityList();
  // True when the gamma list 1012 shows monoGammaList and stands for m_monoGammaMode (monochrome
  // mode on a paper whose wide-gamma flag is 1); else it shows gammaList for m_gammaMode.
  bool gammaListIsWide() const;
  // The gamma list that applies to the current paper, with its value selected.
  void fillGammaList();
  // Loads the current paper's eleven values from its store block into the dialog members and
  // currentPaperParams; without a block they stay as they are.
  void loadCurrentPaper();
  // Check box 1028 from m_bothSideProcess: 0 unchecks, 1 checks, any other value leaves it.
  void showBidirectional();

  DECLARE_MESSAGE_MAP()
};
