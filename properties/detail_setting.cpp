// The Paper Config dialog: construction, message map, data exchange, the control set-up shared by
// the opening and Reset To Defaults, OK and Cancel, and the handlers that keep each number field,
// its slider and its member in step.
#include "properties/detail_setting.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "properties/settings_store.h"
#include "res/resource.h"

int32_t defaultsRow = -1;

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

// The five sliders in set-up order; `edit` 0 for the suction slider, which has no number field.
struct Slider_Row {
  int id;
  Slider_Member slider;
  Int_Member value;
  int lowest, highest, tic_frequency;
  int edit;
  Text_Member text;
};
constexpr std::array<Slider_Row, 5> kSliders = {{
    {IDC_INK_DENSITY_SLIDER, &CDlgDetailSetting::m_inkDensitySlider, &CDlgDetailSetting::m_inkDensity, -50, 50, 50,
     IDC_INK_DENSITY, &CDlgDetailSetting::m_inkDensityText},
    {IDC_DELAY_TIME_SLIDER, &CDlgDetailSetting::m_delayTimeSlider, &CDlgDetailSetting::m_delayTime, 0, 50, 1,
     IDC_DELAY_TIME, &CDlgDetailSetting::m_delayTimeText},
    {IDC_PAGE_DRYING_SLIDER, &CDlgDetailSetting::m_pageDryingSlider, &CDlgDetailSetting::m_pageDrying, 0, 60, 1,
     IDC_PAGE_DRYING, &CDlgDetailSetting::m_pageDryingText},
    {IDC_FEED_OFFSET_SLIDER, &CDlgDetailSetting::m_feedOffsetSlider, &CDlgDetailSetting::m_feedOffset, -70, 70, 70,
     IDC_FEED_OFFSET, &CDlgDetailSetting::m_feedOffsetText},
    {IDC_VACUUM_SLIDER, &CDlgDetailSetting::m_vacuumSlider, &CDlgDetailSetting::m_vacuum, 0, 4, 1, 0, nullptr},
}};

// The five number fields and what their filter allows; `slider` null for the thickness field,
// whose filter moves neither a slider nor the caret.
struct Number_Field {
  int edit;
  Text_Member text;
  Int_Member value;
  bool sign;
  int lowest, highest;
  Slider_Member slider;
};
constexpr std::array<Number_Field, 5> kNumberFields = {{
    {IDC_FEED_OFFSET, &CDlgDetailSetting::m_feedOffsetText, &CDlgDetailSetting::m_feedOffset, true, -70, 70,
     &CDlgDetailSetting::m_feedOffsetSlider},
    {IDC_INK_DENSITY, &CDlgDetailSetting::m_inkDensityText, &CDlgDetailSetting::m_inkDensity, true, -50, 50,
     &CDlgDetailSetting::m_inkDensitySlider},
    {IDC_PAGE_DRYING, &CDlgDetailSetting::m_pageDryingText, &CDlgDetailSetting::m_pageDrying, false, 0, 60,
     &CDlgDetailSetting::m_pageDryingSlider},
    {IDC_DELAY_TIME, &CDlgDetailSetting::m_delayTimeText, &CDlgDetailSetting::m_delayTime, false, 0, 50,
     &CDlgDetailSetting::m_delayTimeSlider},
    {IDC_PAPER_THICK, &CDlgDetailSetting::m_paperThickText, &CDlgDetailSetting::m_paperThick, false, 1, 15, nullptr},
}};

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

CDlgDetailSetting::~CDlgDetailSetting() = default;

INT_PTR CDlgDetailSetting::DoModal() { return CDialog::DoModal(); }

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
  takeValues(currentPaperParams);
  setUpControls();
  return TRUE;
}

