// CDlgDetailSetting, the "Paper Config" dialog (template 133): the eight adjustment values of the
// current paper at the current resolution (colour density, drying per head pass and per page,
// paper feed, thickness, suction, roll back tension, platen gap). It starts from
// currentPaperParams and its OK writes them back; the configuration and the settings file are
// written later by the Custom Properties dialog's OK (docs/custom-properties.md, Paper Config).
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <span>

#include "properties/vocabulary.h"

// The row Reset To Defaults takes for a paper: the colour or monochrome pair of blocks, the 720 dpi
// block only at exactly 720.0 dpi, plus the paper index (photo black: plus 10 in colour, plus 6 in
// monochrome). -1 when the paper index would carry the row out of its block of 20.
int32_t paperConfigDefaultsRow(bool colorMode, float resolutionX, int32_t cartrigeOpt, int32_t paperIndexMk,
                               int32_t paperIndexPk);

class CDlgDetailSetting : public CDialog {
 public:
  // A dialog on template 133 over `parent` (null: the active window owns it). Opens no window.
  // DoModal answers IDOK after OK (currentPaperParams then holds the eight values), IDCANCEL
  // otherwise, -1 when the dialog cannot be made.
  explicit CDlgDetailSetting(CWnd* parent = nullptr);

  // ---- Members, in the order the dialog keeps them: each value's range, unit and controls are
  // those of its row of perPaperValues -------------------------------------------------------------
  CString m_feedOffsetText;   // edit 1035
  int m_feedOffset = 0;       // feedoffset
  CString m_delayTimeText;    // edit 1037
  int m_delayTime = 0;        // delaytime
  CString m_pageDryingText;   // edit 1044
  int m_pageDrying = 0;       // pagedrying
  CString m_paperThickText;   // edit 1033
  int m_paperThick = 0;       // paperthick
  CString m_rollTensionText;  // list 1032
  int m_rollTension = 0;      // rolltension, an index into rollTensionList
  CString m_platenGapText;    // list 1041
  int m_platenGap = 0;        // gap, an index into platenGapList
  int m_vacuum = 0;           // vacuum
  CSliderCtrl m_inkDensitySlider;  // 1034
  CSliderCtrl m_delayTimeSlider;   // 1038
  CSliderCtrl m_pageDryingSlider;  // 1043
  CSliderCtrl m_feedOffsetSlider;  // 1039
  CSliderCtrl m_vacuumSlider;      // 1040
  CString m_inkDensityText;  // edit 1036
  int m_inkDensity = 0;      // inkdensity

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // The base's exchange, the members from currentPaperParams, then the control set-up.
  BOOL OnInitDialog() override;
  // Texts from the controls (a text over its limit keeps the dialog open and stores nothing), the
  // eight values into currentPaperParams, IDOK. Cancel (the base's) stores nothing.
  void OnOK() override;

  // Message-map handlers.
  afx_msg void onResetToDefaults();
  afx_msg void onListSelChange(UINT id);                      // 1032, 1041
  afx_msg void onSliderMoved(NMHDR* header, LRESULT* result);  // released capture, custom draw
  afx_msg void onEditUpdate(UINT id);                         // the five number fields

 private:
  // Brings the values into their controls' ranges and hands them to the sliders, number fields
  // and lists (shared by the opening and Reset To Defaults).
  void setUpControls();
  // Empties a list, fills it with the labels of `list` and selects `selected` (none when the
  // index is not one of the list's).
  void fillList(int id, std::span<const Raster_Choice> list, int selected);

  DECLARE_MESSAGE_MAP()
};
