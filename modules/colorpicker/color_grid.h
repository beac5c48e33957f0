// The picker's grid control: the 256 colours of the numbering as 16 x 16 swatches, drawn through
// a palette when it is given one, the selected cell framed black and white. A click selects a
// cell and tells the parent (WM_COMMAND with kGridSelChange).
#pragma once

#include <windows.h>

namespace colorpicker {

inline constexpr wchar_t kGridClass[] = L"ColorPickerGrid";
inline constexpr int kCells = 256;
inline constexpr int kColumns = 16;

// Messages of the grid: select a cell (wparam: index, -1 for none), answer the selected cell
// (-1 for none), draw through a palette (wparam: HPALETTE, null for none).
inline constexpr UINT kGridSetSel = WM_USER + 0;
inline constexpr UINT kGridGetSel = WM_USER + 1;
inline constexpr UINT kGridSetPalette = WM_USER + 2;
// Notification code of a click that selected a cell.
inline constexpr WORD kGridSelChange = 1;

// The colour cell `index` shows (0x00BBGGRR, a plain colour); black for an index outside 0-255.
COLORREF cell_color(int index);

// Where the cells lie in a grid of the given client size.
struct GridLayout {
  int pitch = 0;            // side of one cell in pixels
  int left = 0, top = 0;    // top-left corner of cell 0
  RECT cell(int index) const;
  // The cell at a client point, -1 when the point is on no cell.
  int hit(int x, int y) const;
};
GridLayout grid_layout(int width, int height);

// Registers the grid's window class for `module`; TRUE when it is registered now or was already.
bool register_grid_class(HINSTANCE module);
void unregister_grid_class(HINSTANCE module);

}  // namespace colorpicker
