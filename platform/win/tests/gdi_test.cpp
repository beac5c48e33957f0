// Drawing: shapes, focus rectangles and text land on the right pixels of a memory bitmap;
// palette-relative colours resolve per display; palettes realise into the system palette; objects
// and contexts keep their rules (deferred deletion, one context per bitmap, saved states).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "../gdi/gdi_internal.h"
#include "win/automation.h"

namespace {

// Every Canvas starts filled with this colour, so any pixel a test expects to stay untouched is
// compared against kWhite.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A white memory bitmap of w x h selected into its own context.
class Canvas {
 public:
  // The context comes from the screen (nullptr) and the bitmap is made compatible with that
  // context; the white fill makes the starting state known before any drawing.
  Canvas(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  // The bitmap is selected out before DeleteObject, because a selected object is only removed once
  // it is let go (see ObjectsInUseAreDeletedWhenLetGo); the context goes last.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // Copying is deleted so two Canvas objects never delete the same context and bitmap.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // Reads through the context, so its viewport origin and clip area apply: once an origin or clip
  // is set, a point outside the clip reads as CLR_INVALID (see SavedStatesComeBack).
  COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bmp;
  // The object the new bitmap replaced, put back by the destructor.
  HGDIOBJ old;
};

// The display mode set by zwin::set_display is global, so each test starts and ends in true
// colour, whatever a failed test left behind.
class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override { zwin::set_display(zwin::Display::true_color); }
  void TearDown() override { zwin::set_display(zwin::Display::true_color); }
};

// One pixel check: where to look and the exact COLORREF it must hold.
struct PixelCase {
  int x, y;
  COLORREF expected;
};

// Reads each pixel a second time for the message, so a failure prints the expected and actual
// colours in hex together with the label and coordinates.
void expect_pixels(const Canvas& c, const std::vector<PixelCase>& cases, const char* what) {
  for (const PixelCase& p : cases)
    EXPECT_EQ(c.at(p.x, p.y), p.expected) << what << " at " << p.x << "," << p.y << ": expected " << std::hex
                                          << p.expected << " got " << c.at(p.x, p.y);
}

TEST_F(GdiTest, RectanglesExcludeTheirRightAndBottomEdges) {
  Canvas c(20, 20);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // With right 6 and bottom 5, the filled pixels run from x 2 to 5 and y 2 to 4; (6, 2) and (2, 5)
  // lie just outside.
  RECT fill{2, 2, 6, 5};
  EXPECT_EQ(FillRect(c.dc, &fill, black), 1);
  expect_pixels(c, {{2, 2, kBlack}, {5, 4, kBlack}, {6, 2, kWhite}, {2, 5, kWhite}, {1, 1, kWhite}}, "FillRect");
  // FrameRect draws the one-pixel border on the same exclusive edges: corners at x 10 and 14, y 10
  // and 13, with (11, 11) inside left white.
  RECT frame{10, 10, 15, 14};
  FrameRect(c.dc, &frame, black);
  expect_pixels(c, {{10, 10, kBlack}, {14, 10, kBlack}, {10, 13, kBlack}, {14, 13, kBlack}, {11, 11, kWhite},
                    {15, 10, kWhite}, {10, 14, kWhite}},
                "FrameRect");
  EXPECT_EQ(FillRect(c.dc, &fill, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0) << "a null brush paints nothing";
  RECT sys{0, 18, 20, 20};
  // A system colour index plus one, cast to a brush, paints with that system colour; the pixel is
  // compared with GetSysColor rather than a fixed value.
  FillRect(c.dc, &sys, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
  EXPECT_EQ(c.at(0, 18), GetSysColor(COLOR_HIGHLIGHT)) << "(HBRUSH)(COLOR_x + 1) is the system colour";
}

TEST_F(GdiTest, AFocusRectangleIsDottedAndDrawnTwiceIsGone) {
  Canvas c(10, 10);
  RECT r{1, 1, 6, 4};
  // The dots alternate pixel by pixel along each edge, starting black at the corner: on the top
  // row x 1, 3 and 5 are black, x 2 is white, and the last column is x 5 because right is
  // exclusive.
  DrawFocusRect(c.dc, &r);
  expect_pixels(c, {{1, 1, kBlack}, {2, 1, kWhite}, {3, 1, kBlack}, {5, 1, kBlack}, {1, 2, kWhite}, {1, 3, kBlack},
                    {2, 3, kWhite}, {5, 3, kBlack}, {3, 2, kWhite}},
                "dots");
  // The second call inverts the same dots back, so the whole 10 x 10 canvas must read white again.
  DrawFocusRect(c.dc, &r);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(c.at(x, y), kWhite) << x << "," << y;
}

TEST_F(GdiTest, TextIsDrawnInTheBuiltInFontWithItsBackground) {
  Canvas c(40, 20);
  SetBkMode(c.dc, TRANSPARENT);
  SetTextColor(c.dc, RGB(0, 0, 255));
  TextOutW(c.dc, 0, 0, L"I", 1);
  // "I" is three pixels wide: a bar at its top and bottom, a stem in the middle, from row 3.
  expect_pixels(c, {{0, 3, RGB(0, 0, 255)}, {2, 3, RGB(0, 0, 255)}, {1, 5, RGB(0, 0, 255)}, {0, 5, kWhite},
                    {1, 9, RGB(0, 0, 255)}, {1, 2, kWhite}, {3, 3, kWhite}},
                "transparent");
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 255, 0));
  TextOutW(c.dc, 10, 0, L"I", 1);
  expect_pixels(c, {{10, 0, RGB(0, 255, 0)}, {13, 12, RGB(0, 255, 0)}, {14, 0, kWhite}, {10, 13, kWhite}},
                "opaque cell");
  SIZE s{};
  ASSERT_TRUE(GetTextExtentPoint32W(c.dc, L"Il", 2, &s));
  // The height of 13 matches the cell filled above and tmHeight below.
  EXPECT_EQ(s.cx, 4 + 2);
  EXPECT_EQ(s.cy, 13);
  TEXTMETRICW tm{};
  GetTextMetricsW(c.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAscent, 10);
}

TEST_F(GdiTest, ExtTextOutFillsAndClipsToItsRectangle) {
  Canvas c(30, 20);
  SetBkColor(c.dc, RGB(200, 200, 0));
  SetTextColor(c.dc, kBlack);
  SetBkMode(c.dc, TRANSPARENT);
  // A rectangle only 2 pixels wide: ETO_OPAQUE fills it with the background colour even in
  // transparent mode, and ETO_CLIPPED drops the ink of the W at (4, 3), which falls outside it.
  RECT r{0, 0, 2, 15};
  ExtTextOutW(c.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, L"WWW", 3, nullptr);
  expect_pixels(c, {{0, 0, RGB(200, 200, 0)}, {1, 14, RGB(200, 200, 0)}, {0, 3, kBlack}, {2, 0, kWhite},
                    {4, 3, kWhite}},
                "clipped");
}

TEST_F(GdiTest, DrawTextLaysOutLinesAndPrefixes) {
  Canvas c(60, 60);
  RECT calc{0, 0, 200, 0};
  // With DT_CALCRECT, nothing is drawn; the call returns the height of one 13-pixel line and sets
  // the right edge to the text extent.
  EXPECT_EQ(DrawTextW(c.dc, L"Hello", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 13);
  SIZE s{};
  GetTextExtentPoint32W(c.dc, L"Hello", 5, &s);
  EXPECT_EQ(calc.right, s.cx);
  RECT wrap{0, 0, 30, 0};
  // A 30-pixel width fits one word per line, so the three words give 3 x 13 = 39.
  EXPECT_EQ(DrawTextW(c.dc, L"aaaa bbbb cc", -1, &wrap, DT_CALCRECT | DT_WORDBREAK), 3 * 13);
  SetBkMode(c.dc, TRANSPARENT);
  RECT line{0, 0, 60, 13};
  // The ampersand is not drawn; it underlines the next letter, and the underline lands on row 10,
  // the ascent.
  DrawTextW(c.dc, L"&Ab", -1, &line, DT_LEFT | DT_SINGLELINE);
  EXPECT_EQ(c.at(0, 10), kBlack) << "the underline of the prefixed A";
  RECT plain{0, 20, 60, 33};
  EXPECT_GT(DrawTextW(c.dc, L"&&", -1, &plain, DT_LEFT | DT_SINGLELINE), 0);
  EXPECT_EQ(c.at(0, 30), kWhite) << "&& is one & with no underline";
}

struct ColorCase {
  const char* name;
  zwin::Display display;
  COLORREF color;
  COLORREF shown;
};

TEST_F(GdiTest, ColoursResolvePerDisplay) {
  // LOGPALETTE already holds one entry, so three more are added for the four used.
  LOGPALETTE* lp = static_cast<LOGPALETTE*>(operator new(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)));
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  const PALETTEENTRY entries[4] = {{0, 0, 0, 0}, {250, 5, 5, 0}, {10, 20, 30, 0}, {255, 255, 255, 0}};
  for (int i = 0; i < 4; ++i) lp->palPalEntry[i] = entries[i];
  HPALETTE pal = CreatePalette(lp);
  operator delete(lp);
  ASSERT_NE(pal, nullptr);
  // PALETTEINDEX(9) indexes past the four entries and falls back to entry 0. On the palette
  // display a plain RGB goes to the nearest static colour, (250, 5, 5) becoming (255, 0, 0), while
  // PALETTERGB(240, 10, 10) goes to the nearest palette entry, (250, 5, 5).
  const ColorCase cases[] = {
      {"true colour, plain", zwin::Display::true_color, RGB(250, 5, 5), RGB(250, 5, 5)},
      {"true colour, palette RGB", zwin::Display::true_color, PALETTERGB(1, 2, 3), RGB(1, 2, 3)},
      {"true colour, palette index", zwin::Display::true_color, PALETTEINDEX(2), RGB(10, 20, 30)},
      {"an index past the palette is entry 0", zwin::Display::true_color, PALETTEINDEX(9), RGB(0, 0, 0)},
      {"palette display, plain: nearest static colour", zwin::Display::palette_256, RGB(250, 5, 5), RGB(255, 0, 0)},
      {"palette display, palette RGB: nearest entry", zwin::Display::palette_256, PALETTERGB(240, 10, 10),
       RGB(250, 5, 5)},
      {"palette display, palette index", zwin::Display::palette_256, PALETTEINDEX(2), RGB(10, 20, 30)},
  };
  for (const ColorCase& c : cases) {
    SCOPED_TRACE(c.name);
    zwin::set_display(c.display);
    Canvas canvas(4, 4);
    SelectPalette(canvas.dc, pal, FALSE);
    // SetPixel returns the colour it actually set, so the resolved value is checked twice:
    // returned and read back.
    EXPECT_EQ(SetPixel(canvas.dc, 1, 1, c.color), c.shown);
    EXPECT_EQ(canvas.at(1, 1), c.shown);
    HBRUSH b = CreateSolidBrush(c.color);
    RECT r{0, 0, 1, 1};
    FillRect(canvas.dc, &r, b);
    EXPECT_EQ(canvas.at(0, 0), c.shown) << "a brush resolves the same way";
    // The stock palette goes back in before the canvas is torn down, so pal is no longer selected
    // anywhere when it is deleted after the loop.
    SelectPalette(canvas.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(b);
  }
  DeleteObject(pal);
}

TEST_F(GdiTest, DeviceCapabilitiesFollowTheDisplay) {
  struct Case {
    zwin::Display display;
    int index, value;
  };
  // The palette display reports 8 bits, 256 palette entries and 20 reserved static colours, which
  // are also its NUMCOLORS; true colour reports 32 bits and no palette.
  const Case cases[] = {
      {zwin::Display::true_color, SIZEPALETTE, 0},  {zwin::Display::true_color, BITSPIXEL, 32},
      {zwin::Display::true_color, NUMRESERVED, 0},  {zwin::Display::palette_256, SIZEPALETTE, 256},
      {zwin::Display::palette_256, BITSPIXEL, 8},   {zwin::Display::palette_256, NUMRESERVED, 20},
      {zwin::Display::palette_256, NUMCOLORS, 20},  {zwin::Display::true_color, LOGPIXELSX, 96},
  };
  for (const Case& c : cases) {
    zwin::set_display(c.display);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << "index " << c.index;
    const bool palette = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    EXPECT_EQ(palette, c.display == zwin::Display::palette_256);
    ReleaseDC(nullptr, dc);
  }
  // Without a context the query yields 0, not a display value.
  EXPECT_EQ(GetDeviceCaps(nullptr, SIZEPALETTE), 0);
}

TEST_F(GdiTest, AFullPaletteTakesTheFreeSystemEntriesOnce) {
  HDC screen = GetDC(nullptr);
  PALETTEENTRY sys[256];
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 0u) << "a true-colour display has no system palette";

  zwin::set_display(zwin::Display::palette_256);
  // The 20 static colours sit at both ends: black at 0, then red at 249 and white at 255 among the
  // top ten.
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
  EXPECT_EQ(RGB(sys[0].peRed, sys[0].peGreen, sys[0].peBlue), kBlack);
  EXPECT_EQ(RGB(sys[249].peRed, sys[249].peGreen, sys[249].peBlue), RGB(255, 0, 0));
  EXPECT_EQ(RGB(sys[255].peRed, sys[255].peGreen, sys[255].peBlue), kWhite);

  std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  // The palette keeps the system's entries at 0 to 9 and 246 to 255 and puts 236 new colours, each
  // marked PC_NOCOLLAPSE, in 10 to 245. Entry i is (i, 255 - i, 7).
  for (int i = 0; i < 256; ++i) {
    lp->palPalEntry[i] = sys[i];
    if (i >= 10 && i < 246)
      lp->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, PC_NOCOLLAPSE};
  }
  HPALETTE pal = CreatePalette(lp);
  HDC mem = CreateCompatibleDC(screen);
  SelectPalette(mem, pal, FALSE);
  // Only the 236 new colours take system entries, and realising a second time changes nothing.
  EXPECT_EQ(RealizePalette(mem), 236u);
  EXPECT_EQ(RealizePalette(mem), 0u) << "realised again, nothing moves";
  GetSystemPaletteEntries(screen, 100, 1, sys);
  // Entry 100 of the system palette now holds the palette's entry 100: (100, 255 - 100, 7) = (100,
  // 155, 7).
  EXPECT_EQ(RGB(sys[0].peRed, sys[0].peGreen, sys[0].peBlue), RGB(100, 155, 7));
  WORD count = 0;
  // With a buffer of one WORD, GetObjectW reports the palette's entry count.
  EXPECT_EQ(GetObjectW(pal, sizeof count, &count), static_cast<int>(sizeof count));
  EXPECT_EQ(count, 256);
  SelectPalette(mem, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(mem);
  DeleteObject(pal);
  ReleaseDC(nullptr, screen);
}

TEST_F(GdiTest, ObjectsInUseAreDeletedWhenLetGo) {
  Canvas c(4, 4);
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(c.dc, b);
  // Deletion succeeds but is deferred: while selected, the brush still exists and PatBlt still
  // paints with it.
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH)) << "kept while selected";
  EXPECT_EQ(PatBlt(c.dc, 0, 0, 1, 1, PATCOPY), TRUE);
  EXPECT_EQ(c.at(0, 0), RGB(1, 2, 3));
  SelectObject(c.dc, old);
  EXPECT_EQ(GetObjectType(b), 0u) << "gone once let go";
  // Deleting a stock object reports success and leaves it in place.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH)) << "stock objects stay";

  HDC other = CreateCompatibleDC(nullptr);
  // c.bmp is still selected in c.dc, so another context cannot take it.
  EXPECT_EQ(SelectObject(other, c.bmp), HGDI_ERROR) << "a bitmap lives in one context at a time";
  DeleteDC(other);
  EXPECT_EQ(GetPixel(other, 0, 0), CLR_INVALID) << "a deleted context is refused";
  EXPECT_EQ(SelectObject(other, GetStockObject(WHITE_BRUSH)), nullptr);
  EXPECT_FALSE(DeleteDC(other));
}

