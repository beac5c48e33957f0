// The Paper Config dialog: construction, message map, data exchange, the control set-up shared by
// the opening and Reset To Defaults, OK and Cancel, and the handlers that keep each number field,
// its slider and its member in step.
#include "properties/detail_setting.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <span>

#include "properties/per_paper_values.h"
#include "properties/settings_store.h"
#include "res/resource.h"

int32_t paperConfigDefaultsRow(bool colorMode, float resolutionX, int32_t cartrigeOpt, int32_t paperIndexMk,
                               int32_t paperIndexPk) {
  const std::optional<std::size_t> row =
      reset_defaults_row(colorMode, resolutionX, cartrigeOpt, cartrigeOpt == 0 ? paperIndexMk : paperIndexPk);
  return row ? static_cast<int32_t>(*row) : -1;
}

namespace {

using Int_Member = int CDlgDetailSetting::*;
using Text_Member = CString CDlgDetailSetting::*;
using Slider_Member = CSliderCtrl CDlgDetailSetting::*;

// The eight values in the order their controls are set up: the five sliders (only the first one's
// range is set with a redraw), the roll tension list, the thickness field, the platen gap list.
// Ranges and control ids are those of perPaperValues. A value with a slider and a number field
// keeps the two in step; a number field whose range goes below 0 takes a sign.
struct Edited_Value {
  int32_t Raster_Paper_Params::*field;
  Int_Member value;
  Text_Member text;      // of its number field; null for a list or a slider alone
  Slider_Member slider;  // null: none
  int tic_frequency;
  std::span<const Raster_Choice> choices;  // the labels of a list; empty for the others
};
// clang-format off
const std::array<Edited_Value, 8> kEditedValues = {{
    {&Raster_Paper_Params::inkdensity, &CDlgDetailSetting::m_inkDensity, &CDlgDetailSetting::m_inkDensityText,
     &CDlgDetailSetting::m_inkDensitySlider, 50, {}},
    {&Raster_Paper_Params::delaytime, &CDlgDetailSetting::m_delayTime, &CDlgDetailSetting::m_delayTimeText,
     &CDlgDetailSetting::m_delayTimeSlider, 1, {}},
    {&Raster_Paper_Params::pagedrying, &CDlgDetailSetting::m_pageDrying, &CDlgDetailSetting::m_pageDryingText,
     &CDlgDetailSetting::m_pageDryingSlider, 1, {}},
    {&Raster_Paper_Params::feedoffset, &CDlgDetailSetting::m_feedOffset, &CDlgDetailSetting::m_feedOffsetText,
     &CDlgDetailSetting::m_feedOffsetSlider, 70, {}},
    {&Raster_Paper_Params::vacuum, &CDlgDetailSetting::m_vacuum, nullptr, &CDlgDetailSetting::m_vacuumSlider, 1, {}},
    {&Raster_Paper_Params::rolltension, &CDlgDetailSetting::m_rollTension, nullptr, nullptr, 0, rollTensionList},
    {&Raster_Paper_Params::paperthick, &CDlgDetailSetting::m_paperThick, &CDlgDetailSetting::m_paperThickText,
     nullptr, 0, {}},
    {&Raster_Paper_Params::gap, &CDlgDetailSetting::m_platenGap, nullptr, nullptr, 0, platenGapList},
}};
// clang-format on

// The edited value whose control (or, with `slider`, whose slider) has the id; null for none.
const Edited_Value* edited_by_control(UINT_PTR id, bool slider = false) {
  for (const Edited_Value& edited : kEditedValues) {
    const Per_Paper_Value& value = per_paper_value(edited.field);
    if (static_cast<UINT_PTR>(slider ? value.slider : value.control) == id && id != 0) return &edited;
  }
  return nullptr;
}

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

CString decimal(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// An optional sign followed by digits, as the standard wide-text conversion reads it; a value
// beyond the 32-bit range stops growing there (every field's range lies far inside it).
int to_int(const CString& text) {
  const wchar_t* p = text;
  const bool negative = *p == L'-';
  if (*p == L'-' || *p == L'+') ++p;
  long long v = 0;
  for (; is_digit(*p); ++p) v = std::min(v * 10 + (*p - L'0'), static_cast<long long>(INT_MAX) + 1);
  return static_cast<int>(
      std::clamp(negative ? -v : v, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDetailSetting, CDialog)
  ON_BN_CLICKED(IDC_RESET_TO_DEFAULTS, &CDlgDetailSetting::onResetToDefaults)
  ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_ROLL_TENSION, IDC_ROLL_TENSION, &CDlgDetailSetting::onListSelChange)
  ON_CONTROL_RANGE(CBN_SELCHANGE, IDC_PLATEN_GAP, IDC_PLATEN_GAP, &CDlgDetailSetting::onListSelChange)
  ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_INK_DENSITY_SLIDER, &CDlgDetailSetting::onSliderMoved)
  ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_DELAY_TIME_SLIDER, &CDlgDetailSetting::onSliderMoved)
  ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_PAGE_DRYING_SLIDER, &CDlgDetailSetting::onSliderMoved)
  ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_FEED_OFFSET_SLIDER, &CDlgDetailSetting::onSliderMoved)
  ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_VACUUM_SLIDER, &CDlgDetailSetting::onSliderMoved)
  // The suction slider follows the mouse only on release: it has no custom-draw entry.
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_INK_DENSITY_SLIDER, &CDlgDetailSetting::onSliderMoved)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_DELAY_TIME_SLIDER, &CDlgDetailSetting::onSliderMoved)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_PAGE_DRYING_SLIDER, &CDlgDetailSetting::onSliderMoved)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_FEED_OFFSET_SLIDER, &CDlgDetailSetting::onSliderMoved)
  ON_CONTROL_RANGE(EN_UPDATE, IDC_INK_DENSITY, IDC_INK_DENSITY, &CDlgDetailSetting::onEditUpdate)
  ON_CONTROL_RANGE(EN_UPDATE, IDC_DELAY_TIME, IDC_DELAY_TIME, &CDlgDetailSetting::onEditUpdate)
  ON_CONTROL_RANGE(EN_UPDATE, IDC_PAGE_DRYING, IDC_PAGE_DRYING, &CDlgDetailSetting::onEditUpdate)
  ON_CONTROL_RANGE(EN_UPDATE, IDC_FEED_OFFSET, IDC_FEED_OFFSET, &CDlgDetailSetting::onEditUpdate)
  ON_CONTROL_RANGE(EN_UPDATE, IDC_PAPER_THICK, IDC_PAPER_THICK, &CDlgDetailSetting::onEditUpdate)
