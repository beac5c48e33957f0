// Pictures of dialogs: the frame, the controls in their state, a bitmap static at its own size,
// progress bars; written as a PNG file under the build folder for a person to look at.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "user_test_support.h"

#ifndef ZWIN_PICTURE_DIR
#define ZWIN_PICTURE_DIR "pictures"
#endif

namespace {

using namespace zwin_test;
namespace act = zwin::act;

// Width and height from a PNG file's header.
bool png_size(const std::string& path, int* w, int* h) {
  std::ifstream f(path, std::ios::binary);
  unsigned char head[24] = {};
  if (!f.read(reinterpret_cast<char*>(head), 24)) return false;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(head, sig, 8) != 0) return false;
  *w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
  *h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
  return true;
}

class PictureTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    make_module();
    recorder.handlers[WM_INITDIALOG] = [](HWND dlg, WPARAM, LPARAM) -> INT_PTR {
      for (const wchar_t* s : {L"Plain Paper", L"Coated Paper"})
        SendDlgItemMessageW(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      SendDlgItemMessageW(dlg, kCombo, CB_SETCURSEL, 1, 0);
      SendDlgItemMessageW(dlg, kColorCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Red"));
      SendDlgItemMessageW(dlg, kColorCombo, CB_SETCURSEL, 0, 0);
      SendDlgItemMessageW(dlg, kSlider, TBM_SETRANGE, TRUE, MAKELPARAM(-50, 50));
      SendDlgItemMessageW(dlg, kSlider, TBM_SETTICFREQ, 10, 0);
      SendDlgItemMessageW(dlg, kSlider, TBM_SETPOS, TRUE, 25);
      SetDlgItemTextW(dlg, kEdit, L"-25");
      CheckDlgButton(dlg, kCheck, BST_CHECKED);
      HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 250, 150, 120, 16, dlg,
                                 nullptr, nullptr, nullptr);
      SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 4));
      SendMessageW(bar, PBM_SETPOS, 3, 0);
      return TRUE;
    };
    // The colour combo's owner draws a swatch and the entry's text, as an owner-drawn combo does.
    recorder.handlers[WM_DRAWITEM] = [](HWND, WPARAM, LPARAM lp) -> INT_PTR {
      const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (static_cast<int>(di->itemID) < 0) return TRUE;
      wchar_t text[32] = L"";
      SendMessageW(di->hwndItem, CB_GETLBTEXT, di->itemID, reinterpret_cast<LPARAM>(text));
      const int h = di->rcItem.bottom - di->rcItem.top;
      SetBkColor(di->hDC, GetSysColor(COLOR_WINDOW));
      SetTextColor(di->hDC, GetSysColor(COLOR_WINDOWTEXT));
      ExtTextOutW(di->hDC, di->rcItem.left + h + 1, di->rcItem.top + (h - 13) / 2, ETO_OPAQUE | ETO_CLIPPED,
                  &di->rcItem, text, static_cast<UINT>(wcslen(text)), nullptr);
      RECT sw{di->rcItem.left + 2, di->rcItem.top + 2, di->rcItem.left + 2 + (h - 4), di->rcItem.bottom - 2};
      HBRUSH b = CreateSolidBrush(PALETTERGB(255, 0, 0));
      FillRect(di->hDC, &sw, b);
      FrameRect(di->hDC, &sw, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      DeleteObject(b);
      return TRUE;
    };
  }
};

