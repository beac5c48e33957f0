// Inside the Win32 stand-in only: the GDI objects behind the handles, and what the user side
// (window contexts, control painting, pictures) needs of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win/gdi.h"
#include "win/user.h"

namespace zwin::gdi {

enum class Kind { brush, pen, font, bitmap, palette, dc };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  int selected = 0;             // number of contexts it is selected into
  bool delete_pending = false;  // DeleteObject while selected: deleted when the last context lets go
};

struct Brush : Object {
  Brush() : Object(Kind::brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int sys_color = -1;  // a system colour brush follows GetSysColor
};

struct Pen : Object {
  Pen() : Object(Kind::pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

class Face;
struct Font : Object {
  Font() : Object(Kind::font) {}
  LOGFONTW logfont{};
  const Face* face = nullptr;  // found on first use (face.cpp)
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::bitmap) {}
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // COLORREF values 0x00BBGGRR, top row first
  int resource_id = 0;           // loaded from a module's resources (for pictures and observers)
};

struct Palette : Object {
  Palette() : Object(Kind::palette) {}
  std::vector<PALETTEENTRY> entries;
};

// The drawing state that SaveDC keeps.
struct DcState {
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  bool palette_background = false;
  COLORREF text_color = 0x000000;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = OPAQUE;
  UINT text_align = 0;
  POINT viewport{0, 0};
  POINT window_org{0, 0};
  POINT position{0, 0};
  bool clipped = false;
  RECT clip{};  // device coordinates, when `clipped`
};

struct Dc : Object {
  Dc() : Object(Kind::dc) {}
  enum class Surface { memory, window, screen };
  Surface surface = Surface::memory;
  HWND hwnd = nullptr;
  DcState state;
  std::vector<DcState> saved;
};

// Looks a handle up; null when it names no object of that kind (or no object at all).
Object* find(const void* handle);
Dc* find_dc(HDC hdc);
Bitmap* find_bitmap(HBITMAP bitmap);
Palette* find_palette(HPALETTE palette);
Brush* find_brush(HBRUSH brush);

// Registers a new object and answers its handle.
void* add(std::unique_ptr<Object> object);

// Selection bookkeeping of contexts (objects.cpp): a new context's stock objects, holding and
// letting go of a whole state, and swapping one selected object for another.
void init_dc_state(DcState& state);
void hold_state(const DcState& state);
void release_state(const DcState& state);
void change_selection(const void* old_handle, const void* new_handle);
bool bitmap_selected_elsewhere(HBITMAP bitmap);
void erase_object(const void* handle);

// Where a context draws: the bitmap selected into a memory context and the device-coordinate
// rectangle drawing may touch (empty for window and screen contexts, which keep no pixels).
struct Target {
  Bitmap* bitmap = nullptr;
  RECT clip{};
  bool contains(int x, int y) const {
    return bitmap && x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
  }
  void plot(int x, int y, COLORREF c) const {
    if (contains(x, y)) bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x] = c;
  }
  // Lays `c` over the pixel with coverage `alpha` (255: the colour itself).
  void blend(int x, int y, COLORREF c, uint8_t alpha) const {
    if (!contains(x, y) || alpha == 0) return;
    uint32_t& p = bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x];
    if (alpha == 255) {
      p = c;
      return;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t a = (c >> shift) & 0xFF, b = (p >> shift) & 0xFF;
      out |= ((a * alpha + b * (255u - alpha) + 127) / 255) << shift;
    }
    p = out;
  }
  void invert(int x, int y) const {
    if (contains(x, y)) bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x] ^= 0x00FFFFFF;
  }
};
Target target(const Dc& dc);
POINT to_device(const Dc& dc, int x, int y);
// Fills a device rectangle (right and bottom excluded) with a resolved colour, within the target.
void fill(const Target& t, RECT device_rect, COLORREF resolved);
// The colour a brush paints with in the context; false for a null brush or an unknown handle.
bool brush_colour(const Dc& dc, HBRUSH brush, COLORREF* resolved);

// A context that draws nowhere, for a window (or the screen when hwnd is null).
HDC create_window_dc(HWND hwnd);
// Frees a window context (and objects whose deletion waited for it).
void release_window_dc(HDC hdc);

