// The colour vocabulary of the Custom Properties dialog and its owner-drawn colour combo box.
// Dialog colour values are 0x00BBGGRR with white and black exchanged (white 0x000000, black
// 0xFFFFFF); swatches are drawn in true colours.
#pragma once

#include <afxwin.h>

#include <array>
#include <cstdint>

// The eight standard colours by standard colour index (White, Red, Yellow, Green, Cyan, Blue,
// Magenta, Black): the dialog colour values kept as combo item data...
inline constexpr std::array<int32_t, 8> standardColorValues = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00,
                                                              0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF};
// ...and the swatch colours drawn for them.
extern const std::array<COLORREF, 8> colorEntryTable;
// The 256 colours of the colour picker's numbering, in the dialog's convention.
extern const std::array<int32_t, 256> colorIndexPalette;
// Entry index of "Other Colors" in a swap combo.
inline constexpr int kOtherColorsEntry = 8;

class CColorComboBox : public CComboBox {
 public:
  // Draws one entry: text after the swatch square, no highlight, focus rectangle when focused,
  // through dialogPalette when it exists. Draws nothing for entry -1 or without a context.
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

  // Swatch of every entry whose text is no standard colour name; -1 (none) after construction.
  int32_t m_customColor = -1;
};

// The standard colour index 0-7 whose name (the plug-in's strings 3-10, from the current resource
// module) equals `text` exactly, else -1; -1 also for null and for names that cannot be loaded.
int colorEntryIndexFromText(const wchar_t* text);
// The picker's colour index of a dialog colour value (standard values give 0-7; others the first
// matching colorIndexPalette entry 1-255; none: 0).
int colorToPaletteIndex(int32_t value);
// Fills a compare combo with the eight standard colours (item data: their dialog colour values)
// and selects `value`'s entry, setting `text` to its name; any other value selects nothing and
// leaves `text`. A name missing from the string table is an empty entry.
void fillCompareColorCombo(CColorComboBox& combo, int32_t value, CString& text);
// As fillCompareColorCombo, plus "Other Colors" as entry 8 with item data `value`; a non-standard
// value selects entry 8 and sets `text` to "Other Colors".
void fillSwapColorCombo(CColorComboBox& combo, int32_t value, CString& text);
// Selects the standard entry of a standard value; any other value leaves the selection.
void selectColorEntry(CColorComboBox& combo, int32_t value);
