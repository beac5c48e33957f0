// The parsed form of a module's resources, as the project's resource compiler (zrc) produces them
// from a resource script and the platform finds them again through a module handle.
// The window system makes dialogs from DialogTemplate; LoadStringW reads the string table;
// the version functions read the version block.
#pragma once

#include <cstdint>
#include <string>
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
WINAPI_EXPORT const DialogTemplate* find_dialog(HINSTANCE module, int id);
// The bitmap `id` of a module; null when there is none.
WINAPI_EXPORT const Bitmap* find_bitmap(HINSTANCE module, int id);

}  // namespace zres
