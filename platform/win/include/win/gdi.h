// Drawing (GDI) of the platform stand-in: device contexts over RGB bitmaps, solid brushes and pens,
// palettes with a configurable display (256-entry palette or true colour), rectangles, lines, text
// in a small built-in bitmap font, and the system colours.
// There is no screen: window and screen contexts accept every call but keep no pixels; memory
// contexts draw into the bitmap selected into them, so what is drawn can be read back with GetPixel.
#pragma once

#include "types.h"

// ---- Colours ------------------------------------------------------------------------------------
// Palette-relative colours: 0x01 in the top byte names a palette index, 0x02 an RGB value that a
// palette device maps to the nearest entry of the selected palette.
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))
#define PALETTEINDEX(i) (static_cast<COLORREF>(0x01000000u | static_cast<DWORD>(static_cast<WORD>(i))))
#define CLR_INVALID 0xFFFFFFFFu
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// ---- Stock objects ------------------------------------------------------------------------------
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// ---- Object types (GetObjectType) ---------------------------------------------------------------
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// ---- Device capabilities ------------------------------------------------------------------------
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_RASDISPLAY 1
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800

// ---- Palettes -----------------------------------------------------------------------------------
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY, *PPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];  // palNumEntries entries follow
} LOGPALETTE, *LPLOGPALETTE, *PLOGPALETTE;

// ---- Brushes, pens, bitmaps ---------------------------------------------------------------------
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *LPBITMAP;

// Raster operations of BitBlt.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define PATCOPY 0x00F00021u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// ---- Text ---------------------------------------------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u

#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define ANSI_CHARSET 0
#define LF_FACESIZE 32

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *LPTEXTMETRICW;

typedef struct tagLOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *LPLOGFONTW;

// Results of clipping calls.
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

extern "C" {

// ---- Device contexts ----------------------------------------------------------------------------
// A memory context compatible with `hdc` (or with the display for null), holding a 1 x 1 bitmap
// until another is selected; null when `hdc` is not a context.
WINAPI_EXPORT HDC WINAPI CreateCompatibleDC(HDC hdc);
// Deletes a context made by CreateCompatibleDC; FALSE for any other handle.
WINAPI_EXPORT BOOL WINAPI DeleteDC(HDC hdc);
// Pushes the context's state (objects, colours, origin, clip); the new level, 0 on failure.
WINAPI_EXPORT int WINAPI SaveDC(HDC hdc);
// Restores a saved state: a positive level, or a negative one relative to the top. FALSE when the
// level does not exist.
WINAPI_EXPORT BOOL WINAPI RestoreDC(HDC hdc, int saved);
// Capabilities of the display behind the context (0 for an unknown index or context).
WINAPI_EXPORT int WINAPI GetDeviceCaps(HDC hdc, int index);
// Selects a brush, pen, font or bitmap; answers the object it replaces, null on failure
// (HGDI_ERROR for a bitmap that cannot be selected).
WINAPI_EXPORT HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object);
// The object of `type` (OBJ_BRUSH, OBJ_PEN, OBJ_FONT, OBJ_BITMAP, OBJ_PAL) selected into the context.
WINAPI_EXPORT HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
WINAPI_EXPORT BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous);
WINAPI_EXPORT BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT origin);
WINAPI_EXPORT BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous);
WINAPI_EXPORT BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT previous);
// Narrows the clip area to the rectangle (logical units); the kind of the new area, RGN_ERROR on failure.
WINAPI_EXPORT int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// The smallest rectangle around the clip area, in logical units.
WINAPI_EXPORT int WINAPI GetClipBox(HDC hdc, LPRECT rect);

// ---- Objects ------------------------------------------------------------------------------------
WINAPI_EXPORT HGDIOBJ WINAPI GetStockObject(int index);
// Deletes a brush, pen, font, bitmap or palette. Stock objects are kept (TRUE); an object that
// is selected into a context is kept and FALSE is answered.
WINAPI_EXPORT BOOL WINAPI DeleteObject(HGDIOBJ object);
// Copies the object's description (LOGBRUSH, BITMAP, LOGFONTW, or the WORD entry count of a
// palette) into `buffer`; the bytes written, 0 on failure. A null buffer asks for the size.
WINAPI_EXPORT int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
WINAPI_EXPORT DWORD WINAPI GetObjectType(HGDIOBJ object);
WINAPI_EXPORT HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINAPI_EXPORT HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
WINAPI_EXPORT HPEN WINAPI CreatePen(int style, int width, COLORREF color);
WINAPI_EXPORT HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font);
// A bitmap of the display's format (RGB here); null for a size below 1 or too large.
WINAPI_EXPORT HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height);
WINAPI_EXPORT HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel,
                                          const void* bits);