END_MESSAGE_MAP()

CDlgDetailSetting::CDlgDetailSetting(CWnd* parent) : CDialog(IDD_PAPER_CONFIG, parent) {}

void CDlgDetailSetting::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_FEED_OFFSET, m_feedOffsetText);
  DDV_MaxChars(dx, m_feedOffsetText, 3);
  DDX_Text(dx, IDC_DELAY_TIME, m_delayTimeText);
  DDV_MaxChars(dx, m_delayTimeText, 2);
  DDX_Text(dx, IDC_PAGE_DRYING, m_pageDryingText);
  DDV_MaxChars(dx, m_pageDryingText, 2);
  DDX_Text(dx, IDC_PAPER_THICK, m_paperThickText);
  DDV_MaxChars(dx, m_paperThickText, 2);
  DDX_CBString(dx, IDC_ROLL_TENSION, m_rollTensionText);
  DDX_CBString(dx, IDC_PLATEN_GAP, m_platenGapText);
  DDX_Control(dx, IDC_INK_DENSITY_SLIDER, m_inkDensitySlider);
  DDX_Control(dx, IDC_DELAY_TIME_SLIDER, m_delayTimeSlider);
  DDX_Control(dx, IDC_PAGE_DRYING_SLIDER, m_pageDryingSlider);
  DDX_Control(dx, IDC_FEED_OFFSET_SLIDER, m_feedOffsetSlider);
  DDX_Control(dx, IDC_VACUUM_SLIDER, m_vacuumSlider);
  DDX_Text(dx, IDC_INK_DENSITY, m_inkDensityText);
  DDV_MaxChars(dx, m_inkDensityText, 3);
}

BOOL CDlgDetailSetting::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const Edited_Value& edited : kEditedValues) {
    this->*edited.value = currentPaperParams.*per_paper_value(edited.field).current;
  }
  setUpControls();
  return TRUE;
}

