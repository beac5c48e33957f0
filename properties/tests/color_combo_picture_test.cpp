// The colour combo box as the dialog draws it: pictures of the six combos of template 101, enabled
// and disabled, drawn through WM_DRAWITEM on a true-colour and on a 256-colour display, checked
// pixel by pixel and kept as PNG files; and the entries DrawItem leaves alone.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "color_test_support.h"
#include "properties/color_combo.h"
#include "properties/properties_globals.h"
#include "zerna_test/dialog_palette.h"

namespace {

namespace act = zwin::act;

// Remembers where each entry was drawn, then draws it as the dialog's combo does.
class RecordingCombo : public CColorComboBox {
 public:
  // The item rectangle of the latest DrawItem call, relative to the combo's client area; the
  // picture test adds the combo's place in the window to it.
  RECT last_item{};
  // Counts DrawItem calls so each combo can be required to have drawn at least once.
  int draws = 0;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    last_item = dis->rcItem;
    ++draws;
    CColorComboBox::DrawItem(dis);
  }
};

// One row of kCombos: control id, whether it is filled as a swap combo, the value it is filled
// with, and whether it is enabled.
struct ComboSetup {
  int id;
  bool swap;
  int32_t value;  // dialog colour value the combo is filled with
  bool enabled;
};

// Rows 1 and 2 enabled, row 3 disabled; the swap combos of rows 1 and 3 hold custom colours.
const ComboSetup kCombos[] = {
    {IDC_COMPARE_COLOR1, false, 0x000000, true},  {IDC_SWAP_COLOR1, true, 0x0101FF, true},
    {IDC_COMPARE_COLOR2, false, 0x0000FF, true},  {IDC_SWAP_COLOR2, true, 0xFFFFFF, true},
    {IDC_COMPARE_COLOR3, false, 0x000000, false}, {IDC_SWAP_COLOR3, true, 0x7F7FFF, false},
};
constexpr size_t kComboCount = std::size(kCombos);

class ComboDialog : public CDialog {
 public:
  // Uses the real dialog template so the combos keep the dialog's positions, sizes and styles.
  ComboDialog() : CDialog(IDD_CUSTOM_PROPERTIES) {}
  RecordingCombo combos[kComboCount];

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    // Subclassing each control routes its WM_DRAWITEM to RecordingCombo::DrawItem.
    for (size_t k = 0; k < kComboCount; ++k) DDX_Control(dx, kCombos[k].id, combos[k]);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (size_t k = 0; k < kComboCount; ++k) {
      CString text;
      if (kCombos[k].swap) {
        fillSwapColorCombo(combos[k], kCombos[k].value, text);
        // A swap value outside the standard colours lands on the other-colours entry, and
        // m_customColor then gets that value; rows 1 and 3 expect their swatch to show it.
        if (combos[k].GetCurSel() == kOtherColorsEntry) combos[k].m_customColor = kCombos[k].value;
      } else {
        fillCompareColorCombo(combos[k], kCombos[k].value, text);
      }
      // Disabled combos are checked below against COLOR_BTNFACE and COLOR_GRAYTEXT instead of
      // COLOR_WINDOW and COLOR_WINDOWTEXT.
      combos[k].EnableWindow(kCombos[k].enabled);
    }
    return TRUE;
  }
};

// A test that may give the plug-in a dialog palette; it goes again at the end.
class DialogPaletteTest : public PluginResourcesTest {
 protected:
  void TearDown() override {
    // Drops any palette a test made, so it cannot reach the next test's drawing.
    dialogPalette.reset();
    PluginResourcesTest::TearDown();
  }
};

class ColorComboPictureTest : public DialogPaletteTest, public ::testing::WithParamInterface<zwin::Display> {};

