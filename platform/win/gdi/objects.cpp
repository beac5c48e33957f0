// GDI objects behind handles: brushes, pens, fonts, bitmaps and palettes, the stock objects, and
// selecting objects into contexts. Handles are never reused, so a stale handle is refused, not
// mistaken for a new object.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "gdi_internal.h"

namespace zwin::gdi {
namespace {

constexpr int kStockCount = 20;

struct Registry {
  std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
  uintptr_t next = 0x40000;
  void* stock[kStockCount] = {};
  void* sys_brushes[31] = {};
  void* default_bitmap = nullptr;

  void* add(std::unique_ptr<Object> o) {
    const uintptr_t h = next;
    next += 0x10;
    objects.emplace(h, std::move(o));
    return reinterpret_cast<void*>(h);
  }

  Registry() {
    auto brush = [&](COLORREF c, UINT style = BS_SOLID) {
      auto b = std::make_unique<Brush>();
      b->color = c;
      b->style = style;
      b->stock = true;
      return add(std::move(b));
    };
    auto pen = [&](COLORREF c, int style = PS_SOLID) {
      auto p = std::make_unique<Pen>();
      p->color = c;
      p->style = style;
      p->stock = true;
      return add(std::move(p));
    };
    stock[WHITE_BRUSH] = brush(RGB(255, 255, 255));
    stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
    stock[GRAY_BRUSH] = brush(RGB(128, 128, 128));
    stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
    stock[BLACK_BRUSH] = brush(RGB(0, 0, 0));
    stock[NULL_BRUSH] = brush(0, BS_NULL);
    stock[DC_BRUSH] = brush(RGB(255, 255, 255));
    stock[WHITE_PEN] = pen(RGB(255, 255, 255));
    stock[BLACK_PEN] = pen(RGB(0, 0, 0));
    stock[NULL_PEN] = pen(0, PS_NULL);
    stock[DC_PEN] = pen(RGB(0, 0, 0));
    // One face for every font: the built-in one.
    auto font = std::make_unique<Font>();
    font->stock = true;
    font->logfont.lfHeight = -font::kHeight;
    font->logfont.lfWeight = FW_NORMAL;
    std::wcsncpy(font->logfont.lfFaceName, L"Zwin Sans", LF_FACESIZE - 1);
    void* f = add(std::move(font));
    for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                  SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT})
      stock[i] = f;
    // The default palette: the 20 static colours.
    auto pal = std::make_unique<Palette>();
    pal->stock = true;
    static const BYTE kStatic[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (const auto& c : kStatic) pal->entries.push_back({c[0], c[1], c[2], 0});
    stock[DEFAULT_PALETTE] = add(std::move(pal));
    for (int i = 0; i < 31; ++i) {
      auto b = std::make_unique<Brush>();
      b->sys_color = i;
      b->stock = true;
      sys_brushes[i] = add(std::move(b));
    }
    auto bmp = std::make_unique<Bitmap>();
    bmp->stock = true;
    bmp->width = bmp->height = 1;
    bmp->pixels.assign(1, 0);
    default_bitmap = add(std::move(bmp));
  }
};

Registry& reg() {
  static Registry r;
  return r;
}

template <class T>
T* find_as(const void* handle, Kind kind) {
  Object* o = find(handle);
  return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}

void really_delete(const void* handle) { reg().objects.erase(reinterpret_cast<uintptr_t>(handle)); }

// One context lets go of an object: a deletion that waited for it happens now.
void deselect(const void* handle) {
  Object* o = find(handle);
  if (!o || o->stock) return;
  if (o->selected > 0) --o->selected;
  if (o->selected == 0 && o->delete_pending) really_delete(handle);
}

void select_into(const void* handle) {
  Object* o = find(handle);
  if (o && !o->stock) ++o->selected;
}

}  // namespace

Object* find(const void* handle) {
  const auto h = reinterpret_cast<uintptr_t>(handle);
  if (h >= 1 && h <= 31) return reg().objects.at(reinterpret_cast<uintptr_t>(reg().sys_brushes[h - 1])).get();
  auto& objects = reg().objects;
  auto it = objects.find(h);
  return it == objects.end() ? nullptr : it->second.get();
}

Dc* find_dc(HDC hdc) { return find_as<Dc>(hdc, Kind::dc); }
Bitmap* find_bitmap(HBITMAP b) { return find_as<Bitmap>(b, Kind::bitmap); }
Palette* find_palette(HPALETTE p) { return find_as<Palette>(p, Kind::palette); }
Brush* find_brush(HBRUSH b) { return find_as<Brush>(b, Kind::brush); }

void* add(std::unique_ptr<Object> object) { return reg().add(std::move(object)); }

HBITMAP create_bitmap_from_rgb(int width, int height, const uint32_t* rgb, int resource_id) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->width = width;
  b->height = height;
  b->resource_id = resource_id;
  b->pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < b->pixels.size(); ++i) {
    const uint32_t p = rgb[i];
    b->pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  return static_cast<HBITMAP>(add(std::move(b)));
}

// Context bookkeeping shared with dc.cpp: a new context starts with the stock objects.
void init_dc_state(DcState& s) {
  s.brush = static_cast<HBRUSH>(reg().stock[WHITE_BRUSH]);
  s.pen = static_cast<HPEN>(reg().stock[BLACK_PEN]);
  s.font = static_cast<HFONT>(reg().stock[SYSTEM_FONT]);
  s.palette = static_cast<HPALETTE>(reg().stock[DEFAULT_PALETTE]);
  s.bitmap = static_cast<HBITMAP>(reg().default_bitmap);
}

