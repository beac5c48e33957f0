// The colour vocabulary and the owner-drawn colour combo box of the Custom Properties dialog.
#include "properties/color_combo.h"

#include "properties/properties_globals.h"
#include "res/resource.h"

namespace {

constexpr UINT kColorNameIds[8] = {IDS_COLOR_WHITE, IDS_COLOR_RED,  IDS_COLOR_YELLOW,  IDS_COLOR_GREEN,
                                   IDS_COLOR_CYAN,  IDS_COLOR_BLUE, IDS_COLOR_MAGENTA, IDS_COLOR_BLACK};

// The text of the plug-in's string `id` from the current resource module; empty when it has none.
CString loadText(UINT id) {
  CString text;
  if (!text.LoadString(id)) text.Empty();
  return text;
}

// The standard colour index 0-7 of a dialog colour value, -1 for any other value.
int standardIndexOf(int32_t value) {
  for (size_t i = 0; i < standardColorValues.size(); ++i)
    if (standardColorValues[i] == value) return static_cast<int>(i);
  return -1;
}

// Item data holds the 32 bits of the colour value as they are.
DWORD_PTR itemDataOf(int32_t value) { return static_cast<DWORD_PTR>(static_cast<uint32_t>(value)); }

}  // namespace

const std::array<COLORREF, 8> colorEntryTable = {0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00,
                                                 0xFFFF00, 0xFF0000, 0xFF00FF, 0x000000};

const std::array<int32_t, 256> colorIndexPalette = {
#include "colorpicker/color_numbering.inc"
};

void CColorComboBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || static_cast<int>(dis->itemID) == -1) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (!dc) return;

  CPalette* oldPalette = nullptr;
  if (dialogPalette) {
    oldPalette = dc->SelectPalette(dialogPalette.get(), FALSE);
    dc->RealizePalette();
  }

  // The selection gets no highlight: only the focus rectangle marks it.
  const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
  dc->SetTextColor(GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  dc->SetBkColor(GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW));

  CString text;
  GetLBText(static_cast<int>(dis->itemID), text);
  const CSize extent = dc->GetTextExtent(text);

  const RECT& item = dis->rcItem;
  const int h = item.bottom - item.top;
  dc->ExtTextOut(item.left + h + 1, item.top + (h - extent.cy) / 2, ETO_OPAQUE | ETO_CLIPPED, &item, text, nullptr);

  const int standard = colorEntryIndexFromText(text);
  const COLORREF swatch = standard >= 0 ? colorEntryTable[static_cast<size_t>(standard)]
                                        : static_cast<COLORREF>(m_customColor);
  const CRect square(item.left + 2, item.top + 2, item.left + 2 + (h - 4), item.bottom - 2);
  CBrush brush;
  if (brush.CreateSolidBrush((swatch & 0x00FFFFFFu) | 0x02000000u)) dc->FillRect(&square, &brush);
  dc->FrameRect(&square, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  brush.DeleteObject();

  if (dis->itemState & ODS_FOCUS) dc->DrawFocusRect(&item);
  if (oldPalette) dc->SelectPalette(oldPalette, FALSE);
}

int colorEntryIndexFromText(const wchar_t* text) {
  if (!text) return -1;
  for (int i = 0; i < 8; ++i) {
    const CString name = loadText(kColorNameIds[i]);
    if (!name.IsEmpty() && name == text) return i;
  }
  return -1;
}

int colorToPaletteIndex(int32_t value) {
  const int standard = standardIndexOf(value);
  if (standard >= 0) return standard;
  for (int i = 1; i < 256; ++i)
    if (colorIndexPalette[static_cast<size_t>(i)] == value) return i;
  return 0;
}

void fillCompareColorCombo(CColorComboBox& combo, int32_t value, CString& text) {
  combo.ResetContent();
  for (UINT id : kColorNameIds) combo.AddString(loadText(id));
  for (int i = 0; i < 8; ++i) combo.SetItemData(i, itemDataOf(standardColorValues[static_cast<size_t>(i)]));
  const int standard = standardIndexOf(value);
  if (standard < 0) return;
  text = loadText(kColorNameIds[standard]);
  combo.SetCurSel(standard);
}

void fillSwapColorCombo(CColorComboBox& combo, int32_t value, CString& text) {
  fillCompareColorCombo(combo, value, text);
  const int other = combo.AddString(loadText(IDS_OTHER_COLORS));
  if (other < 0) return;
  combo.SetItemData(other, itemDataOf(value));
  if (standardIndexOf(value) >= 0) return;
  text = loadText(IDS_OTHER_COLORS);
  combo.SetCurSel(other);
}

void selectColorEntry(CColorComboBox& combo, int32_t value) {
  const int standard = standardIndexOf(value);
  if (standard >= 0) combo.SetCurSel(standard);
}