TEST_P(ColorComboPictureTest, DrawsTextSwatchFrameAndFocusOfEachEntry) {
  // On the 256-colour display the plug-in gets a palette like the dialog's, and swatches are then
  // expected in their nearest colour in that palette.
  const bool palette_display = GetParam() == zwin::Display::palette_256;
  zwin::set_display(GetParam());
  if (palette_display) {
    dialogPalette = zerna_test::make_dialog_like_palette();
    ASSERT_NE(dialogPalette, nullptr);
  }

  ComboDialog dialog;
  zwin::Picture picture;
  POINT client{};
  RECT combo_rects[kComboCount]{};
  // The action runs inside the modal loop. Focus is set before rendering so the focus rectangle is
  // on the first swap combo when the picture is taken.
  zwin::script_dialog(IDD_CUSTOM_PROPERTIES, {act::run([&](HWND d) {
                        SetFocus(GetDlgItem(d, IDC_SWAP_COLOR1));
                        picture = zwin::render_window(d);
                        RECT window;
                        GetWindowRect(d, &window);
                        // The picture covers the whole window, frame included. ClientToScreen on
                        // (0,0) gives the client origin on screen, and subtracting the window's
                        // top-left turns it into the client area's offset inside the picture.
                        ClientToScreen(d, &client);
                        client.x -= window.left;
                        client.y -= window.top;
                        for (size_t k = 0; k < kComboCount; ++k)
                          combo_rects[k] = zwin::control_state(d, kCombos[k].id).rect;
                      })});
  dialog.DoModal();
  ASSERT_GT(picture.width, 0);

  const std::string name = palette_display ? "colour_combos_palette_256.png" : "colour_combos_true_color.png";
  std::filesystem::create_directories(ZERNA_ARTEFACT_DIR);
  EXPECT_TRUE(zwin::write_png(picture, std::string(ZERNA_ARTEFACT_DIR) + "/" + name));

  // What a swatch of `color` shows: itself, or through the palette its nearest palette colour.
  auto shown = [&](COLORREF color) { return palette_display ? zerna_test::nearest_in(*dialogPalette, color) : color; };
  // The expected swatch colour of each kCombos row, in the same order, passed through `shown`.
  const COLORREF swatches[kComboCount] = {shown(0xFFFFFF), shown(0x0101FF), shown(0x0000FF),
                                          shown(0x000000), shown(0xFFFFFF), shown(0x7F7FFF)};
  if (palette_display) {
    HDC plain = CreateCompatibleDC(nullptr);
    // The dialog palette must give the row-3 custom colour a different shade than the static
    // colours alone would, which shows the palette was in use while drawing.
    EXPECT_NE(swatches[5], GetNearestColor(plain, 0x7F7FFF)) << "the static colours alone show this colour otherwise";
    DeleteDC(plain);
  }

  // True when each of the blue, green and red bytes of `c` lies within the range the same byte has
  // in `a` and `b`. For example, 0x808080 lies between 0xFFFFFF and 0x000000.
  auto between = [](COLORREF c, COLORREF a, COLORREF b) {
    for (int shift : {0, 8, 16}) {
      const int v = (c >> shift) & 0xFF, lo = std::min((a >> shift) & 0xFF, (b >> shift) & 0xFF),
                hi = std::max((a >> shift) & 0xFF, (b >> shift) & 0xFF);
      if (v < lo || v > hi) return false;
    }
    return true;
  };
  for (size_t k = 0; k < kComboCount; ++k) {
    SCOPED_TRACE("combo " + std::to_string(kCombos[k].id));
    const RecordingCombo& combo = dialog.combos[k];
    ASSERT_GT(combo.draws, 0);
    // Window offset of the client area, plus the combo's rectangle in the client area, plus the
    // item rectangle, gives the item's place in the picture.
    const int ox = client.x + combo_rects[k].left, oy = client.y + combo_rects[k].top;
    const RECT r{ox + combo.last_item.left, oy + combo.last_item.top, ox + combo.last_item.right,
                 oy + combo.last_item.bottom};
    const int h = r.bottom - r.top;
    const bool enabled = kCombos[k].enabled;
    const COLORREF back = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    const COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);

    // The swatch square starts 2 pixels in from the item's top-left and is h - 4 pixels on each
    // side. For h = 20 and left 0 it spans 2 to 18. Its corners and top middle must be the black
    // frame, and everything inside the frame the swatch colour.
    const RECT square{r.left + 2, r.top + 2, r.left + 2 + (h - 4), r.bottom - 2};
    for (POINT p : {POINT{square.left, square.top}, POINT{square.right - 1, square.top},
                    POINT{square.left, square.bottom - 1}, POINT{square.right - 1, square.bottom - 1},
                    POINT{(square.left + square.right) / 2, square.top}})
      EXPECT_EQ(picture.at(p.x, p.y), 0x000000u) << "frame at " << p.x << "," << p.y;
    for (int y = square.top + 1; y < square.bottom - 1; ++y)
      for (int x = square.left + 1; x < square.right - 1; ++x)
        ASSERT_EQ(picture.at(x, y), swatches[k]) << "swatch at " << x << "," << y;

    // Columns left + 1 and left + h lie just outside the square (left + 2 to left + h - 2), so
    // both must be background.
    EXPECT_EQ(picture.at(r.left + 1, r.top + 1), back) << "background left of the swatch";
    EXPECT_EQ(picture.at(r.left + h, r.top + 1), back) << "background between swatch and text";
    int ink_pixels = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
      // Right of column left + h, every pixel must blend only between background and ink, so no
      // selection highlight is drawn. More than ten non-background pixels show the name was drawn.
      for (int x = r.left + h + 1; x < r.right - 1; ++x) {
        const COLORREF c = picture.at(x, y);
        // The dialog font is smoothed: its edges blend ink into the background, channel by channel.
        ASSERT_TRUE(between(c, back, ink)) << "no highlight: " << std::hex << c << " at " << std::dec << x << "," << y;
        ink_pixels += c != back;
      }
    }
    EXPECT_GT(ink_pixels, 10) << "the name is drawn";

    const bool focused = kCombos[k].id == IDC_SWAP_COLOR1;
    // The focus rectangle is drawn by inverting pixels in a dotted pattern. The top-left corner
    // pixel is therefore inverted only on the focused combo, and the pixel next to it stays
    // background on every combo.
    EXPECT_EQ(picture.at(r.left, r.top), focused ? back ^ 0xFFFFFFu : back) << "focus rectangle";
    EXPECT_EQ(picture.at(r.left + 1, r.top), back);
  }
}

