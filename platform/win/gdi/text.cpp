// Text output in the face of the context's font (face.cpp): TextOutW, ExtTextOutW (opaque
// rectangle, clipping, advances), measuring, and DrawTextW's layout (alignment, word wrap, &
// prefixes).
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "gdi_internal.h"

namespace zwin::gdi {
namespace {

int text_length(LPCWSTR text, int count) {
  if (!text) return 0;
  if (count < 0) return static_cast<int>(std::wcslen(text));
  return count;
}

// Draws characters with their cell's top-left at the device point, in the text colour; with
// `opaque` each cell is first filled with the background colour. Stays inside `clip` when given.
void draw_run(const Dc& dc, POINT at, const wchar_t* text, int count, const INT* dx, bool opaque,
              const RECT* clip, const std::vector<bool>* underline = nullptr) {
  Target t = target(dc);
  if (!t.bitmap) return;
  if (clip) {
    t.clip.left = std::max(t.clip.left, clip->left);
    t.clip.top = std::max(t.clip.top, clip->top);
    t.clip.right = std::min(t.clip.right, clip->right);
    t.clip.bottom = std::min(t.clip.bottom, clip->bottom);
  }
  const Face& face = face_of(dc);
  const COLORREF fg = resolve(dc, dc.state.text_color);
  const COLORREF bg = resolve(dc, dc.state.bk_color);
  int x = at.x;
  for (int i = 0; i < count; ++i) {
    const GlyphImage& g = face.glyph(text[i]);
    if (g.missing) note_missing_glyph(text[i]);
    if (g.drawn_as) note_substituted_glyph(text[i], g.drawn_as);
    const int adv = dx ? dx[i] : g.advance;
    if (opaque) fill(t, {x, at.y, x + adv, at.y + face.height}, bg);
    for (int gy = 0; gy < g.height; ++gy)
      for (int gx = 0; gx < g.width; ++gx)
        t.blend(x + g.left + gx, at.y + g.top + gy, fg, g.alpha[static_cast<size_t>(gy) * g.width + gx]);
    if (underline && (*underline)[static_cast<size_t>(i)]) {
      for (int ux = x; ux < x + adv - 1; ++ux) t.plot(ux, at.y + face.ascent, fg);
    }
    x += adv;
  }
}

// The top-left of the text cell for a reference point and the context's alignment.
POINT aligned(const Dc& dc, int x, int y, int width) {
  const UINT a = dc.state.text_align;
  const Face& face = face_of(dc);
  if ((a & TA_CENTER) == TA_CENTER)
    x -= width / 2;
  else if (a & TA_RIGHT)
    x -= width;
  if ((a & TA_BASELINE) == TA_BASELINE)
    y -= face.ascent;
  else if (a & TA_BOTTOM)
    y -= face.height;
  return to_device(dc, x, y);
}

struct Line {
  std::wstring text;
  std::vector<bool> underline;
};

// Splits text into lines (newlines, and word wrap within `width` when asked), resolving & prefixes.
std::vector<Line> layout(const Face& face, const wchar_t* text, int count, UINT format, int width) {
  Line cur;
  std::vector<Line> lines;
  const bool prefixes = !(format & DT_NOPREFIX);
  for (int i = 0; i < count; ++i) {
    wchar_t c = text[i];
    bool under = false;
    if (prefixes && c == L'&') {
      if (i + 1 < count && text[i + 1] == L'&') {
        ++i;
      } else if (i + 1 < count) {
        c = text[++i];
        under = !(format & DT_HIDEPREFIX);
      } else {
        continue;
      }
    }
    if (!(format & DT_SINGLELINE) && (c == L'\r' || c == L'\n')) {
      if (c == L'\r' && i + 1 < count && text[i + 1] == L'\n') ++i;
      lines.push_back(std::move(cur));
      cur = Line{};
      continue;
    }
    if (c == L'\t' && (format & DT_EXPANDTABS)) {
      for (int k = 0; k < 8; ++k) {
        cur.text.push_back(L' ');
        cur.underline.push_back(false);
      }
      continue;
    }
    cur.text.push_back(c);
    cur.underline.push_back(under);
  }
  lines.push_back(std::move(cur));
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || width <= 0) return lines;

  std::vector<Line> wrapped;
  for (Line& l : lines) {
    size_t start = 0;
    while (true) {
      // Take words while they fit; a word wider than the line stands alone.
      size_t end = start, last_break = std::wstring::npos;
      int w = 0;
      while (end < l.text.size()) {
        const int adv = face.advance(l.text[end]);
        if (w + adv > width && end > start) break;
        if (l.text[end] == L' ') last_break = end;
        w += adv;
        ++end;
      }
      if (end < l.text.size() && last_break != std::wstring::npos && last_break > start) end = last_break;
      Line part;
      part.text = l.text.substr(start, end - start);
      part.underline.assign(l.underline.begin() + static_cast<long>(start),
                            l.underline.begin() + static_cast<long>(end));
      while (!part.text.empty() && part.text.back() == L' ' && end < l.text.size()) {
        part.text.pop_back();
        part.underline.pop_back();
      }
      wrapped.push_back(std::move(part));
      start = end;
      while (start < l.text.size() && l.text[start] == L' ') ++start;
      if (start >= l.text.size()) break;
    }
  }
  return wrapped;
}

}  // namespace
}  // namespace zwin::gdi