TEST_F(GdiTest, SavedStatesComeBack) {
  Canvas c(10, 10);
  SetTextColor(c.dc, RGB(1, 1, 1));
  // The first save returns level 1; the new text colour, origin and clip afterwards are all undone
  // by the restore.
  const int level = SaveDC(c.dc);
  EXPECT_EQ(level, 1);
  SetTextColor(c.dc, RGB(2, 2, 2));
  SetViewportOrgEx(c.dc, 3, 3, nullptr);
  IntersectClipRect(c.dc, 0, 0, 2, 2);
  EXPECT_EQ(SetPixel(c.dc, 0, 0, kBlack), kBlack);
  // With the origin at (3, 3), logical (0, 0) is device (3, 3); logical (3, 3) is device (6, 6),
  // outside the clip rectangle, which covers device (3, 3) to (5, 5).
  EXPECT_EQ(c.at(3, 3) == CLR_INVALID, true) << "outside the clip area";
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
  // Back at origin 0 with no clip, logical (3, 3) is the device pixel the black SetPixel reached.
  EXPECT_EQ(c.at(3, 3), kBlack) << "the pixel drawn through the old origin";
  // RestoreDC(-1) consumed level 1, so asking for it again fails.
  EXPECT_FALSE(RestoreDC(c.dc, 1)) << "no saved level left";
}

