// The picker's grid control (color_grid.h): a private state per window, one window procedure.
#include "color_grid.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace colorpicker {
namespace {

// The numbering in the plug-in dialog's convention, where white and black are exchanged.
constexpr std::array<int32_t, kCells> kNumbering = {
#include "colorpicker/color_numbering.inc"
};

struct GridState {
  int selected = -1;           // the selected cell, -1 for none
  HPALETTE palette = nullptr;  // drawn through it when set
};

GridState* state_of(HWND hwnd) { return reinterpret_cast<GridState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

void fill(HDC hdc, RECT r, COLORREF color) {
  if (HBRUSH brush = CreateSolidBrush(color)) {
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
  }
}

RECT inset(RECT r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

void draw(HWND hwnd, HDC hdc, const GridState& s) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  const GridLayout layout = grid_layout(client.right, client.bottom);
  const int side = kColumns * layout.pitch;
  RECT edge{layout.left - 2, layout.top - 2, layout.left + side + 2, layout.top + side + 2};
  DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);

  HPALETTE old = nullptr;
  if (s.palette) {
    old = SelectPalette(hdc, s.palette, FALSE);
    RealizePalette(hdc);
  }
  const COLORREF relative = s.palette ? 0x02000000u : 0u;
  for (int i = 0; i < kCells; ++i) {
    const RECT cell = layout.cell(i);
    const bool selected = i == s.selected;
    if (selected) FrameRect(hdc, &cell, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const RECT ring = inset(cell, 1);
    FrameRect(hdc, &ring,
              selected ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : GetSysColorBrush(COLOR_BTNSHADOW));
    fill(hdc, inset(cell, 2), cell_color(i) | relative);
  }
  if (old) SelectPalette(hdc, old, FALSE);
}

void select(HWND hwnd, GridState& s, int index) {
  s.selected = index >= 0 && index < kCells ? index : -1;
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK grid_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  GridState* s = state_of(hwnd);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new GridState));
      return TRUE;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete s;
      return 0;
  }
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case kGridSetSel: select(hwnd, *s, static_cast<int>(wparam)); return 0;
    case kGridGetSel: return s->selected;
    case kGridSetPalette:
      s->palette = reinterpret_cast<HPALETTE>(wparam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      RECT client;
      GetClientRect(hwnd, &client);
      const int cell = grid_layout(client.right, client.bottom)
                           .hit(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      if (cell < 0) return 0;
      select(hwnd, *s, cell);
      SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), kGridSelChange),
                   reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) draw(hwnd, hdc, *s);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: draw(hwnd, reinterpret_cast<HDC>(wparam), *s); return 0;
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

COLORREF cell_color(int index) {
  if (index < 0 || index >= kCells) return 0x000000;
  const int32_t v = kNumbering[static_cast<size_t>(index)];
  if (v == 0x000000) return 0xFFFFFF;
  if (v == 0xFFFFFF) return 0x000000;
  return static_cast<COLORREF>(v);
}

RECT GridLayout::cell(int index) const {
  const int x = left + (index % kColumns) * pitch, y = top + (index / kColumns) * pitch;
  return {x, y, x + pitch, y + pitch};
}

int GridLayout::hit(int x, int y) const {
  if (pitch <= 0 || x < left || y < top) return -1;
  const int col = (x - left) / pitch, row = (y - top) / pitch;
  return col < kColumns && row < kCells / kColumns ? row * kColumns + col : -1;
}

GridLayout grid_layout(int width, int height) {
  GridLayout g;
  // Room for the sunken edge on every side; at least 5 pixels a cell, so a swatch stays visible.
  g.pitch = std::max(5, std::min(width - 4, height - 4) / kColumns);
  g.left = (width - kColumns * g.pitch) / 2;
  g.top = (height - kColumns * g.pitch) / 2;
  return g;
}

bool register_grid_class(HINSTANCE module) {
  WNDCLASSEXW existing;
  if (GetClassInfoExW(module, kGridClass, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = grid_proc;
  wc.hInstance = module;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kGridClass;
  return RegisterClassExW(&wc) != 0;
}

void unregister_grid_class(HINSTANCE module) { UnregisterClassW(kGridClass, module); }

}  // namespace colorpicker