TEST_F(PictureTest, ATestDialogIsDrawnAsItStandsAndWrittenAsPng) {
  zwin::Picture picture;
  RECT dlg_rect{}, bitmap_rect{}, check_rect{};
  std::string path = std::string(ZWIN_PICTURE_DIR) + "/control_test_dialog.png";
  std::filesystem::create_directories(ZWIN_PICTURE_DIR);
  bool written = false;
  zwin::script_dialog(kTestDialog, {act::run([&](HWND h) {
                        picture = zwin::render_window(h);
                        written = zwin::save_window_png(h, path);
                        GetWindowRect(h, &dlg_rect);
                        GetWindowRect(GetDlgItem(h, kPicture), &bitmap_rect);
                        GetWindowRect(GetDlgItem(h, kCheck), &check_rect);
                      })});
  DialogBoxParamW(module, MAKEINTRESOURCEW(kTestDialog), nullptr, recording_proc, 0);
  ASSERT_TRUE(written);
  int w = 0, h = 0;
  ASSERT_TRUE(png_size(path, &w, &h));
  EXPECT_EQ(w, dlg_rect.right - dlg_rect.left);
  EXPECT_EQ(h, dlg_rect.bottom - dlg_rect.top);
  EXPECT_EQ(w, picture.width);

  // The caption bar of the active dialog.
  EXPECT_EQ(picture.at(w / 2, 8), GetSysColor(COLOR_ACTIVECAPTION));
  // The bitmap static took the picture's own size (24 x 12), left half red, right half blue.
  EXPECT_EQ(bitmap_rect.right - bitmap_rect.left, 24);
  EXPECT_EQ(bitmap_rect.bottom - bitmap_rect.top, 12);
  const int bx = bitmap_rect.left - dlg_rect.left, by = bitmap_rect.top - dlg_rect.top;
  EXPECT_EQ(picture.at(bx + 2, by + 2), RGB(255, 0, 0));
  EXPECT_EQ(picture.at(bx + 20, by + 10), RGB(0, 0, 255));
  // The check box is white inside with a black mark.
  const int cx = check_rect.left - dlg_rect.left, cy = check_rect.top - dlg_rect.top;
  const int box_top = cy + ((check_rect.bottom - check_rect.top) - 13) / 2;
  int dark = 0;
  for (int y = box_top + 2; y < box_top + 11; ++y)
    for (int x = cx + 2; x < cx + 11; ++x) dark += picture.at(x, y) == RGB(0, 0, 0);
  EXPECT_EQ(dark, 21) << "the pixels of the check mark";
  std::printf("picture written to %s\n", path.c_str());
}

TEST_F(PictureTest, AWindowThatIsGoneGivesNoPicture) {
  EXPECT_EQ(zwin::render_window(reinterpret_cast<HWND>(0x4444)).width, 0);
  EXPECT_FALSE(zwin::save_window_png(nullptr, "/nonexistent/x.png"));
  zwin::Picture p;
  p.width = 1;
  p.height = 1;
  p.pixels = {0};
  EXPECT_FALSE(zwin::write_png(p, "/nonexistent-folder/x.png"));
}