// The colour a context shows for a COLORREF: palette-relative values resolved, and on a palette
// display plain colours mapped to the nearest static colour.
COLORREF resolve(const Dc& dc, COLORREF color);

// A bitmap object holding a copy of 0x00RRGGBB pixels (a resource picture).
HBITMAP create_bitmap_from_rgb(int width, int height, const uint32_t* rgb, int resource_id);

// The built-in font.
namespace font {
constexpr int kHeight = 13;  // cell height (tmHeight)
constexpr int kAscent = 10;  // baseline, from the cell top
constexpr int kDescent = kHeight - kAscent;
constexpr int kTop = 3;      // first glyph row, from the cell top
int advance(wchar_t c);
int width(const wchar_t* text, int count);
int average_width();  // of a..z and A..Z, rounded
// Dialog base units: those of the system font at 96 dpi, so that templates get the layout they
// were made for; the built-in glyphs are narrow enough for the texts to fit.
constexpr int kDialogBaseX = 6;
constexpr int kDialogBaseY = kHeight;
// Calls plot(x, y) for every set pixel of the glyph drawn with its cell's top-left at (x, y).
template <class Plot>
void glyph(wchar_t c, int x, int y, Plot&& plot);
// The rows of a glyph: bit (width - 1 - column) of row r, rows from the cell's kTop.
struct GlyphBits {
  int width = 0;
  int rows = 0;
  uint8_t bits[10] = {};
};
const GlyphBits& bits(wchar_t c);
// Whether the face draws c at all (else it draws c as a box).
bool covers(wchar_t c);
// The other character whose glyph the face draws for c (a Latin-1 letter's base letter, its accent
// dropped); 0 when it draws c as itself or as a box.
wchar_t substitute(wchar_t c);
}  // namespace font

// One glyph of a face: its coverage image placed relative to the top-left of its character cell.
struct GlyphImage {
  int advance = 0;
  bool missing = false;  // drawn as the font's missing-glyph box: no font here has the character
  wchar_t drawn_as = 0;  // another character drawn in its place (no font here has it either), else 0
  int left = 0, top = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;  // 0 to 255, rows top first
};

// What text is measured and drawn with: the built-in bitmap face, or a real font (face.cpp).
// Faces live as long as the process.
class Face {
 public:
  virtual ~Face() = default;
  // The glyph of c; the reference stays valid for the life of the process.
  virtual const GlyphImage& glyph(wchar_t c) const = 0;
  // The glyph index of c in the font that draws it; 0 for the missing glyph.
  virtual unsigned glyph_index(wchar_t c) const = 0;
  int advance(wchar_t c) const { return glyph(c).advance; }
  int width(const wchar_t* text, int count) const;
  int height = 0;  // cell height (tmHeight)
  int ascent = 0;  // baseline from the cell's top
  int internal_leading = 0;
  int average_width = 0;
  int max_width = 0;
  bool builtin = false;
};
const Face& builtin_face();
// The face of a font: the built-in one for stock fonts, unknown handles, the face name "Zwin Sans"
// and when no real font can be found; otherwise the real font matched for the face name.
const Face& face_of(HFONT font);
const Face& face_of(const Dc& dc);

// Whether c is a Korean or Chinese character (Hangul, the CJK symbols and ideographs, the full-width
// forms): drawn by a CJK font, a full square wide.
bool is_cjk(wchar_t c);

// The characters drawn as missing glyphs since the last take, each once in the order first drawn;
// taking them empties the record. The same for the characters drawn as another one.
void note_missing_glyph(wchar_t c);
std::wstring take_missing_glyphs();
void note_substituted_glyph(wchar_t c, wchar_t drawn_as);
std::vector<std::pair<wchar_t, wchar_t>> take_substituted_glyphs();

template <class Plot>
void font::glyph(wchar_t c, int x, int y, Plot&& plot) {
  const GlyphBits& g = bits(c);
  for (int r = 0; r < g.rows; ++r) {
    for (int col = 0; col < g.width; ++col) {
      if (g.bits[r] & (1u << (g.width - 1 - col))) plot(x + col, y + kTop + r);
    }
  }
}

}  // namespace zwin::gdi