TEST_F(GdiTest, TheBuiltInFontCoversAsciiProportionally) {
  using zwin::gdi::font::bits;
  // Every printable ASCII character from 33 to 126 must have a glyph 1 to 5 bits wide with at
  // least two rows.
  for (wchar_t ch = 33; ch < 127; ++ch) {
    const auto& g = bits(ch);
    EXPECT_GE(g.width, 1) << static_cast<char>(ch);
    EXPECT_LE(g.width, 5) << static_cast<char>(ch);
    EXPECT_GE(g.rows, 2) << static_cast<char>(ch);
    bool any = false;
    for (int r = 0; r < g.rows; ++r) {
      // Each row's bits must fit within the glyph's width, and at least one row must hold ink.
      EXPECT_LT(g.bits[r], 1u << g.width) << static_cast<char>(ch) << " row " << r;
      any = any || g.bits[r];
    }
    EXPECT_TRUE(any) << static_cast<char>(ch);
  }
  EXPECT_EQ(zwin::gdi::font::advance(L'i'), 2);
  EXPECT_EQ(zwin::gdi::font::advance(L'W'), 6);
  EXPECT_EQ(zwin::gdi::font::advance(0x00E9), zwin::gdi::font::advance(L'e')) << "Latin-1 letters draw as their base";
  EXPECT_LE(zwin::gdi::font::average_width(), LOWORD(GetDialogBaseUnits())) << "texts fit their dialog units";
  // The dialog base units, 6 wide and 13 high, match the 13-pixel height of the built-in font.
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));
}

