// System colours (the classic scheme, all of them static colours of a palette display), system
// metrics, and the 3-D edges, check boxes and texts the controls are drawn with.
#include "window_internal.h"

namespace {

constexpr COLORREF kSysColors[31] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(192, 192, 192),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(180, 180, 180),  // (unused)
    RGB(0, 0, 255),      // hot-tracked item
    RGB(16, 132, 208),   // active caption gradient
    RGB(181, 181, 181),  // inactive caption gradient
    RGB(0, 0, 128),      // highlighted menu item
    RGB(192, 192, 192),  // menu bar
};

void hline(HDC hdc, int x0, int x1, int y, COLORREF c) {
  RECT r{x0, y, x1, y + 1};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

void vline(HDC hdc, int x, int y0, int y1, COLORREF c) {
  RECT r{x, y0, x + 1, y1};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(hdc, &r, b);
  DeleteObject(b);
}

// One ring of an edge: top and left in `tl`, bottom and right in `br`.
void ring(HDC hdc, RECT& r, UINT flags, COLORREF tl, COLORREF br) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (flags & BF_TOP) hline(hdc, r.left, r.right, r.top, tl);
  if (flags & BF_LEFT) vline(hdc, r.left, r.top, r.bottom, tl);
  if (flags & BF_BOTTOM) hline(hdc, r.left, r.right, r.bottom - 1, br);
  if (flags & BF_RIGHT) vline(hdc, r.right - 1, r.top, r.bottom, br);
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_BOTTOM) --r.bottom;
  if (flags & BF_RIGHT) --r.right;
}

}  // namespace

namespace zwin::detail {

void draw_edge(HDC hdc, RECT r, UINT edge) { DrawEdge(hdc, &r, edge, BF_RECT); }

void draw_check_box(HDC hdc, RECT box, bool checked, bool enabled) {
  DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  HBRUSH inside = GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  FillRect(hdc, &box, inside);
  if (!checked) return;
  static const char* kMark[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
  const COLORREF c = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  const int x0 = box.left + (box.right - box.left - 7) / 2;
  const int y0 = box.top + (box.bottom - box.top - 7) / 2;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      if (kMark[y][x] == '#') SetPixel(hdc, x0 + x, y0 + y, c);
}

void draw_text_in(HDC hdc, const std::wstring& text, RECT r, UINT format, bool enabled, COLORREF background) {
  SetBkColor(hdc, background);
  SetBkMode(hdc, TRANSPARENT);
  if (enabled) {
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
    return;
  }
  // Disabled text is embossed: a highlight one pixel down and right under grey.
  RECT shifted{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
  SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
  SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

}  // namespace zwin::detail

extern "C" {

DWORD WINAPI GetSysColor(int index) {
  if (index < 0 || index >= 31) return 0;
  return kSysColors[index];
}

int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
  }
}

BOOL WINAPI DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  if (!rect) return FALSE;
  RECT r = *rect;
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  if (edge & BDR_RAISEDOUTER)
    ring(hdc, r, flags, light, dark);
  else if (edge & BDR_SUNKENOUTER)
    ring(hdc, r, flags, shadow, hi);
  if (edge & BDR_RAISEDINNER)
    ring(hdc, r, flags, hi, shadow);
  else if (edge & BDR_SUNKENINNER)
    ring(hdc, r, flags, dark, light);
  if (flags & BF_MIDDLE) FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

}  // extern "C"
