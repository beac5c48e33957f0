// Palettes and the display they are realised on. A true-colour display shows every colour as it
// is; a 256-entry palette display keeps a system palette whose entries 0-9 and 246-255 are the 20
// static colours and whose entries 10-245 take the colours of the palette realised in the
// foreground. Palette-relative colours resolve through the context's palette; plain colours on a
// palette display show as the nearest static colour.
#include <algorithm>
#include <array>
#include <cstring>

#include "gdi_internal.h"
#include "win/automation.h"

namespace zwin::gdi {
namespace {

struct DisplayState {
  Display display = Display::true_color;
  std::array<PALETTEENTRY, 256> system{};
  int next_free = 10;               // first entry of 10-245 not taken by a realised palette
  HPALETTE foreground = nullptr;    // the palette realised last in the foreground
  std::vector<PALETTEENTRY> foreground_entries;

  DisplayState() { reset_system(); }
  void reset_system() {
    system.fill({0, 0, 0, 0});
    const auto* def = find_palette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    for (int i = 0; i < 10; ++i) system[static_cast<size_t>(i)] = def->entries[static_cast<size_t>(i)];
    for (int i = 0; i < 10; ++i) system[static_cast<size_t>(246 + i)] = def->entries[static_cast<size_t>(10 + i)];
    next_free = 10;
    foreground = nullptr;
    foreground_entries.clear();
  }
};

DisplayState& ds() {
  static DisplayState s;
  return s;
}

int distance(const PALETTEENTRY& e, COLORREF c) {
  const int dr = e.peRed - static_cast<int>(GetRValue(c));
  const int dg = e.peGreen - static_cast<int>(GetGValue(c));
  const int db = e.peBlue - static_cast<int>(GetBValue(c));
  return dr * dr + dg * dg + db * db;
}

size_t nearest(const std::vector<PALETTEENTRY>& entries, COLORREF c) {
  size_t best = 0;
  int best_d = 1 << 30;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int d = distance(entries[i], c);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

COLORREF rgb_of(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

bool same_colour(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

const Palette& palette_of(const Dc& dc) {
  const Palette* p = find_palette(dc.state.palette);
  return p ? *p : *find_palette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
}

}  // namespace

COLORREF resolve(const Dc& dc, COLORREF color) {
  const DWORD kind = color >> 24;
  const Palette& pal = palette_of(dc);
  if (kind == 0x01) {
    size_t index = color & 0xFFFF;
    if (index >= pal.entries.size()) index = 0;
    return rgb_of(pal.entries[index]);
  }
  const COLORREF rgb = color & 0x00FFFFFF;
  if (ds().display == Display::true_color) return rgb;
  if (kind == 0x02) return rgb_of(pal.entries[nearest(pal.entries, rgb)]);
  const Palette& def = *find_palette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
  return rgb_of(def.entries[nearest(def.entries, rgb)]);
}

}  // namespace zwin::gdi

namespace zwin {

void set_display(Display display) {
  gdi::ds().display = display;
  gdi::ds().reset_system();
}

Display display() { return gdi::ds().display; }

}  // namespace zwin

using namespace zwin::gdi;

extern "C" {

HPALETTE WINAPI CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries < 1 || lp->palNumEntries > 256) return nullptr;
  auto p = std::make_unique<Palette>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(add(std::move(p)));
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE palette, BOOL background) {
  Dc* dc = find_dc(hdc);
  if (!dc || !find_palette(palette)) return nullptr;
  HPALETTE old = dc->state.palette;
  dc->state.palette = palette;
  dc->state.palette_background = background != FALSE;
  change_selection(old, palette);
  return old;
}

UINT WINAPI RealizePalette(HDC hdc) {
  Dc* dc = find_dc(hdc);
  if (!dc) return GDI_ERROR;
  DisplayState& d = ds();
  if (d.display == zwin::Display::true_color) return 0;
  const Palette* pal = find_palette(dc->state.palette);
  if (!pal || pal->stock) return 0;
  if (!dc->state.palette_background) {
    // Realising the same colours again in the foreground moves nothing.
    if (d.foreground == dc->state.palette && d.foreground_entries.size() == pal->entries.size() &&
        std::equal(pal->entries.begin(), pal->entries.end(), d.foreground_entries.begin(), same_colour))
      return 0;
    d.next_free = 10;
    d.foreground = dc->state.palette;
    d.foreground_entries = pal->entries;
  }
  UINT placed = 0;
  for (const PALETTEENTRY& e : pal->entries) {
    if (e.peFlags & PC_EXPLICIT) continue;
    if (!(e.peFlags & PC_NOCOLLAPSE)) {
      bool found = false;
      for (int i = 0; i < 256 && !found; ++i) {
        const bool is_static = i < 10 || i >= 246;
        if ((is_static || i < d.next_free) && same_colour(d.system[static_cast<size_t>(i)], e)) found = true;
      }
      if (found) continue;
    }
    if (d.next_free > 245) continue;  // no free entry left: the colour maps to the nearest one
    d.system[static_cast<size_t>(d.next_free++)] = {e.peRed, e.peGreen, e.peBlue, 0};
    ++placed;
  }
  return placed;
}

UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries) {
  if (!find_dc(hdc) || ds().display == zwin::Display::true_color) return 0;
  if (!entries) return 256;
  UINT n = 0;
  for (UINT i = start; i < 256 && n < count; ++i, ++n) entries[n] = ds().system[i];
  return n;
}

UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  Palette* p = find_palette(palette);
  if (!p) return 0;
  if (!entries) return static_cast<UINT>(p->entries.size());
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; ++i, ++n) entries[n] = p->entries[i];
  return n;
}

UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  Palette* p = find_palette(palette);
  if (!p || p->stock || !entries) return 0;
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; ++i, ++n) p->entries[i] = entries[n];
  return n;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  Palette* p = find_palette(palette);
  if (!p) return CLR_INVALID;
  return static_cast<UINT>(nearest(p->entries, color & 0x00FFFFFF));
}

COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color) {
  Dc* dc = find_dc(hdc);
  return dc ? resolve(*dc, color) : CLR_INVALID;
}

}  // extern "C"
