// The parsed form of a module's resources, as the project's resource compiler (zrc) produces them
// from a resource script and the platform finds them again through a module handle.
// The window system makes dialogs from DialogTemplate; LoadStringW reads the string table;
// the version functions read the version block.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "types.h"

namespace zres {

// One control of a dialog template, normalised: every statement of the script (PUSHBUTTON,
// LTEXT, COMBOBOX, CONTROL ...) becomes its window class with the full style it implies.
struct DialogItem {
  std::wstring window_class;  // "Button", "Edit", "Static", "ComboBox", "msctls_trackbar32", ...
  std::wstring text;          // the control's text when it is given as a text
  int text_ordinal = -1;      // the resource id when the text is given as an ordinal (bitmaps)
  int id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  int id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::wstring caption;
  std::wstring font_face;
  int font_size = 0;
  std::vector<DialogItem> items;
};

// A bitmap resource, top row first, 0x00RRGGBB per pixel.
struct Bitmap {
  int id = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The dialog template `id` of a module; null when the module has none of that id.
// The template stays valid for the life of the process.
WINAPI_EXPORT const DialogTemplate* find_dialog(HINSTANCE module, int id);
// The bitmap `id` of a module; null when there is none. Valid for the life of the process.
WINAPI_EXPORT const Bitmap* find_bitmap(HINSTANCE module, int id);

// ---- In-memory modules ----------------------------------------------------------------------------
// Module handles that carry resources without a module file, for tests and the host: LoadStringW,
// FindResourceW, find_dialog and find_bitmap answer them like loaded modules. They are not known
// to LoadLibraryW, GetProcAddress or GetModuleFileNameW.

// Resources given as records.
struct ResourceSet {
  std::vector<std::pair<int, std::wstring>> strings;  // id, text
  std::vector<DialogTemplate> dialogs;
  std::vector<Bitmap> bitmaps;
};

// A module carrying `resources`. Null when two resources of a kind share an id.
WINAPI_EXPORT HINSTANCE register_memory_module(const ResourceSet& resources);
// A module carrying the resources of a script in the resource compiler's language (#include and
// BITMAP files are found relative to the current folder and `include_dirs`). Null when the script
// is malformed; `error` (when given) then receives "name:line: reason".
WINAPI_EXPORT HINSTANCE register_memory_module_from_script(const std::string& script, std::string* error = nullptr,
                                                          const std::vector<std::string>& include_dirs = {});
// A module carrying the resources that the module FILE `path` (a Windows path) carries, read from
// disk without loading it. Null with the last error set as GetFileVersionInfoSizeW sets it.
WINAPI_EXPORT HINSTANCE register_memory_module_from_file(LPCWSTR path);
// Forgets an in-memory module; pointers LoadStringW handed out for it become invalid (templates and
// bitmaps from find_dialog and find_bitmap stay valid). FALSE for a handle that is not one.
WINAPI_EXPORT BOOL unregister_memory_module(HINSTANCE module);

}  // namespace zres
