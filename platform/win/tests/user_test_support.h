// Shared pieces of the window system tests: templates of our own in an in-memory module, a dialog
// procedure that records what it receives in a readable form, and a fixture that leaves no window,
// script or queued answer behind.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "win/automation.h"
#include "win/commctrl.h"
#include "win/zres.h"

namespace zwin_test {

inline zres::DialogItem item(const wchar_t* cls, const wchar_t* text, int id, DWORD style, int x, int y, int cx,
                             int cy, DWORD ex_style = 0) {
  zres::DialogItem i;
  i.window_class = cls;
  i.text = text;
  i.id = id;
  i.style = style | WS_CHILD | WS_VISIBLE;
  i.ex_style = ex_style;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  return i;
}

inline zres::DialogTemplate dialog(int id, const wchar_t* caption, int cx, int cy, std::vector<zres::DialogItem> items,
                                   DWORD extra_style = 0) {
  zres::DialogTemplate t;
  t.id = id;
  t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | extra_style;
  t.cx = cx;
  t.cy = cy;
  t.caption = caption;
  t.font_face = L"MS Sans Serif";
  t.font_size = 8;
  t.items = std::move(items);
  return t;
}

// Control ids of the test dialog kTestDialog.
enum : int {
  kTestDialog = 500,
  kApply = 100,
  kCheck = 101,
  kCombo = 102,
  kEdit = 103,
  kSlider = 104,
  kLabel = 105,
  kGroup = 106,
  kColorCombo = 107,
  kSunken = 108,
  kPicture = 109,
  kDisabled = 110,
  kPictureBitmap = 300,
  kNestedDialog = 501,
  kStatusDialog = 502,
};

// One dialog with a control of every kind the plug-in's templates use.
inline zres::DialogTemplate test_dialog() {
  return dialog(kTestDialog, L"Control Test", 260, 150,
                {
                    item(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 128, 50, 14),
                    item(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 204, 128, 50, 14),
                    item(L"Button", L"Apply", kApply, BS_PUSHBUTTON | WS_TABSTOP, 96, 128, 50, 14),
                    item(L"Button", L"Group", kGroup, BS_GROUPBOX, 6, 4, 248, 60),
                    item(L"Button", L"Check me", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 12, 14, 80, 10),
                    item(L"ComboBox", L"", kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 100, 14, 80, 60),
                    item(L"Edit", L"", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 190, 14, 50, 12),
                    item(L"msctls_trackbar32", L"", kSlider, TBS_AUTOTICKS | WS_TABSTOP, 12, 30, 95, 23),
                    item(L"ComboBox", L"", kColorCombo,
                         CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 120, 34,
                         80, 70),
                    item(L"Static", L"Label text", kLabel, SS_LEFT, 12, 70, 60, 8),
                    item(L"Static", L"Sunken", kSunken, SS_LEFT | SS_SUNKEN, 80, 70, 60, 10),
                    item(L"Button", L"Disabled", kDisabled, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 150, 70, 50, 14),
                    [] {
                      zres::DialogItem p = item(L"Static", L"", kPicture, SS_BITMAP, 12, 90, 40, 16);
                      p.text_ordinal = kPictureBitmap;
                      return p;
                    }(),
                });
}

inline zres::Bitmap test_bitmap() {
  zres::Bitmap b;
  b.id = kPictureBitmap;
  b.width = 24;
  b.height = 12;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) b.pixels.push_back(x < 12 ? 0xFF0000u : 0x0000FFu);  // red | blue
  return b;
}

// What a dialog procedure receives, as readable lines.
struct Recorder {
  std::vector<std::string> log;
  bool paints = true;  // record NM_CUSTOMDRAW and WM_DRAWITEM (they come from painting)
  std::map<UINT, std::function<INT_PTR(HWND, WPARAM, LPARAM)>> handlers;
  std::vector<DRAWITEMSTRUCT> draw_items;
  std::vector<MEASUREITEMSTRUCT> measure_items;
  std::vector<HELPINFO> helps;

  static std::string code_name(HWND control, WORD code) {
    wchar_t cls[32] = L"";
    GetClassNameW(control, cls, 32);
    const std::wstring c = cls;
    if (c == L"Button") {
      switch (code) {
        case BN_CLICKED: return "BN_CLICKED";
        case BN_SETFOCUS: return "BN_SETFOCUS";
        case BN_KILLFOCUS: return "BN_KILLFOCUS";
      }
    } else if (c == L"ComboBox") {
      switch (code) {
        case CBN_SELCHANGE: return "CBN_SELCHANGE";
        case CBN_SETFOCUS: return "CBN_SETFOCUS";
        case CBN_KILLFOCUS: return "CBN_KILLFOCUS";
        case CBN_DROPDOWN: return "CBN_DROPDOWN";
        case CBN_CLOSEUP: return "CBN_CLOSEUP";
        case CBN_SELENDOK: return "CBN_SELENDOK";
        case CBN_SELENDCANCEL: return "CBN_SELENDCANCEL";
      }
    } else if (c == L"Edit") {
      switch (code) {
        case EN_SETFOCUS: return "EN_SETFOCUS";
        case EN_KILLFOCUS: return "EN_KILLFOCUS";
        case EN_UPDATE: return "EN_UPDATE";
        case EN_CHANGE: return "EN_CHANGE";
        case EN_MAXTEXT: return "EN_MAXTEXT";
      }
    }
    return "code " + std::to_string(code);
  }

