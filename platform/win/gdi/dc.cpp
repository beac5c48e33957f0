// Device contexts: memory contexts over RGB bitmaps, window and screen contexts that keep no
// pixels, saved states, origins and clipping, device capabilities, and the shapes drawn in them.
#include <algorithm>
#include <cstdlib>

#include "gdi_internal.h"
#include "win/automation.h"

namespace zwin::gdi {

Target target(const Dc& dc) {
  Target t;
  if (dc.surface != Dc::Surface::memory) return t;
  Bitmap* b = find_bitmap(dc.state.bitmap);
  if (!b) return t;
  t.bitmap = b;
  t.clip = {0, 0, b->width, b->height};
  if (dc.state.clipped) {
    t.clip.left = std::max(t.clip.left, dc.state.clip.left);
    t.clip.top = std::max(t.clip.top, dc.state.clip.top);
    t.clip.right = std::min(t.clip.right, dc.state.clip.right);
    t.clip.bottom = std::min(t.clip.bottom, dc.state.clip.bottom);
  }
  return t;
}

POINT to_device(const Dc& dc, int x, int y) {
  return {x - dc.state.window_org.x + dc.state.viewport.x, y - dc.state.window_org.y + dc.state.viewport.y};
}

void fill(const Target& t, RECT r, COLORREF c) {
  if (!t.bitmap) return;
  const int l = std::max(r.left, t.clip.left), rr = std::min(r.right, t.clip.right);
  const int tp = std::max(r.top, t.clip.top), b = std::min(r.bottom, t.clip.bottom);
  for (int y = tp; y < b; ++y) {
    uint32_t* row = t.bitmap->pixels.data() + static_cast<size_t>(y) * t.bitmap->width;
    std::fill(row + std::max(l, 0), row + std::max(rr, l), c);
  }
}

bool brush_colour(const Dc& dc, HBRUSH brush, COLORREF* out) {
  const Brush* b = find_brush(brush);
  if (!b || b->style == BS_NULL) return false;
  *out = resolve(dc, b->sys_color >= 0 ? GetSysColor(b->sys_color) : b->color);
  return true;
}

HDC create_window_dc(HWND hwnd) {
  auto dc = std::make_unique<Dc>();
  dc->surface = hwnd ? Dc::Surface::window : Dc::Surface::screen;
  dc->hwnd = hwnd;
  init_dc_state(dc->state);
  hold_state(dc->state);
  return static_cast<HDC>(add(std::move(dc)));
}

namespace {

void destroy_dc(HDC hdc, Dc* dc) {
  release_state(dc->state);
  for (const DcState& s : dc->saved) release_state(s);
  erase_object(hdc);
}

RECT device_rect(const Dc& dc, const RECT& r) {
  const POINT a = to_device(dc, r.left, r.top);
  const POINT b = to_device(dc, r.right, r.bottom);
  return {a.x, a.y, b.x, b.y};
}

void line(const Target& t, int x0, int y0, int x1, int y1, COLORREF c, int style) {
  // Bresenham, end point excluded.
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy, n = 0;
  while (x0 != x1 || y0 != y1) {
    if (style == PS_SOLID || (style == PS_DOT && n % 2 == 0) || (style == PS_DASH && n % 8 < 5)) t.plot(x0, y0, c);
    ++n;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace

void release_window_dc(HDC hdc) {
  Dc* dc = find_dc(hdc);
  if (dc && dc->surface != Dc::Surface::memory) destroy_dc(hdc, dc);
}

}  // namespace zwin::gdi

using namespace zwin::gdi;

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (hdc && !find_dc(hdc)) return nullptr;
  auto dc = std::make_unique<Dc>();
  dc->surface = Dc::Surface::memory;
  init_dc_state(dc->state);
  hold_state(dc->state);
  return static_cast<HDC>(add(std::move(dc)));
}

BOOL WINAPI DeleteDC(HDC hdc) {
  Dc* dc = find_dc(hdc);
  if (!dc || dc->surface != Dc::Surface::memory) return FALSE;
  destroy_dc(hdc, dc);
  return TRUE;
}

int WINAPI SaveDC(HDC hdc) {
  Dc* dc = find_dc(hdc);
  if (!dc) return 0;
  hold_state(dc->state);
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int level) {
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  const int target_level = level < 0 ? depth + 1 + level : level;
  if (target_level < 1 || target_level > depth) return FALSE;
  while (static_cast<int>(dc->saved.size()) > target_level) {
    release_state(dc->saved.back());
    dc->saved.pop_back();
  }
  release_state(dc->state);
  dc->state = dc->saved.back();  // its holds pass to the current state
  dc->saved.pop_back();
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  if (!find_dc(hdc)) return 0;
  const bool palette = zwin::display() == zwin::Display::palette_256;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return 320;
    case VERTSIZE: return 240;
    case HORZRES: return 1024;
    case VERTRES: return 768;
    case BITSPIXEL: return palette ? 8 : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return 1;
    case NUMCOLORS: return palette ? 20 : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    case COLORRES: return palette ? 18 : 24;
    default: return 0;
  }
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.viewport;
  dc->state.viewport = {x, y};
  return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT origin) {
  Dc* dc = find_dc(hdc);
  if (!dc || !origin) return FALSE;
  *origin = dc->state.viewport;
  return TRUE;
}

BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous) {
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.viewport;
  dc->state.viewport.x += dx;
  dc->state.viewport.y += dy;
  return TRUE;
}

BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.window_org;
  dc->state.window_org = {x, y};
  return TRUE;
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = find_dc(hdc);
  if (!dc) return RGN_ERROR;
  RECT r = device_rect(*dc, {left, top, right, bottom});
  if (dc->state.clipped) {
    r.left = std::max(r.left, dc->state.clip.left);
    r.top = std::max(r.top, dc->state.clip.top);
    r.right = std::min(r.right, dc->state.clip.right);
    r.bottom = std::min(r.bottom, dc->state.clip.bottom);
  }
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  dc->state.clipped = true;
  dc->state.clip = r;
  return (r.right > r.left && r.bottom > r.top) ? SIMPLEREGION : NULLREGION;
}

int WINAPI GetClipBox(HDC hdc, LPRECT rect) {
  Dc* dc = find_dc(hdc);
  if (!dc || !rect) return RGN_ERROR;
  const Target t = target(*dc);
  RECT r = t.bitmap ? t.clip : (dc->state.clipped ? dc->state.clip : RECT{0, 0, 1024, 768});
  const POINT o = to_device(*dc, 0, 0);
  *rect = {r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
  return (r.right > r.left && r.bottom > r.top) ? SIMPLEREGION : NULLREGION;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  Dc* dc = find_dc(hdc);
  if (!dc) return CLR_INVALID;
  std::swap(dc->state.text_color, color);
  return color;
}

COLORREF WINAPI GetTextColor(HDC hdc) {
  Dc* dc = find_dc(hdc);
  return dc ? dc->state.text_color : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  Dc* dc = find_dc(hdc);
  if (!dc) return CLR_INVALID;
  std::swap(dc->state.bk_color, color);
  return color;
}

COLORREF WINAPI GetBkColor(HDC hdc) {
  Dc* dc = find_dc(hdc);
  return dc ? dc->state.bk_color : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  Dc* dc = find_dc(hdc);
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  std::swap(dc->state.bk_mode, mode);
  return mode;
}

int WINAPI GetBkMode(HDC hdc) {
  Dc* dc = find_dc(hdc);
  return dc ? dc->state.bk_mode : 0;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  Dc* dc = find_dc(hdc);
  if (!dc) return CLR_INVALID;
  const Target t = target(*dc);
  const POINT p = to_device(*dc, x, y);
  if (!t.contains(p.x, p.y)) return CLR_INVALID;
  return t.bitmap->pixels[static_cast<size_t>(p.y) * t.bitmap->width + p.x];
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc* dc = find_dc(hdc);
  if (!dc) return CLR_INVALID;
  const Target t = target(*dc);
  const POINT p = to_device(*dc, x, y);
  if (!t.contains(p.x, p.y)) return CLR_INVALID;
  const COLORREF c = resolve(*dc, color);
  t.plot(p.x, p.y, c);
  return c;
}

int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Dc* dc = find_dc(hdc);
  COLORREF c;
  if (!dc || !rect || !brush_colour(*dc, brush, &c)) return 0;
  fill(target(*dc), device_rect(*dc, *rect), c);
  return 1;
}

int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Dc* dc = find_dc(hdc);
  COLORREF c;
  if (!dc || !rect || !brush_colour(*dc, brush, &c)) return 0;
  const RECT r = device_rect(*dc, *rect);
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  const Target t = target(*dc);
  fill(t, {r.left, r.top, r.right, r.top + 1}, c);
  fill(t, {r.left, r.bottom - 1, r.right, r.bottom}, c);
  fill(t, {r.left, r.top, r.left + 1, r.bottom}, c);
  fill(t, {r.right - 1, r.top, r.right, r.bottom}, c);
  return 1;
}

BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rect) {
  Dc* dc = find_dc(hdc);
  if (!dc || !rect) return FALSE;
  const RECT r = device_rect(*dc, *rect);
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  const Target t = target(*dc);
  // Dots on every other pixel, counted from the top-left corner; corners shared by two edges
  // are inverted once.
  for (int x = r.left; x < r.right; ++x) {
    if ((x - r.left) % 2 == 0) t.invert(x, r.top);
    if (r.bottom - 1 > r.top && (x - r.left + r.bottom - 1 - r.top) % 2 == 0) t.invert(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    if ((y - r.top) % 2 == 0) t.invert(r.left, y);
    if (r.right - 1 > r.left && (r.right - 1 - r.left + y - r.top) % 2 == 0) t.invert(r.right - 1, y);
  }
  return TRUE;
}

BOOL WINAPI InvertRect(HDC hdc, const RECT* rect) {
  Dc* dc = find_dc(hdc);
  if (!dc || !rect) return FALSE;
  const RECT r = device_rect(*dc, *rect);
  const Target t = target(*dc);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) t.invert(x, y);
  return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  const RECT r = device_rect(*dc, {left, top, right, bottom});
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  const Target t = target(*dc);
  COLORREF fillc;
  if (brush_colour(*dc, dc->state.brush, &fillc)) fill(t, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, fillc);
  const Pen* pen = static_cast<const Pen*>(find(dc->state.pen));
  if (pen && pen->style != PS_NULL) {
    const COLORREF pc = resolve(*dc, pen->color);
    line(t, r.left, r.top, r.right - 1, r.top, pc, pen->style);
    line(t, r.right - 1, r.top, r.right - 1, r.bottom - 1, pc, pen->style);
    line(t, r.right - 1, r.bottom - 1, r.left, r.bottom - 1, pc, pen->style);
    line(t, r.left, r.bottom - 1, r.left, r.top, pc, pen->style);
  }
  return TRUE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.position;
  dc->state.position = {x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  const Pen* pen = static_cast<const Pen*>(find(dc->state.pen));
  if (pen && pen->style != PS_NULL) {
    const POINT a = to_device(*dc, dc->state.position.x, dc->state.position.y);
    const POINT b = to_device(*dc, x, y);
    line(target(*dc), a.x, a.y, b.x, b.y, resolve(*dc, pen->color), pen->style);
  }
  dc->state.position = {x, y};
  return TRUE;
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Dc* dc = find_dc(hdc);
  if (!dc) return FALSE;
  RECT r = device_rect(*dc, {x, y, x + width, y + height});
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  const Target t = target(*dc);
  COLORREF c = 0;
  switch (rop) {
    case PATCOPY:
      if (brush_colour(*dc, dc->state.brush, &c)) fill(t, r, c);
      return TRUE;
    case BLACKNESS: fill(t, r, 0); return TRUE;
    case WHITENESS: fill(t, r, 0xFFFFFF); return TRUE;
    case DSTINVERT:
      for (int yy = r.top; yy < r.bottom; ++yy)
        for (int xx = r.left; xx < r.right; ++xx) t.invert(xx, yy);
      return TRUE;
    default: return FALSE;
  }
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
  if (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT)
    return PatBlt(dest, x, y, width, height, rop);
  Dc* d = find_dc(dest);
  Dc* s = find_dc(src);
  if (!d || !s) return FALSE;
  if (rop != SRCCOPY && rop != SRCINVERT && rop != SRCAND && rop != SRCPAINT) return FALSE;
  const Target td = target(*d);
  const Target ts = target(*s);
  const POINT dp = to_device(*d, x, y);
  const POINT sp = to_device(*s, sx, sy);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const int dx = dp.x + i, dy = dp.y + j, sxx = sp.x + i, syy = sp.y + j;
      if (!td.contains(dx, dy) || !ts.bitmap || sxx < 0 || syy < 0 || sxx >= ts.bitmap->width ||
          syy >= ts.bitmap->height)
        continue;
      const uint32_t sv = ts.bitmap->pixels[static_cast<size_t>(syy) * ts.bitmap->width + sxx];
      uint32_t& dv = td.bitmap->pixels[static_cast<size_t>(dy) * td.bitmap->width + dx];
      switch (rop) {
        case SRCCOPY: dv = sv; break;
        case SRCINVERT: dv ^= sv; break;
        case SRCAND: dv &= sv; break;
        case SRCPAINT: dv |= sv; break;
        default: break;
      }
    }
  }
  return TRUE;
}

}  // extern "C"
