// A palette made as the Custom Properties dialog makes its own on a 256-colour display: the system
// palette's static colours around a 6 x 6 x 6 colour cube and a ramp of 20 greys, each cube and
// grey entry PC_NOCOLLAPSE. For tests that draw through such a palette.
#pragma once

#include <afxwin.h>

#include <memory>
#include <vector>

namespace zerna_test {

// Null when the palette cannot be made.
inline std::unique_ptr<CPalette> make_dialog_like_palette() {
  std::vector<unsigned char> buffer(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  HDC screen = CreateCompatibleDC(nullptr);
  GetSystemPaletteEntries(screen, 0, 256, lp->palPalEntry);
  DeleteDC(screen);
  size_t i = 10;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        lp->palPalEntry[i++] = {static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51),
                                PC_NOCOLLAPSE};
  for (int k = 0; k < 20; ++k) {
    const auto grey = static_cast<BYTE>(k * 255 / 19);
    lp->palPalEntry[i++] = {grey, grey, grey, PC_NOCOLLAPSE};
  }
  auto palette = std::make_unique<CPalette>();
  if (!palette->CreatePalette(lp)) return nullptr;
  return palette;
}

// The colour a palette device shows for `color` drawn palette-relative through `palette`.
inline COLORREF nearest_in(const CPalette& palette, COLORREF color) {
  PALETTEENTRY e{};
  palette.GetPaletteEntries(palette.GetNearestPaletteIndex(color), 1, &e);
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

}  // namespace zerna_test