using namespace zwin::gdi;

extern "C" {

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                        const INT* dx) {
  Dc* dc = find_dc(hdc);
  if (!dc || (count > 0 && !text)) return FALSE;
  const int n = static_cast<int>(count);
  RECT device_clip{};
  if (rect) {
    const POINT a = to_device(*dc, rect->left, rect->top);
    const POINT b = to_device(*dc, rect->right, rect->bottom);
    device_clip = {a.x, a.y, b.x, b.y};
    if (options & ETO_OPAQUE) fill(target(*dc), device_clip, resolve(*dc, dc->state.bk_color));
  }
  const Face& face = face_of(*dc);
  int width = 0;
  for (int i = 0; i < n; ++i) width += dx ? dx[i] : face.advance(text[i]);
  POINT at;
  if (dc->state.text_align & TA_UPDATECP) {
    at = aligned(*dc, dc->state.position.x, dc->state.position.y, width);
    dc->state.position.x += width;
  } else {
    at = aligned(*dc, x, y, width);
  }
  const bool clipped = rect && (options & ETO_CLIPPED);
  draw_run(*dc, at, text, n, dx, dc->state.bk_mode == OPAQUE, clipped ? &device_clip : nullptr);
  return TRUE;
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  Dc* dc = find_dc(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
  const Face& face = face_of(*dc);
  size->cx = face.width(text, count);
  size->cy = face.height;
  return TRUE;
}

DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR text, int count, LPWORD indices, DWORD flags) {
  Dc* dc = find_dc(hdc);
  if (!dc || count < 0 || (count > 0 && (!text || !indices))) return GDI_ERROR;
  const Face& face = face_of(*dc);
  for (int i = 0; i < count; ++i) {
    const GlyphImage& g = face.glyph(text[i]);
    if (g.missing || g.drawn_as) {
      indices[i] = (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
    } else {
      indices[i] = static_cast<WORD>(face.glyph_index(text[i]));
    }
  }
  return static_cast<DWORD>(count);
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
  Dc* dc = find_dc(hdc);
  if (!dc || !tm) return FALSE;
  const Face& face = face_of(*dc);
  *tm = TEXTMETRICW{};
  tm->tmHeight = face.height;
  tm->tmAscent = face.ascent;
  tm->tmDescent = face.height - face.ascent;
  tm->tmInternalLeading = face.internal_leading;
  tm->tmAveCharWidth = face.average_width;
  tm->tmMaxCharWidth = face.max_width;
  tm->tmWeight = FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = L' ';
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = L'?';
  tm->tmBreakChar = L' ';
  tm->tmCharSet = ANSI_CHARSET;
  return TRUE;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  Dc* dc = find_dc(hdc);
  if (!dc) return GDI_ERROR;
  std::swap(dc->state.text_align, align);
  return align;
}

UINT WINAPI GetTextAlign(HDC hdc) {
  Dc* dc = find_dc(hdc);
  return dc ? dc->state.text_align : GDI_ERROR;
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  Dc* dc = find_dc(hdc);
  if (!dc || !rect) return 0;
  const Face& face = face_of(*dc);
  const int n = text_length(text, count);
  const std::vector<Line> lines = layout(face, text ? text : L"", n, format, rect->right - rect->left);
  const int height = static_cast<int>(lines.size()) * face.height;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, face.width(l.text.data(), static_cast<int>(l.text.size())));
    if (!(format & DT_WORDBREAK) || widest > rect->right - rect->left) rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect->top + (rect->bottom - rect->top - face.height) / 2;
    else if (format & DT_BOTTOM)
      top = rect->bottom - face.height;
  }
  const POINT a = to_device(*dc, rect->left, rect->top);
  const POINT b = to_device(*dc, rect->right, rect->bottom);
  const RECT clip{a.x, a.y, b.x, b.y};
  int y = top;
  for (const Line& l : lines) {
    const int w = face.width(l.text.data(), static_cast<int>(l.text.size()));
    int x = rect->left;
    if (format & DT_CENTER)
      x = rect->left + (rect->right - rect->left - w) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - w;
    draw_run(*dc, to_device(*dc, x, y), l.text.data(), static_cast<int>(l.text.size()), nullptr,
             dc->state.bk_mode == OPAQUE, (format & DT_NOCLIP) ? nullptr : &clip, &l.underline);
    y += face.height;
  }
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + face.height;
  return height;
}

}  // extern "C"
