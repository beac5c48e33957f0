// Window classes: the built-in system classes (dialog, standard and common controls), found from
// every module, and the classes applications register for their own module.
#include <algorithm>
#include <cwctype>
#include <map>

#include "win/kernel.h"
#include "window_internal.h"

namespace zwin::detail {
namespace {

struct Classes {
  std::vector<std::shared_ptr<WindowClass>> list;
  ATOM next_atom = 0xC000;
  bool system_ready = false;
};

Classes& classes() {
  static Classes c;
  return c;
}

bool same_name(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return i == a.size() && b[i] == L'\0';
}

std::shared_ptr<WindowClass> lookup(LPCWSTR name, HINSTANCE instance, bool any_instance) {
  if (!name) return nullptr;
  Classes& c = classes();
  const bool by_atom = IS_INTRESOURCE(name);
  const ATOM atom = by_atom ? static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)) : 0;
  auto matches = [&](const std::shared_ptr<WindowClass>& wc) {
    return by_atom ? wc->atom == atom : same_name(wc->name, name);
  };
  for (const auto& wc : c.list)
    if (!wc->system && wc->instance == instance && matches(wc)) return wc;
  for (const auto& wc : c.list)
    if (wc->system && matches(wc)) return wc;
  if (any_instance)
    for (const auto& wc : c.list)
      if (matches(wc)) return wc;
  return nullptr;
}

}  // namespace

std::shared_ptr<WindowClass> find_class(LPCWSTR name, HINSTANCE instance) { return lookup(name, instance, true); }

void register_system_class(const wchar_t* name, WNDPROC proc, HBRUSH background, int wnd_extra, ATOM atom) {
  auto wc = std::make_shared<WindowClass>();
  wc->name = name;
  wc->proc = proc;
  wc->background = background;
  wc->wnd_extra = wnd_extra;
  wc->system = true;
  wc->atom = atom ? atom : classes().next_atom++;
  classes().list.push_back(std::move(wc));
}

void ensure_system_classes() {
  Classes& c = classes();
  if (c.system_ready) return;
  c.system_ready = true;
  register_system_class(L"#32770", DefDlgProcW, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), DLGWINDOWEXTRA, 0x8002);
  register_button();
  register_static();
  register_edit();
  register_combobox();
  register_trackbar();
  register_progress();
}

}  // namespace zwin::detail

using namespace zwin::detail;

namespace {

ATOM register_class(const WNDCLASSEXW& wc) {
  ensure_system_classes();
  if (!wc.lpfnWndProc || !wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName) return 0;
  if (wc.cbWndExtra < 0 || wc.cbWndExtra > 4096) return 0;
  if (auto existing = lookup(wc.lpszClassName, wc.hInstance, false); existing && !existing->system) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);  // the module has a class of that name already
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc.lpszClassName;
  c->proc = wc.lpfnWndProc;
  c->style = wc.style;
  c->wnd_extra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->background = wc.hbrBackground;
  c->atom = classes().next_atom++;
  classes().list.push_back(c);
  return c->atom;
}

}  // namespace

extern "C" {

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) return 0;
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return register_class(ex);
}

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW)) return 0;
  return register_class(*wc);
}

BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  std::shared_ptr<WindowClass> c = lookup(name, instance, false);
  if (!c || c->system || c->instance != instance || c->windows > 0) {
    SetLastError(c && c->windows > 0 && !c->system ? ERROR_CLASS_HAS_WINDOWS : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  auto& list = classes().list;
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
  return TRUE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSEXW wc) {
  ensure_system_classes();
  std::shared_ptr<WindowClass> c = lookup(name, instance, false);
  if (!c || !wc) return FALSE;
  *wc = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style, c->proc, 0, c->wnd_extra, c->instance, nullptr, nullptr,
                    c->background, nullptr, name, nullptr};
  return TRUE;
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  Window* w = find(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  const int n = std::min(static_cast<int>(w->cls->name.size()), size - 1);
  std::copy_n(w->cls->name.c_str(), n, buffer);
  buffer[n] = L'\0';
  return n;
}

}  // extern "C"
