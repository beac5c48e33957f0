// Pictures of windows: a window with its frame and caption and every visible child drawn as it is
// now into a memory bitmap, and that bitmap written as a PNG file. The controls draw themselves
// through their class procedure (WM_PRINTCLIENT), so a subclassing application is not called;
// only owner-drawn items go to their owner (WM_DRAWITEM), which draws them into the picture, and a
// window of a class an application registered draws itself through that class's procedure.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "../gdi/gdi_internal.h"
#include "win/kernel.h"
#include "window_internal.h"

namespace zwin {
namespace {

// The caption bar's font (the classic bold caption font), made once for the process.
HFONT caption_font() {
  static const HFONT font = [] {
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    std::wcsncpy(lf.lfFaceName, L"MS Sans Serif", LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
  }();
  return font;
}

void frame_and_caption(HDC hdc, const detail::Window& w, bool active) {
  RECT r{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
  const bool top = !(w.style & WS_CHILD);
  if (top && ((w.style & (WS_DLGFRAME | WS_THICKFRAME)) || (w.ex_style & WS_EX_DLGMODALFRAME))) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    const RECT in = detail::nonclient_insets(w);
    const int extra = in.left - 2;
    for (int i = 0; i < extra; ++i) {
      FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
      r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
  } else if (w.style & WS_BORDER) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    RECT bar{r.left, r.top, r.right, r.top + 18};
    FillRect(hdc, &bar, GetSysColorBrush(COLOR_BTNFACE));
    RECT title{bar.left, bar.top, bar.right, bar.bottom - 1};
    FillRect(hdc, &title, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    int text_right = title.right - 2;
    if (w.style & WS_SYSMENU) {
      // The close box: a raised button with a cross.
      RECT box{title.right - 18, title.top + 2, title.right - 2, title.top + 16};
      FillRect(hdc, &box, GetSysColorBrush(COLOR_BTNFACE));
      detail::draw_edge(hdc, box, EDGE_RAISED);
      for (int i = 0; i < 7; ++i) {
        for (int t = 0; t < 2; ++t) {
          SetPixel(hdc, box.left + 4 + i + t, box.top + 3 + i, GetSysColor(COLOR_BTNTEXT));
          SetPixel(hdc, box.left + 10 - i + t, box.top + 3 + i, GetSysColor(COLOR_BTNTEXT));
        }
      }
      text_right = box.left - 2;
    }
    RECT text{title.left + 4, title.top, text_right, title.bottom};
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    const HGDIOBJ old_font = SelectObject(hdc, caption_font());
    DrawTextW(hdc, w.text.c_str(), static_cast<int>(w.text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old_font) SelectObject(hdc, old_font);
    r.top += 18;
  }
  if (w.ex_style & WS_EX_CLIENTEDGE) DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (w.ex_style & WS_EX_STATICEDGE) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

// Draws a window whose top-left corner is at `at` (device coordinates of the picture).
void draw(HDC hdc, HWND hwnd, POINT at, bool root) {
  detail::Window* w = detail::find(hwnd);
  if (!w || (!root && !(w->style & WS_VISIBLE))) return;
  const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  const int saved = SaveDC(hdc);
  SetViewportOrgEx(hdc, at.x, at.y, nullptr);
  IntersectClipRect(hdc, 0, 0, width, height);
  frame_and_caption(hdc, *w, GetActiveWindow() == hwnd);
  const RECT in = detail::nonclient_insets(*w);
  const RECT client = detail::client_rect(*w);
  const POINT origin{at.x + in.left, at.y + in.top};
  SetViewportOrgEx(hdc, origin.x, origin.y, nullptr);
  IntersectClipRect(hdc, 0, 0, client.right, client.bottom);
  const std::shared_ptr<detail::WindowClass> cls = w->cls;
  if (cls && cls->system && cls->proc != DefDlgProcW) {
    cls->proc(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
  } else {
    HBRUSH back = cls && cls->background ? cls->background : GetSysColorBrush(COLOR_BTNFACE);
    RECT r = client;
    FillRect(hdc, &r, back);
    // An application's own control class draws itself on its background, as the built-in ones do.
    if (cls && !cls->system && !w->dialog) {
      const int inner = SaveDC(hdc);
      cls->proc(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT);
      RestoreDC(hdc, inner);
    }
  }
  if (detail::find(hwnd)) {
    const std::vector<HWND> children = detail::find(hwnd)->children;
    for (HWND c : children) {
      detail::Window* cw = detail::find(c);
      if (!cw) continue;
      draw(hdc, c, {origin.x + cw->rect.left, origin.y + cw->rect.top}, false);
    }
  }
  RestoreDC(hdc, saved);
}

}  // namespace

Picture render_window(HWND hwnd) {
  Picture p;
  detail::Window* w = detail::find(hwnd);
  if (!w) return p;
  const int width = std::clamp(static_cast<int>(w->rect.right - w->rect.left), 1, 8192);
  const int height = std::clamp(static_cast<int>(w->rect.bottom - w->rect.top), 1, 8192);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(mem, width, height);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, width, height};
  FillRect(mem, &all, GetSysColorBrush(COLOR_BTNFACE));
  const std::wstring before = gdi::take_missing_glyphs();
  const std::vector<std::pair<wchar_t, wchar_t>> substituted_before = gdi::take_substituted_glyphs();
  draw(mem, hwnd, {0, 0}, true);
  p.missing_glyphs = gdi::take_missing_glyphs();
  p.substituted_glyphs = gdi::take_substituted_glyphs();
  for (const wchar_t c : before + p.missing_glyphs) gdi::note_missing_glyph(c);
  for (const auto& [c, drawn_as] : substituted_before) gdi::note_substituted_glyph(c, drawn_as);
  for (const auto& [c, drawn_as] : p.substituted_glyphs) gdi::note_substituted_glyph(c, drawn_as);
  if (gdi::Bitmap* b = gdi::find_bitmap(bmp)) {
    p.width = b->width;
    p.height = b->height;
    p.pixels = b->pixels;
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return p;
}

bool save_window_png(HWND hwnd, const std::string& path) {
  const Picture p = render_window(hwnd);
  if (p.width <= 0 || !write_png(p, path)) return false;
  const std::string missing = missing_font_message(p);
  if (!missing.empty()) std::fprintf(stderr, "warning: %s %s\n", path.c_str(), missing.c_str());
  return true;
}

std::string missing_font_message(const Picture& picture) {
  const std::wstring& missing = picture.missing_glyphs;
  const auto& substituted = picture.substituted_glyphs;
  if (missing.empty() && substituted.empty()) return {};
  // Korean and Chinese characters come from a CJK font's package; the rest from DejaVu's.
  std::wstring all = missing;
  for (const auto& s : substituted) all += s.first;
  const auto cjk = [](wchar_t c) { return gdi::is_cjk(c); };
  const bool some_cjk = std::any_of(all.begin(), all.end(), cjk);
  const bool some_other = !std::all_of(all.begin(), all.end(), cjk);
  const auto count = [](std::size_t n) { return std::to_string(n) + " character" + (n == 1 ? "" : "s"); };
  const auto named = [](wchar_t c) {
    char code[16];
    std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
    return utf8(std::wstring_view(&c, 1)) + code;
  };
  // The first few of n items, in brackets.
  const auto listed = [](std::size_t n, const auto& item) {
    constexpr std::size_t kShown = 6;
    std::string out = "(";
    for (std::size_t i = 0; i < n && i < kShown; ++i) out += (i ? ", " : "") + item(i);
    return out + (n > kShown ? ", ...)" : ")");
  };
  std::string text = "shows ";
  if (!missing.empty())
    text += count(missing.size()) + " as empty boxes " +
            listed(missing.size(), [&](std::size_t i) { return named(missing[i]); });
  if (!substituted.empty())
    text += (missing.empty() ? "" : " and ") + count(substituted.size()) + " as other characters " +
            listed(substituted.size(), [&](std::size_t i) {
              return named(substituted[i].first) + " as " + utf8(std::wstring_view(&substituted[i].second, 1));
            });
  text += ": no font on this machine has them; install the Debian package";
  if (some_cjk && some_other) {
    text += "s fonts-wqy-microhei and fonts-dejavu-core";
  } else {
    text += some_cjk ? " fonts-wqy-microhei" : " fonts-dejavu-core";
  }
  return text;
}

}  // namespace zwin