// Characters no font has are drawn as boxes, or as other characters (the built-in face drops the
// accents): the picture names them, and its writer says which font package would draw them, for
// Korean and Chinese the CJK font's.
TEST_F(PictureTest, APictureNamesTheCharactersItShowsAsBoxesAndTheFontPackage) {
  struct Case {
    const char* name;
    const wchar_t* face;  // null: the built-in face
    const wchar_t* text;
    const wchar_t* missing;
    std::vector<std::pair<wchar_t, wchar_t>> substituted;
    const char* package;
  };
  const Case cases[] = {
      {"Hangul in the built-in face",
       nullptr,
       L"A\uD55C\uAE00\uD55C",
       L"\uD55C\uAE00",
       {},
       "package fonts-wqy-microhei"},
      {"Han and an unassigned code point",
       nullptr,
       L"\u79D2\u0378",
       L"\u79D2\u0378",
       {},
       "packages fonts-wqy-microhei and fonts-dejavu-core"},
      {"a real font with a CJK font behind it",
       L"MS Sans Serif",
       L"\uD55C\u79D2 \u0378",
       L"\u0378",
       {},
       "package fonts-dejavu-core"},
      {"accents dropped in the built-in face",
       nullptr,
       L"Gr\u00FCn \u00E9t\u00E9\u00A0\u00DF",
       L"",
       {{L'\u00FC', L'u'}, {L'\u00E9', L'e'}, {L'\u00DF', L's'}},
       "package fonts-dejavu-core"},
      {"accents dropped beside Hangul",
       nullptr,
       L"\u00C4\uD55C",
       L"\uD55C",
       {{L'\u00C4', L'A'}},
       "packages fonts-wqy-microhei and fonts-dejavu-core"},
      {"nothing missing", L"MS Sans Serif", L"Paper \uD55C\u79D2 Gr\u00FCn", L"", {}, nullptr},
  };
  const std::string folder = std::string(ZWIN_PICTURE_DIR) + "/missing-glyphs";
  std::filesystem::create_directories(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w =
        CreateWindowExW(0, L"Static", c.text, WS_POPUP | WS_VISIBLE, 0, 0, 120, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    HFONT font = nullptr;
    if (c.face) {
      LOGFONTW lf{};
      lf.lfHeight = -12;
      std::wcsncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
      font = CreateFontIndirectW(&lf);
      SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    const zwin::Picture picture = zwin::render_window(w);
    EXPECT_EQ(picture.missing_glyphs, c.missing);
    EXPECT_EQ(picture.substituted_glyphs, c.substituted);
    const std::string message = zwin::missing_font_message(picture);
    const std::string path = folder + "/case.png";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(zwin::save_window_png(w, path)) << "written all the same";
    const std::string warning = ::testing::internal::GetCapturedStderr();
    if (c.package) {
      EXPECT_NE(message.find(std::string("install the Debian ") + c.package), std::string::npos) << message;
      EXPECT_EQ(warning, "warning: " + path + " " + message + "\n");
    } else {
      EXPECT_EQ(message, "");
      EXPECT_EQ(warning, "");
    }
    DestroyWindow(w);
    if (font) DeleteObject(font);
  }
  zwin::Picture many;
  many.missing_glyphs = L"\uAC00\uAC01\uAC02\uAC03\uAC04\uAC05\uAC06";
  EXPECT_EQ(zwin::missing_font_message(many),
            "shows 7 characters as empty boxes (\xEA\xB0\x80 U+AC00, \xEA\xB0\x81 U+AC01, \xEA\xB0\x82 U+AC02, "
            "\xEA\xB0\x83 U+AC03, \xEA\xB0\x84 U+AC04, \xEA\xB0\x85 U+AC05, ...): no font on this machine has "
            "them; install the Debian package fonts-wqy-microhei");
  zwin::Picture accents;
  accents.missing_glyphs = L"\uAC00";
  accents.substituted_glyphs = {{L'\u00FC', L'u'}};
  EXPECT_EQ(zwin::missing_font_message(accents),
            "shows 1 character as empty boxes (\xEA\xB0\x80 U+AC00) and 1 character as other characters "
            "(\xC3\xBC U+00FC as u): no font on this machine has them; install the Debian packages "
            "fonts-wqy-microhei and fonts-dejavu-core");
}

// ---- Captions ---------------------------------------------------------------------------------------

// How a window's caption draws its text: of the pixels the text touches, the share at nearly the
// full caption text colour (bright), and the mean length of such pixels' runs along a row (bold
// strokes are wider).
struct CaptionInk {
  double bright = 0;
  double stroke = 0;
};

CaptionInk caption_ink(const wchar_t* text) {
  HWND w = CreateWindowExW(0, L"Static", text, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 240, 60, nullptr, nullptr,
                           nullptr, nullptr);
  const zwin::Picture picture = zwin::render_window(w);
  const bool active = GetActiveWindow() == w;
  DestroyWindow(w);
  const COLORREF back = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const COLORREF fore = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
  // The caption bar: the rows that begin with its colour.
  int touched = 0, bright = 0, runs = 0;
  for (int y = 0; y < picture.height; ++y) {
    int x = 0;
    while (x < picture.width && picture.at(x, y) != back) ++x;
    if (x == picture.width) continue;
    bool in_run = false;
    for (; x < picture.width; ++x) {
      const COLORREF p = picture.at(x, y);
      const double cover = (GetRValue(p) - GetRValue(back)) / static_cast<double>(GetRValue(fore) - GetRValue(back));
      const bool full = p != back && cover >= 0.75;
      touched += p != back && cover > 0 && cover <= 1;
      bright += full;
      runs += full && !in_run;
      in_run = full;
    }
  }
  return {touched ? static_cast<double>(bright) / touched : 0, runs ? static_cast<double>(bright) / runs : 0};
}

// A caption's Hangul and Han are as bright and as bold as its Latin letters, though the CJK font
// has no bold cut of its own.
TEST_F(PictureTest, ACaptionDrawsHangulAndHanAsBoldAsItsLetters) {
  const CaptionInk latin = caption_ink(L"ZERNA Custom Properties");
  for (const wchar_t* text : {L"\uC0AC\uC6A9\uC790 \uC815\uC758 \uC18D\uC131", L"\u81EA\u5B9A\u4E49\u5C5E\u6027"}) {
    const CaptionInk cjk = caption_ink(text);
    EXPECT_GE(cjk.bright, 0.8 * latin.bright);
    EXPECT_GE(cjk.stroke, 0.8 * latin.stroke);
  }
}

}  // namespace
