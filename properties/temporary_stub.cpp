// TEMPORARY: stands in for the colour combo until its branch is merged. Deleted at the merge.
#include "properties/color_combo.h"
#include "res/resource.h"

const std::array<COLORREF, 8> colorEntryTable = {0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00,
                                                 0xFFFF00, 0xFF0000, 0xFF00FF, 0x000000};
const std::array<int32_t, 256> colorIndexPalette = {0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00,
                                                    0xFFFF00, 0xFF0000, 0xFF00FF, 0x000000, 0xFEFEFE, 0xFDFDFD, 0x0101FF};

// DrawItem has an empty body, so it draws nothing for any entry and leaves the device context
// exactly as it was given.
void CColorComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

namespace {
// Fills the eight standard entries from consecutive string resources starting at IDS_COLOR_WHITE,
// each carrying its standardColorValues value as item data; with `swap` a ninth entry carries
// `value` itself. The first standard entry equal to `value` becomes the selection and `text`.
// Otherwise, with `swap`, entry 8 is selected; without it, no entry is selected after ResetContent
// and `text` keeps what it held.
void fill(CColorComboBox& combo, int32_t value, CString& text, bool swap) {
  combo.ResetContent();
  for (int i = 0; i < 8; ++i) {
    CString name;
    name.LoadString(IDS_COLOR_WHITE + i);
    combo.AddString(name);
    combo.SetItemData(i, static_cast<DWORD_PTR>(standardColorValues[i]));
  }
  if (swap) {
    CString other;
    other.LoadString(IDS_OTHER_COLORS);
    combo.AddString(other);
    combo.SetItemData(8, static_cast<DWORD_PTR>(value));
  }
  for (int i = 0; i < 8; ++i) {
    if (standardColorValues[i] == value) {
      text.LoadString(IDS_COLOR_WHITE + i);
      combo.SetCurSel(i);
      return;
    }
  }
  if (swap) {
    text.LoadString(IDS_OTHER_COLORS);
    combo.SetCurSel(8);
  }
}
}  // namespace

// Compare combos get only the eight standard colours; swap combos also get the other-colours
// entry.
void fillCompareColorCombo(CColorComboBox& combo, int32_t value, CString& text) { fill(combo, value, text, false); }
void fillSwapColorCombo(CColorComboBox& combo, int32_t value, CString& text) { fill(combo, value, text, true); }