  void record(HWND, UINT msg, WPARAM wp, LPARAM lp) {
    std::ostringstream o;
    switch (msg) {
      case WM_INITDIALOG: o << "WM_INITDIALOG"; break;
      case WM_COMMAND:
        o << "WM_COMMAND " << LOWORD(wp);
        if (lp) o << " " << code_name(reinterpret_cast<HWND>(lp), HIWORD(wp));
        break;
      case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const NMHDR*>(lp);
        if (nm->code == NM_CUSTOMDRAW) {
          if (!paints) return;
          const auto* cd = reinterpret_cast<const NMCUSTOMDRAW*>(lp);
          o << "WM_NOTIFY " << nm->idFrom << " NM_CUSTOMDRAW stage " << cd->dwDrawStage;
        } else if (nm->code == NM_RELEASEDCAPTURE) {
          o << "WM_NOTIFY " << nm->idFrom << " NM_RELEASEDCAPTURE";
        } else {
          o << "WM_NOTIFY " << nm->idFrom << " code " << static_cast<int>(nm->code);
        }
        break;
      }
      case WM_HSCROLL:
        o << "WM_HSCROLL " << GetDlgCtrlID(reinterpret_cast<HWND>(lp)) << " "
          << (LOWORD(wp) == TB_THUMBTRACK      ? "TB_THUMBTRACK"
              : LOWORD(wp) == TB_THUMBPOSITION ? "TB_THUMBPOSITION"
              : LOWORD(wp) == TB_ENDTRACK      ? "TB_ENDTRACK"
                                               : "TB_?")
          << " " << static_cast<short>(HIWORD(wp));
        break;
      case WM_HELP: {
        const auto* hi = reinterpret_cast<const HELPINFO*>(lp);
        helps.push_back(*hi);
        o << "WM_HELP " << hi->iCtrlId;
        break;
      }
      case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        draw_items.push_back(*di);
        if (!paints) return;
        o << "WM_DRAWITEM " << di->CtlID << " item " << static_cast<int>(di->itemID);
        break;
      }
      case WM_MEASUREITEM: {
        const auto* mi = reinterpret_cast<const MEASUREITEMSTRUCT*>(lp);
        measure_items.push_back(*mi);
        o << "WM_MEASUREITEM " << mi->CtlID << " item " << static_cast<int>(mi->itemID);
        break;
      }
      default: return;
    }
    log.push_back(o.str());
  }

  // Lines recorded since `from`.
  std::vector<std::string> since(size_t from) const {
    return std::vector<std::string>(log.begin() + static_cast<long>(std::min(from, log.size())), log.end());
  }
};

inline Recorder*& current_recorder() {
  static Recorder* r = nullptr;
  return r;
}

// A dialog procedure that records into the current recorder and lets its handlers answer.
// Without a handler, OK and Cancel end the dialog with their id.
inline INT_PTR CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Recorder* r = current_recorder();
  if (!r) return FALSE;
  r->record(hwnd, msg, wp, lp);
  auto it = r->handlers.find(msg);
  if (it != r->handlers.end()) return it->second(hwnd, wp, lp);
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) && HIWORD(wp) == BN_CLICKED) {
    EndDialog(hwnd, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

inline std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "  " + l + "\n";
  return s;
}

inline std::string narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s.push_back(c < 128 ? static_cast<char>(c) : '?');
  return s;
}

class WindowSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zwin::reset_automation();
    zwin::set_message_box_echo(false);
    zwin::set_display(zwin::Display::true_color);
    current_recorder() = &recorder;
  }
  void TearDown() override {
    for (HWND h : zwin::top_level_windows()) DestroyWindow(h);
    current_recorder() = nullptr;
    if (module) zres::unregister_memory_module(module);
    zwin::reset_automation();
    zwin::set_display(zwin::Display::true_color);
  }
  // An in-memory module with the test dialogs (and any given here).
  HINSTANCE make_module(std::vector<zres::DialogTemplate> more = {}) {
    zres::ResourceSet set;
    set.dialogs.push_back(test_dialog());
    for (auto& d : more) set.dialogs.push_back(std::move(d));
    set.bitmaps.push_back(test_bitmap());
    module = zres::register_memory_module(set);
    return module;
  }

  Recorder recorder;
  HINSTANCE module = nullptr;
};

}  // namespace zwin_test
