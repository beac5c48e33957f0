// The drawing classes: device-context objects and GDI object holders, with temporary objects for
// handles no object holds.
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui_internal.h"

namespace {

// Temporary holders, by handle. A temporary object never owns its handle: it is detached before
// it is dropped, and dropped only once its handle is gone (handles are never reused).
template <class Base>
struct Temporaries {
  std::unordered_map<const void*, std::vector<std::unique_ptr<Base>>> items;

  Temporaries() = default;
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;
  ~Temporaries() {
    for (auto& entry : items)
      for (auto& p : entry.second) release(*p);
  }

  template <class T>
  T* get(const void* handle, bool (*alive)(const void*)) {
    if (items.size() >= 64) sweep(alive);
    auto& list = items[handle];
    for (auto& p : list)
      if (auto* t = dynamic_cast<T*>(p.get())) return t;
    auto made = std::make_unique<T>();
    T* raw = made.get();
    list.push_back(std::move(made));
    return raw;
  }

  void sweep(bool (*alive)(const void*)) {
    for (auto it = items.begin(); it != items.end();) {
      if (!alive(it->first)) {
        for (auto& p : it->second) release(*p);
        it = items.erase(it);
      } else {
        ++it;
      }
    }
  }

  static void release(CGdiObject& o) { o.m_hObject = nullptr; }
  static void release(CDC& dc) { dc.m_hDC = dc.m_hAttribDC = nullptr; }
};

bool gdi_alive(const void* h) { return GetObjectType(const_cast<void*>(h)) != 0; }

Temporaries<CGdiObject>& gdi_temps() {
  static Temporaries<CGdiObject> t;
  return t;
}

Temporaries<CDC>& dc_temps() {
  static Temporaries<CDC> t;
  return t;
}

template <class T>
T* temporary_object(HGDIOBJ handle) {
  if (!handle) return nullptr;
  T* t = gdi_temps().get<T>(handle, gdi_alive);
  t->m_hObject = handle;
  return t;
}

}  // namespace

// ---- CGdiObject ---------------------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (m_hObject || !object) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, void* buffer) const { return ::GetObjectW(m_hObject, size, buffer); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return temporary_object<CGdiObject>(object); }

// ---- CBrush, CPalette ---------------------------------------------------------------------------

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

BOOL CBrush::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

CBrush* CBrush::FromHandle(HBRUSH brush) { return temporary_object<CBrush>(brush); }

BOOL CPalette::CreatePalette(LPLOGPALETTE palette) { return Attach(::CreatePalette(palette)); }

int CPalette::GetEntryCount() const {
  WORD n = 0;
  return ::GetObjectW(m_hObject, sizeof n, &n) ? n : 0;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const {
  return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}

UINT CPalette::SetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) {
  return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
  return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), color);
}

CPalette* CPalette::FromHandle(HPALETTE palette) { return temporary_object<CPalette>(palette); }

// ---- CDC ----------------------------------------------------------------------------------------

CDC::~CDC() { DeleteDC(); }

BOOL CDC::Attach(HDC hdc) {
  if (m_hDC || !hdc) return FALSE;
  m_hDC = m_hAttribDC = hdc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

CDC* CDC::FromHandle(HDC hdc) {
  if (!hdc) return nullptr;
  CDC* t = dc_temps().get<CDC>(hdc, gdi_alive);
  t->m_hDC = t->m_hAttribDC = hdc;
  return t;
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (!object) return nullptr;
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

CBrush* CDC::SelectObject(CBrush* brush) {
  if (!brush) return nullptr;
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)));
}

CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL force_background) {
  if (!palette) return nullptr;
  return CPalette::FromHandle(::SelectPalette(m_hDC, static_cast<HPALETTE>(palette->m_hObject), force_background));
}

UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  if (brush) ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  // As the class library does it: an opaque text-less ExtTextOut in the colour.
  const COLORREF old = ::SetBkColor(m_hDC, color);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
  if (brush) ::FrameRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}

void CDC::DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }

BOOL CDC::TextOut(int x, int y, LPCWSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count, INT* dx) {
  return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, INT* dx) {
  return ExtTextOut(x, y, options, rect, text, static_cast<UINT>(text.GetLength()), dx);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  return ::DrawTextW(m_hDC, text, text.GetLength(), rect, format);
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
  SIZE s{0, 0};
  ::GetTextExtentPoint32W(m_hAttribDC ? m_hAttribDC : m_hDC, text, count, &s);
  return CSize(s);
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }

BOOL CDC::GetTextMetrics(LPTEXTMETRICW metrics) const {
  return ::GetTextMetricsW(m_hAttribDC ? m_hAttribDC : m_hDC, metrics);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int sx, int sy, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, sx, sy, rop);
}