void CDlgDetailSetting::setUpControls() {
  // A stored value outside its control's range (the configuration and the settings file are
  // taken as they stand) comes into the range first: its text would otherwise exceed the field's
  // limit, and the next exchange would blame the user for a text they never typed. A list keeps
  // its value and selects nothing.
  for (const Edited_Value& edited : kEditedValues) {
    const Per_Paper_Value& value = per_paper_value(edited.field);
    if (edited.choices.empty()) this->*edited.value = std::clamp(this->*edited.value, value.lowest, value.highest);
  }

  bool first = true;
  for (const Edited_Value& edited : kEditedValues) {
    const Per_Paper_Value& value = per_paper_value(edited.field);
    if (edited.slider) {
      CSliderCtrl& slider = this->*edited.slider;
      slider.SetRange(value.lowest, value.highest, first ? TRUE : FALSE);
      first = false;
      slider.SetTicFreq(edited.tic_frequency);
      slider.SetPageSize(1);
      slider.SetPos(this->*edited.value);
    }
    if (!edited.choices.empty()) {
      fillList(value.control, edited.choices, this->*edited.value);
    } else if (edited.text) {
      this->*edited.text = decimal(this->*edited.value);
      SetDlgItemText(value.control, this->*edited.text);
    }
  }
}

void CDlgDetailSetting::fillList(int id, std::span<const Raster_Choice> list, int selected) {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
  if (combo == nullptr) return;
  combo->ResetContent();
  const std::size_t count = list_length(list);
  for (std::size_t i = 0; i < count; ++i) combo->InsertString(static_cast<int>(i), list[i].label);
  combo->SetCurSel(selected);  // an index the list does not have selects nothing
}

void CDlgDetailSetting::onResetToDefaults() {
  if (defaultsRow < 0 || static_cast<std::size_t>(defaultsRow) >= paperDefaults.size()) return;
  const Raster_Paper_Params& row = paperDefaults[static_cast<std::size_t>(defaultsRow)];
  for (const Edited_Value& edited : kEditedValues) this->*edited.value = row.*edited.field;
  setUpControls();
}

void CDlgDetailSetting::OnOK() {
  if (!UpdateData(TRUE)) return;
  for (const Edited_Value& edited : kEditedValues) {
    currentPaperParams.*per_paper_value(edited.field).current = this->*edited.value;
  }
  EndDialog(IDOK);
}

void CDlgDetailSetting::onSliderMoved(NMHDR* header, LRESULT* result) {
  *result = 0;
  const Edited_Value* edited = edited_by_control(header->idFrom, true);
  if (!edited) return;
  const int position = (this->*edited->slider).GetPos();
  this->*edited->value = position;
  if (!edited->text) return;
  const CString text = decimal(position);
  SetDlgItemText(per_paper_value(edited->field).control, text);
  this->*edited->text = text;
}

void CDlgDetailSetting::onListSelChange(UINT id) {
  const Edited_Value* edited = edited_by_control(id);
  if (!edited || edited->choices.empty()) return;
  auto* combo = static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id)));
  const int selected = combo != nullptr ? combo->GetCurSel() : CB_ERR;
  if (selected < 0) return;  // nothing selected: the value stays as it was
  this->*edited->value = selected;
}

void CDlgDetailSetting::onEditUpdate(UINT id) {
  const Edited_Value* edited = edited_by_control(id);
  if (!edited || !edited->text) return;
  const Per_Paper_Value& field = per_paper_value(edited->field);
  const bool sign = field.lowest < 0;
  UpdateData(TRUE);
  const CString text = this->*edited->text;
  const int length = text.GetLength();
  if (length == 0) return;
  const wchar_t lead = text[0];
  const bool lead_sign = lead == L'+' || lead == L'-';
  // A lone sign stands while the user goes on typing.
  if (sign && length == 1 && lead_sign) return;
  // Only this field is emptied: an exchange toward every control would also select the list
  // entries again by their texts, and that finds "Wider" for "Wide".
  if (!is_digit(lead) && !(sign && lead_sign)) {
    (this->*edited->text).Empty();
    SetDlgItemText(field.control, L"");
    return;
  }
  // Everything from the first non-digit on is cut off; the field reports its new text and comes
  // through here again.
  for (int i = 1; i < length; ++i) {
    if (!is_digit(text[i])) {
      SetDlgItemText(field.control, CString(static_cast<LPCWSTR>(text), i));
      return;
    }
  }
  int value = to_int(text);
  if (value < field.lowest) {
    value = field.lowest;
    SetDlgItemText(field.control, decimal(field.lowest));
  } else if (value > field.highest) {
    value = field.highest;
    SetDlgItemText(field.control, decimal(field.highest));
  }
  this->*edited->value = value;
  if (!edited->slider) return;
  (this->*edited->slider).SetPos(value);
  if (auto* edit = static_cast<CEdit*>(GetDlgItem(field.control))) edit->SetSel(length, length);
}