void hold_state(const DcState& s) {
  for (const void* h : {static_cast<const void*>(s.brush), static_cast<const void*>(s.pen),
                        static_cast<const void*>(s.font), static_cast<const void*>(s.bitmap),
                        static_cast<const void*>(s.palette)})
    select_into(h);
}

void release_state(const DcState& s) {
  for (const void* h : {static_cast<const void*>(s.brush), static_cast<const void*>(s.pen),
                        static_cast<const void*>(s.font), static_cast<const void*>(s.bitmap),
                        static_cast<const void*>(s.palette)})
    deselect(h);
}

void change_selection(const void* old_handle, const void* new_handle) {
  select_into(new_handle);
  deselect(old_handle);
}

bool bitmap_selected_elsewhere(HBITMAP b) {
  Bitmap* bmp = find_bitmap(b);
  return bmp && !bmp->stock && bmp->selected > 0;
}

void erase_object(const void* handle) { really_delete(handle); }

}  // namespace zwin::gdi

using namespace zwin::gdi;

extern "C" {

HGDIOBJ WINAPI GetStockObject(int index) {
  if (index < 0 || index >= kStockCount) return nullptr;
  return reg().stock[index];
}

HBRUSH WINAPI GetSysColorBrush(int index) {
  if (index < 0 || index >= 31) return nullptr;
  return static_cast<HBRUSH>(reg().sys_brushes[index]);
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  Object* o = find(object);
  if (!o || o->kind == Kind::dc) return FALSE;
  if (o->stock) return TRUE;
  if (o->selected > 0) {
    o->delete_pending = true;
    return TRUE;
  }
  really_delete(object);
  return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ object) {
  Object* o = find(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::brush: return OBJ_BRUSH;
    case Kind::pen: return OBJ_PEN;
    case Kind::font: return OBJ_FONT;
    case Kind::bitmap: return OBJ_BITMAP;
    case Kind::palette: return OBJ_PAL;
    case Kind::dc: return static_cast<Dc*>(o)->surface == Dc::Surface::memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  Object* o = find(object);
  if (!o) return 0;
  auto copy = [&](const void* data, int n) {
    if (!buffer) return n;
    if (size < n) return 0;
    std::memcpy(buffer, data, static_cast<size_t>(n));
    return n;
  };
  switch (o->kind) {
    case Kind::brush: {
      auto* b = static_cast<Brush*>(o);
      LOGBRUSH lb{b->style, b->sys_color >= 0 ? GetSysColor(b->sys_color) : b->color, 0};
      return copy(&lb, sizeof lb);
    }
    case Kind::bitmap: {
      auto* b = static_cast<Bitmap*>(o);
      BITMAP bm{0, b->width, b->height, b->width * 4, 1, 32, nullptr};
      return copy(&bm, sizeof bm);
    }
    case Kind::font: return copy(&static_cast<Font*>(o)->logfont, sizeof(LOGFONTW));
    case Kind::palette: {
      WORD n = static_cast<WORD>(static_cast<Palette*>(o)->entries.size());
      return copy(&n, sizeof n);
    }
    case Kind::pen:
    case Kind::dc: return 0;
  }
  return 0;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->color = color;
  return static_cast<HBRUSH>(add(std::move(b)));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb || (lb->lbStyle != BS_SOLID && lb->lbStyle != BS_NULL)) return nullptr;
  auto b = std::make_unique<Brush>();
  b->style = lb->lbStyle;
  b->color = lb->lbColor;
  return static_cast<HBRUSH>(add(std::move(b)));
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) return nullptr;
  auto p = std::make_unique<Pen>();
  p->style = style;
  p->width = width < 1 ? 1 : width;
  p->color = color;
  return static_cast<HPEN>(add(std::move(p)));
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  auto f = std::make_unique<Font>();
  f->logfont = *lf;
  return static_cast<HFONT>(add(std::move(f)));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (!find_dc(hdc) || width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->width = width;
  b->height = height;
  b->pixels.assign(static_cast<size_t>(width) * height, 0);
  return static_cast<HBITMAP>(add(std::move(b)));
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT /*planes*/, UINT /*bits_per_pixel*/, const void* /*bits*/) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->width = width;
  b->height = height;
  b->pixels.assign(static_cast<size_t>(width) * height, 0);
  return static_cast<HBITMAP>(add(std::move(b)));
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object) {
  Dc* dc = find_dc(hdc);
  Object* o = find(object);
  if (!dc || !o) return nullptr;
  DcState& s = dc->state;
  void* old = nullptr;
  switch (o->kind) {
    case Kind::brush: old = s.brush; s.brush = static_cast<HBRUSH>(object); break;
    case Kind::pen: old = s.pen; s.pen = static_cast<HPEN>(object); break;
    case Kind::font: old = s.font; s.font = static_cast<HFONT>(object); break;
    case Kind::bitmap: {
      // A bitmap lives in one memory context at a time, and only memory contexts take one.
      if (dc->surface != Dc::Surface::memory) return HGDI_ERROR;
      if (object == s.bitmap) return object;
      if (bitmap_selected_elsewhere(static_cast<HBITMAP>(object))) return HGDI_ERROR;
      old = s.bitmap;
      s.bitmap = static_cast<HBITMAP>(object);
      break;
    }
    case Kind::palette:
    case Kind::dc: return nullptr;  // palettes go through SelectPalette
  }
  change_selection(old, object);
  return old;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = find_dc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_PEN: return dc->state.pen;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->state.bitmap;
    case OBJ_PAL: return dc->state.palette;
    default: return nullptr;
  }
}

}  // extern "C"