// ---- Colours and pixels -------------------------------------------------------------------------
WINAPI_EXPORT COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
WINAPI_EXPORT COLORREF WINAPI GetTextColor(HDC hdc);
WINAPI_EXPORT COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
WINAPI_EXPORT COLORREF WINAPI GetBkColor(HDC hdc);
WINAPI_EXPORT int WINAPI SetBkMode(HDC hdc, int mode);
WINAPI_EXPORT int WINAPI GetBkMode(HDC hdc);
// The colour that the context actually shows for `color` (a palette device maps it).
WINAPI_EXPORT COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color);
// The pixel at a logical point of a memory context; CLR_INVALID outside the bitmap or clip area.
WINAPI_EXPORT COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
// Sets a pixel; the colour set, or CLR_INVALID when the point is outside.
WINAPI_EXPORT COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);

// ---- Shapes -------------------------------------------------------------------------------------
// Fills the rectangle, right and bottom edges excluded. A brush value of 1 to 31 stands for the
// system colour (value - 1), as with (HBRUSH)(COLOR_WINDOW + 1).
WINAPI_EXPORT int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Draws a one-pixel border just inside the rectangle with the brush.
WINAPI_EXPORT int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Inverts every other pixel of a one-pixel border inside the rectangle (drawn twice, it is gone).
WINAPI_EXPORT BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rect);
WINAPI_EXPORT BOOL WINAPI InvertRect(HDC hdc, const RECT* rect);
// Outline with the pen and inside with the brush, right and bottom edges excluded.
WINAPI_EXPORT BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
// A line in the pen's colour from the current position up to (not including) the point.
WINAPI_EXPORT BOOL WINAPI LineTo(HDC hdc, int x, int y);
WINAPI_EXPORT BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Copies pixels between memory contexts (SRCCOPY, SRCINVERT, SRCAND, SRCPAINT and the
// source-less operations). FALSE when a context is not valid.
WINAPI_EXPORT BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy,
                                 DWORD rop);

// ---- Text ---------------------------------------------------------------------------------------
WINAPI_EXPORT BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
// Text with options: ETO_OPAQUE fills `rect` with the background colour first, ETO_CLIPPED keeps
// the text inside `rect`. `dx` (optional) gives the advance of every character.
WINAPI_EXPORT BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                                      UINT count, const INT* dx);
WINAPI_EXPORT BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
WINAPI_EXPORT BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics);
// The glyph index of each character in the context's font (for a character another font draws,
// its index there). A character no font has gets the missing glyph: 0, or 0xFFFF with
// GGI_MARK_NONEXISTING_GLYPHS. The number of characters; GDI_ERROR for an invalid context.
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001
WINAPI_EXPORT DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR text, int count, LPWORD indices, DWORD flags);
WINAPI_EXPORT UINT WINAPI SetTextAlign(HDC hdc, UINT align);
WINAPI_EXPORT UINT WINAPI GetTextAlign(HDC hdc);

// ---- Palettes -----------------------------------------------------------------------------------
// A logical palette of 1 to 256 entries; null otherwise.
WINAPI_EXPORT HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette);
// Selects a palette into the context; the previous one, null on failure. `background` TRUE
// realises it as a background palette.
WINAPI_EXPORT HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE palette, BOOL background);
// Maps the selected palette into the system palette of a palette display: the number of entries
// that took a new place there; 0 on a true-colour display; GDI_ERROR for an invalid context.
WINAPI_EXPORT UINT WINAPI RealizePalette(HDC hdc);
// Copies entries of the system palette; the number copied (0 on a true-colour display).
WINAPI_EXPORT UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries);
WINAPI_EXPORT UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
WINAPI_EXPORT UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The index of the palette entry nearest to the colour; CLR_INVALID for an invalid palette.
WINAPI_EXPORT UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

}  // extern "C"
