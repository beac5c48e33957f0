// The "Static" class: texts (left, centred, right, with word wrap), sunken texts, rectangles and
// frames, and bitmaps from the module's resources (SS_BITMAP; the control takes the picture's size
// unless SS_REALSIZECONTROL or SS_CENTERIMAGE keeps its own).
#include "../gdi/gdi_internal.h"
#include "window_internal.h"

namespace zwin::detail {
namespace {

struct StaticState : ControlState {
  HBITMAP image = nullptr;  // the picture shown by SS_BITMAP
  bool owns_image = false;  // loaded from the resources by the control itself
  int image_id = 0;
  ~StaticState() override {
    if (owns_image && image) DeleteObject(image);
  }
};

StaticState* state(HWND hwnd) {
  Window* w = find(hwnd);
  return w ? static_cast<StaticState*>(w->control.get()) : nullptr;
}

void draw_bitmap(HDC hdc, HBITMAP image, RECT rc, DWORD style) {
  gdi::Bitmap* b = gdi::find_bitmap(image);
  if (!b) return;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, image);
  int x = rc.left, y = rc.top;
  if (style & SS_CENTERIMAGE) {
    x += (rc.right - rc.left - b->width) / 2;
    y += (rc.bottom - rc.top - b->height) / 2;
  }
  if ((style & SS_REALSIZECONTROL) && !(style & SS_CENTERIMAGE)) {
    // Stretched to the control, nearest pixel.
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx)
        SetPixel(
            hdc, rc.left + xx, rc.top + yy,
            b->pixels[static_cast<size_t>(yy * b->height / h) * b->width + static_cast<size_t>(xx * b->width / w)]);
  } else {
    BitBlt(hdc, x, y, b->width, b->height, mem, 0, 0, SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
}

void paint(HWND hwnd, HDC hdc) {
  Window* w = find(hwnd);
  StaticState* s = state(hwnd);
  if (!w || !s) return;
  RECT rc = client_rect(*w);
  const DWORD type = w->style & SS_TYPEMASK;
  const bool enabled = !(w->style & WS_DISABLED);
  switch (type) {
    case SS_BLACKRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_BLACKFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_ETCHEDHORZ: {
      RECT line{rc.left, rc.top, rc.right, rc.top + 2};
      DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
      return;
    }
    case SS_ETCHEDVERT: {
      RECT line{rc.left, rc.top, rc.left + 2, rc.bottom};
      DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
      return;
    }
    case SS_ETCHEDFRAME: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT); return;
    case SS_BITMAP:
      FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
      if (w->style & SS_SUNKEN) DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
      if (s->image) draw_bitmap(hdc, s->image, rc, w->style);
      return;
    case SS_ICON:
    case SS_OWNERDRAW:
    case SS_ENHMETAFILE:
    case SS_USERITEM: return;
    default: break;
  }
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  if (w->style & SS_SUNKEN) DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  const WindowFontScope font(hdc, *w);
  UINT format = DT_EXPANDTABS;
  if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
  switch (type) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE: format |= DT_LEFT | DT_SINGLELINE; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (w->style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  draw_text_in(hdc, w->text, rc, format, enabled, GetSysColor(COLOR_BTNFACE));
}

void set_image(HWND hwnd, HBITMAP image, bool owned, int id) {
  Window* w = find(hwnd);
  StaticState* s = state(hwnd);
  if (s->owns_image && s->image && s->image != image) DeleteObject(s->image);
  s->image = image;
  s->owns_image = owned;
  s->image_id = id;
  gdi::Bitmap* b = gdi::find_bitmap(image);
  if (b && !(w->style & (SS_REALSIZECONTROL | SS_CENTERIMAGE))) {
    const RECT in = nonclient_insets(*w);
    w->rect.right = w->rect.left + b->width + in.left + in.right;
    w->rect.bottom = w->rect.top + b->height + in.top + in.bottom;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = find(hwnd);
  if (!w) return 0;
  if (msg == WM_NCCREATE) w->control = std::make_unique<StaticState>();
  StaticState* s = state(hwnd);
  if (!s) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
      if ((w->style & SS_TYPEMASK) == SS_BITMAP && cs && cs->lpszName && IS_INTRESOURCE(cs->lpszName)) {
        const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(cs->lpszName));
        HBITMAP b = LoadBitmapW(cs->hInstance, cs->lpszName);
        if (b) set_image(hwnd, b, true, id);
      }
      return 0;
    }
    case STM_SETIMAGE: {
      if (wp != IMAGE_BITMAP) return 0;
      HBITMAP old = s->image;
      const bool was_owned = s->owns_image;
      s->owns_image = false;  // the caller's picture; the old one goes back to the caller
      set_image(hwnd, reinterpret_cast<HBITMAP>(lp), false,
                gdi::find_bitmap(reinterpret_cast<HBITMAP>(lp))
                    ? gdi::find_bitmap(reinterpret_cast<HBITMAP>(lp))->resource_id
                    : 0);
      if (was_owned && old) {
        DeleteObject(old);
        return 0;
      }
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE: return wp == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s->image) : 0;
    case WM_LBUTTONUP:
      if (w->style & SS_NOTIFY) notify_parent(hwnd, STN_CLICKED);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(hwnd, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: paint(hwnd, reinterpret_cast<HDC>(wp)); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

void register_static() { register_system_class(L"Static", static_proc, nullptr); }

void describe_static(const Window& w, WindowState& out) {
  const auto* s = static_cast<const StaticState*>(w.control.get());
  if (s && s->image) out.bitmap_id = s->image_id;
}

}  // namespace zwin::detail

extern "C" {

HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  if (!name || !IS_INTRESOURCE(name)) return nullptr;
  const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  const zres::Bitmap* b = zres::find_bitmap(instance, id);
  if (!b || b->width < 1 || b->height < 1 ||
      b->pixels.size() != static_cast<size_t>(b->width) * static_cast<size_t>(b->height))
    return nullptr;
  return zwin::gdi::create_bitmap_from_rgb(b->width, b->height, b->pixels.data(), id);
}

HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int /*cx*/, int /*cy*/, UINT /*flags*/) {
  if (type != IMAGE_BITMAP) return nullptr;
  return LoadBitmapW(instance, name);
}

}  // extern "C"