// The name generator gives the two instances the suffixes TrueColor and Palette256.
INSTANTIATE_TEST_SUITE_P(Displays, ColorComboPictureTest,
                         ::testing::Values(zwin::Display::true_color, zwin::Display::palette_256),
                         [](const auto& info) {
                           return info.param == zwin::Display::true_color ? std::string("TrueColor")
                                                                          : std::string("Palette256");
                         });

class ColorComboDrawTest : public DialogPaletteTest {};

TEST_F(ColorComboDrawTest, DrawsNothingForNoEntryOrNoContextAndPutsThePaletteBack) {
  ComboDialog dialog;
  zwin::script_dialog(IDD_CUSTOM_PROPERTIES, {act::run([&](HWND) {
                        RecordingCombo& combo = dialog.combos[0];
                        HDC dc = CreateCompatibleDC(nullptr);
                        HBITMAP bitmap = CreateCompatibleBitmap(dc, 80, 20);
                        HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
                        const RECT all{0, 0, 80, 20};
                        HBRUSH marker = CreateSolidBrush(0x123456);
                        FillRect(dc, &all, marker);
                        DRAWITEMSTRUCT dis{};
                        dis.CtlType = ODT_COMBOBOX;
                        dis.hwndItem = combo.m_hWnd;
                        dis.rcItem = {0, 0, 80, 20};
                        // Item -1, which a combo sends when no entry is to be drawn, must leave
                        // the marker-filled bitmap untouched.
                        dis.itemID = static_cast<UINT>(-1);
                        dis.hDC = dc;
                        combo.DrawItem(&dis);
                        EXPECT_EQ(GetPixel(dc, 40, 10), 0x123456u) << "entry -1 draws nothing";
                        dis.itemID = 0;
                        // A null context must not fault; nothing is checked beyond the call
                        // returning.
                        dis.hDC = nullptr;
                        combo.DrawItem(&dis);  // no context: nothing to draw on, nothing breaks

                        dialogPalette = zerna_test::make_dialog_like_palette();
                        ASSERT_NE(dialogPalette, nullptr);
                        // With the dialog palette set, DrawItem must select it for drawing and
                        // then put back the palette the context had before.
                        const HGDIOBJ before = GetCurrentObject(dc, OBJ_PAL);
                        dis.hDC = dc;
                        combo.DrawItem(&dis);
                        EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), before) << "the replaced palette is put back";
                        // Pixel (5,5) lies inside the swatch (2 to 18 for a 20-pixel item), so
                        // entry 0's swatch must show white.
                        EXPECT_EQ(GetPixel(dc, 5, 5), 0xFFFFFFu) << "entry 0 is White";
                        dialogPalette.reset();

                        SelectObject(dc, old_bitmap);
                        DeleteObject(bitmap);
                        DeleteObject(marker);
                        DeleteDC(dc);
                      })});
  dialog.DoModal();
}

}  // namespace