// ---- Real fonts: Korean and Chinese ---------------------------------------------------------------

// Where a glyph's ink lies when drawn alone with its cell's top-left at (8, 8); empty when it has none.
RECT ink_box(HDC dc, wchar_t c) {
  // Borrows whatever font is selected in dc, draws the character alone in black, and grows a box
  // around every non-white pixel.
  Canvas canvas(64, 40);
  SelectObject(canvas.dc, GetCurrentObject(dc, OBJ_FONT));
  SetTextColor(canvas.dc, kBlack);
  SetBkMode(canvas.dc, TRANSPARENT);
  TextOutW(canvas.dc, 8, 8, &c, 1);
  // The box starts inverted, left 64 and right 0, so the first inked pixel sets all four sides;
  // with no ink it stays inverted.
  RECT box{64, 40, 0, 0};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x)
      if (canvas.at(x, y) != kWhite)
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
               std::max<LONG>(box.bottom, y + 1)};
  // The borrowed font is selected out before the canvas is destroyed.
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  return box;
}

// The dialog font (a classic face, whose stand-in has no Hangul or Han, so a CJK font draws them)
// and the Korean and Chinese dialog faces (a CJK font draws everything): each glyph of the
// Korean and Chinese texts keeps to its own cell, so no glyph runs into the next, and a Hangul or
// Han glyph advances by a full width, two average letters. Without a CJK font they are missing
// glyphs.
TEST_F(GdiTest, KoreanAndChineseGlyphsKeepToTheirCellsAtFullWidth) {
  const wchar_t* const faces[] = {L"MS Sans Serif", L"\uAD74\uB9BC", L"\u5B8B\u4F53", L"\u65B0\u7D30\u660E\u9AD4"};
  const wchar_t* const texts[] = {L"(0.1\u79D2)",
                                  L"(0.1\uCD08)",
                                  L"(0.1\u6BEB\u7C73)",
                                  L"(0.1\u516C\u91D0)",
                                  L"\u54C1\u8CEA\u9078\u64C7\uFF1A\u9AD8",
                                  L"\u8D28\u91CF\u9009\u62E9\uFF1A\u5FEB\u901F",
                                  L"\uD488\uC9C8 \uC120\uD0DD: \uB192\uC74C"};
  // A small canvas used only as a context for selecting fonts and measuring; the drawing happens
  // in ink_box.
  Canvas screen(8, 8);
  for (const wchar_t* face : faces) {
    LOGFONTW lf{};
    // A negative height asks for a 12-pixel character height.
    lf.lfHeight = -12;  // the 9-point dialog font
    // The copy stops one short of LF_FACESIZE, and lf was zeroed, so the face name is always
    // terminated.
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    const HFONT font = CreateFontIndirectW(&lf);
    const HGDIOBJ old = SelectObject(screen.dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(screen.dc, &tm));
    for (const wchar_t* text : texts) {
      const int n = static_cast<int>(std::wcslen(text));
      std::vector<WORD> indices(static_cast<size_t>(n));
      // With GGI_MARK_NONEXISTING_GLYPHS, any character the font cannot draw comes back as 0xFFFF.
      ASSERT_EQ(GetGlyphIndicesW(screen.dc, text, n, indices.data(), GGI_MARK_NONEXISTING_GLYPHS),
                static_cast<DWORD>(n));
      for (int i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        SCOPED_TRACE(::testing::Message()
                     << "face " << std::hex << static_cast<unsigned>(face[0]) << ", U+" << static_cast<unsigned>(c));
        EXPECT_NE(indices[static_cast<size_t>(i)], 0xFFFF) << "a missing glyph: is fonts-wqy-microhei installed?";
        // A space has no ink, so only its glyph index is checked.
        if (c == L' ') continue;
        SIZE advance{};
        ASSERT_TRUE(GetTextExtentPoint32W(screen.dc, &c, 1, &advance));
        const RECT ink = ink_box(screen.dc, c);
        EXPECT_GE(ink.left, 8) << "ink left of its cell";
        // The ink must fit within the cell: from x 8 to 8 plus the advance and from y 8 to 8 plus
        // tmHeight, so a glyph never overlaps its neighbour.
        EXPECT_LE(ink.right, 8 + advance.cx) << "ink beyond its advance, over the next glyph";
        EXPECT_GE(ink.top, 8) << "ink above its cell";
        EXPECT_LE(ink.bottom, 8 + tm.tmHeight) << "ink below its cell";
        // Every character at or above U+1100, not only letters, must advance by twice the average
        // character width.
        if (c >= 0x1100) {
          EXPECT_EQ(advance.cx, 2 * tm.tmAveCharWidth) << "not a full width";
        }
      }
    }
    SelectObject(screen.dc, old);
    DeleteObject(font);
  }
}