void CDlgDetailSetting::setUpControls() {
  // A stored value outside its control's range (the configuration and the settings file are
  // taken as they stand) comes into the range first: its text would otherwise exceed the field's
  // limit, and the next exchange would blame the user for a text they never typed.
  for (const Slider_Row& row : kSliders) this->*row.value = std::clamp(this->*row.value, row.lowest, row.highest);
  m_paperThick = std::clamp(m_paperThick, 1, 15);

  bool first = true;
  for (const Slider_Row& row : kSliders) {
    CSliderCtrl& slider = this->*row.slider;
    slider.SetRange(row.lowest, row.highest, first ? TRUE : FALSE);
    first = false;
    slider.SetTicFreq(row.tic_frequency);
    slider.SetPageSize(1);
    slider.SetPos(this->*row.value);
    if (row.edit != 0) {
      this->*row.text = decimal(this->*row.value);
      SetDlgItemText(row.edit, this->*row.text);
    }
  }
  fillList(IDC_ROLL_TENSION, rollTensionList, m_rollTension);
  m_paperThickText = decimal(m_paperThick);
  SetDlgItemText(IDC_PAPER_THICK, m_paperThickText);
  fillList(IDC_PLATEN_GAP, platenGapList, m_platenGap);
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
  takeValues(paperDefaults[static_cast<std::size_t>(defaultsRow)]);
  setUpControls();
}

void CDlgDetailSetting::OnOK() {
  if (!UpdateData(TRUE)) return;
  currentPaperParams.rolltension = m_rollTension;
  currentPaperParams.feedoffset = m_feedOffset;
  currentPaperParams.inkdensity = m_inkDensity;
  currentPaperParams.delaytime = m_delayTime;
  currentPaperParams.paperthick = m_paperThick;
  currentPaperParams.vacuum = m_vacuum;
  currentPaperParams.gap = m_platenGap;
  currentPaperParams.pagedrying = m_pageDrying;
  EndDialog(IDOK);
}

void CDlgDetailSetting::OnCancel() { CDialog::OnCancel(); }

void CDlgDetailSetting::onSliderMoved(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto row = std::find_if(kSliders.begin(), kSliders.end(),
                                [&](const Slider_Row& r) { return static_cast<UINT_PTR>(r.id) == header->idFrom; });
  if (row == kSliders.end()) return;
  const int position = (this->*row->slider).GetPos();
  this->*row->value = position;
  if (row->edit == 0) return;
  const CString text = decimal(position);
  SetDlgItemText(row->edit, text);
  this->*row->text = text;
}

void CDlgDetailSetting::onListSelChange(UINT id) {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id)));
  const int selected = combo != nullptr ? combo->GetCurSel() : CB_ERR;
  if (selected < 0) return;  // nothing selected: the value stays as it was
  (id == IDC_ROLL_TENSION ? m_rollTension : m_platenGap) = selected;
}

void CDlgDetailSetting::onEditUpdate(UINT id) {
  const auto field = std::find_if(kNumberFields.begin(), kNumberFields.end(),
                                  [&](const Number_Field& f) { return static_cast<UINT>(f.edit) == id; });
  if (field == kNumberFields.end()) return;
  UpdateData(TRUE);
  const CString text = this->*field->text;
  const int length = text.GetLength();
  if (length == 0) return;
  const wchar_t lead = text[0];
  const bool lead_sign = lead == L'+' || lead == L'-';
  // A lone sign stands while the user goes on typing.
  if (field->sign && length == 1 && lead_sign) return;
  // Only this field is emptied: an exchange toward every control would also select the list
  // entries again by their texts, and that finds "Wider" for "Wide".
  if (!is_digit(lead) && !(field->sign && lead_sign)) {
    (this->*field->text).Empty();
    SetDlgItemText(field->edit, L"");
    return;
  }
  // Everything from the first non-digit on is cut off; the field reports its new text and comes
  // through here again.
  for (int i = 1; i < length; ++i) {
    if (!is_digit(text[i])) {
      SetDlgItemText(field->edit, CString(static_cast<LPCWSTR>(text), i));
      return;
    }
  }
  int value = to_int(text);
  if (value < field->lowest) {
    value = field->lowest;
    SetDlgItemText(field->edit, decimal(field->lowest));
  } else if (value > field->highest) {
    value = field->highest;
    SetDlgItemText(field->edit, decimal(field->highest));
  }
  this->*field->value = value;
  if (field->slider == nullptr) return;
  (this->*field->slider).SetPos(value);
  if (auto* edit = static_cast<CEdit*>(GetDlgItem(field->edit))) edit->SetSel(length, length);
}