// A character no font has is the missing glyph, marked as Windows marks it; the built-in face has
// ASCII only, and draws a Latin-1 letter as its base letter, which is no glyph of its own either.
TEST_F(GdiTest, GlyphIndicesMarkTheCharactersNoFontHas) {
  Canvas canvas(8, 8);
  const wchar_t text[] = L"A\u00E9\uD55C\u0378";  // A, e acute, a Hangul syllable, an unassigned code point
  WORD indices[4] = {};
  // The built-in face marks the accented letter as missing even though it draws it as e, because
  // it has no glyph of its own.
  EXPECT_EQ(GetGlyphIndicesW(canvas.dc, text, 4, indices, GGI_MARK_NONEXISTING_GLYPHS), 4u);
  EXPECT_NE(indices[0], 0xFFFF);
  EXPECT_EQ(indices[1], 0xFFFF) << "the built-in face draws it as e";
  EXPECT_EQ(indices[2], 0xFFFF) << "the built-in face has no Hangul";
  EXPECT_EQ(indices[3], 0xFFFF);
  // Without the flag, a missing character reports glyph 0 rather than 0xFFFF.
  EXPECT_EQ(GetGlyphIndicesW(canvas.dc, text, 4, indices, 0), 4u);
  EXPECT_EQ(indices[2], 0) << "without the flag, the missing glyph's own index";

  LOGFONTW lf{};
  lf.lfHeight = -12;
  std::wcsncpy(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
  const HFONT font = CreateFontIndirectW(&lf);
  const HGDIOBJ old = SelectObject(canvas.dc, font);
  // With the named face, the accented letter and the Hangul syllable are found, but the unassigned
  // code point is still missing.
  EXPECT_EQ(GetGlyphIndicesW(canvas.dc, text, 4, indices, GGI_MARK_NONEXISTING_GLYPHS), 4u);
  EXPECT_NE(indices[1], 0xFFFF) << "a real font has the accented letter";
  EXPECT_NE(indices[2], 0xFFFF) << "a CJK font draws Hangul";
  EXPECT_EQ(indices[3], 0xFFFF);
  SelectObject(canvas.dc, old);
  DeleteObject(font);
  // Without a context the call fails with GDI_ERROR.
  EXPECT_EQ(GetGlyphIndicesW(nullptr, text, 4, indices, 0), GDI_ERROR);
}

}  // namespace
