// The colour picker module as the plug-in uses it: loaded by file name, its two exports, the
// answers the automation's clicks give, the call log, and pictures of its dialog with the 256
// swatches on a true-colour and on a 256-colour display.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "color_grid.h"
#include "colorpicker/color_dll.h"
#include "picker_resource.h"
#include "win/automation.h"
#include "zerna_test/dialog_palette.h"
#include "zerna_test/elf_exports.h"

namespace {

namespace act = zwin::act;
using colorpicker::cell_color;
using colorpicker::grid_layout;

std::set<std::string> export_names(const char* file) {
  std::string error;
  std::set<std::string> names;
  for (const zerna_test::Symbol& s : zerna_test::exported_symbols(file, &error)) names.insert(s.name);
  EXPECT_TRUE(error.empty()) << file << ": " << error;
  return names;
}

TEST(ColorDllExports, AreExactlyTheTwoEntryPoints) {
  EXPECT_EQ(export_names(COLOR_DLL_FILE), (std::set<std::string>{"InitColorDLL", "DoColorDialog"}));
  EXPECT_EQ(export_names(COLOR_DLL_WITHOUT_DIALOG_FILE), (std::set<std::string>{"InitColorDLL"}));
}

TEST(ColorPickerCells, ShowTheNumberingWithWhiteAndBlackInPlainColours) {
  const struct {
    int index;
    COLORREF color;
  } cases[] = {{0, 0x000000}, {7, 0xFFFFFF}, {1, 0x0000FF},   {6, 0xFF00FF},   {8, 0xFEFEFE},
               {10, 0x0101FF}, {255, 0xFCFCFC}, {-1, 0x000000}, {256, 0x000000}};
  for (const auto& c : cases) EXPECT_EQ(cell_color(c.index), c.color) << "cell " << c.index;
}

class ColorDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zwin::reset_platform_settings();
    zwin::reset_automation();
    module = AfxLoadLibrary(kColorDllName);
    ASSERT_NE(module, nullptr) << "color.dll beside the test program";
    init = entry<InitColorDLL_Fn>(kInitColorDllExport);
    pick = entry<DoColorDialog_Fn>(kDoColorDialogExport);
    ASSERT_NE(init, nullptr);
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  }
  void TearDown() override {
    dc.DeleteDC();
    if (module) AfxFreeLibrary(module);
    zwin::set_display(zwin::Display::true_color);
    zwin::reset_automation();
    zwin::reset_platform_settings();
  }

  template <class F>
  F entry(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  }

  HINSTANCE module = nullptr;
  InitColorDLL_Fn init = nullptr;
  DoColorDialog_Fn pick = nullptr;
  CDC dc;
};

TEST_F(ColorDllTest, IsFoundByFileNameBesideTheProgram) {
  wchar_t path[1024];
  ASSERT_GT(GetModuleFileNameW(module, path, 1024), 0u);
  EXPECT_EQ(std::wstring(path), zwin::windows_path(COLOR_DLL_FILE));
}

TEST_F(ColorDllTest, AnswersTheCellTheUserPicksAndNothingForCancel) {
  const struct {
    const char* name;
    std::optional<int> queued;  // the user's answer, or nothing queued
    int32_t current;
    int32_t result;
    INT_PTR dialog_result;
    bool cancelled_by_system;
  } cases[] = {
      {"cell 10", 10, 3, 10, IDOK, false},
      {"cell 255", 255, 3, 255, IDOK, false},
      {"the current cell", 3, 3, 3, IDOK, false},
      {"cell 0", 0, 7, 0, IDOK, false},  // a cell, which callers take as no choice
      {"cancel", -1, 3, -1, IDCANCEL, false},
      {"cancel by an index past the cells", 256, 3, -1, IDCANCEL, false},
      {"nothing queued", std::nullopt, 3, -1, IDCANCEL, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zwin::reset_automation();
    if (c.queued) zwin::queue_color_choice(*c.queued);
    EXPECT_EQ(pick(&dc, c.current, 256, 0, 0), c.result);
    ASSERT_EQ(zwin::dialog_log().size(), 1u);
    const zwin::DialogRecord& d = zwin::dialog_log()[0];
    EXPECT_EQ(d.template_id, IDD_COLOR_PICKER);
    EXPECT_TRUE(d.modal);
    EXPECT_EQ(d.result, c.dialog_result);
    EXPECT_EQ(d.cancelled_by_system, c.cancelled_by_system);
    EXPECT_EQ(zwin::automation_errors().size(), 0u);
    EXPECT_FALSE(zwin::take_color_choice().has_value()) << "the answer was used";
  }
}

TEST_F(ColorDllTest, OkWithoutAClickAnswersTheMarkedCurrentCell) {
  const struct {
    int32_t current;
    int32_t result;
  } cases[] = {{42, 42}, {0, 0}, {255, 255}, {-1, -1}, {256, -1}};
  for (const auto& c : cases) {
    zwin::script_dialog(IDD_COLOR_PICKER, {act::click(IDOK)});
    EXPECT_EQ(pick(&dc, c.current, 256, 0, 0), c.result) << "current " << c.current;
  }
}

TEST_F(ColorDllTest, RecordsEveryCallWithItsArgumentsAndAnswer) {
  EXPECT_EQ(init(), 1);
  EXPECT_EQ(init(), 1);
  EXPECT_EQ(zwin::color_picker_init_count(), 2);

  const std::unique_ptr<CPalette> palette = zerna_test::make_dialog_like_palette();
  ASSERT_NE(palette, nullptr);
  CPalette* old = dc.SelectPalette(palette.get(), FALSE);

  zwin::queue_color_choice(10);
  EXPECT_EQ(pick(&dc, 5, 256, 0, 0), 10);
  EXPECT_EQ(pick(&dc, 6, 16, 1, 2), -1) << "a count other than the 256 colours of the numbering";
  EXPECT_EQ(pick(nullptr, 7, 256, 0, 0), -1) << "no context: the picker opens without a palette";
  dc.SelectPalette(old, FALSE);

  const std::vector<zwin::ColorPickerCall>& calls = zwin::color_picker_calls();
  ASSERT_EQ(calls.size(), 3u);
  const struct {
    int32_t current, count, arg4, arg5;
    bool has_context;
    HPALETTE palette;
    bool shown;
    int32_t result;
  } expected[] = {
      {5, 256, 0, 0, true, *palette, true, 10},
      {6, 16, 1, 2, true, *palette, false, -1},
      {7, 256, 0, 0, false, nullptr, true, -1},
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    EXPECT_EQ(calls[i].current, expected[i].current);
    EXPECT_EQ(calls[i].count, expected[i].count);
    EXPECT_EQ(calls[i].arg4, expected[i].arg4);
    EXPECT_EQ(calls[i].arg5, expected[i].arg5);
    EXPECT_EQ(calls[i].has_context, expected[i].has_context);
    EXPECT_EQ(calls[i].palette, expected[i].palette);
    EXPECT_EQ(calls[i].shown, expected[i].shown);
    EXPECT_EQ(calls[i].result, expected[i].result);
  }
  zwin::reset_automation();
  EXPECT_EQ(zwin::color_picker_init_count(), 0);
  EXPECT_TRUE(zwin::color_picker_calls().empty());
}

TEST_F(ColorDllTest, LoadingByNameCanBeMadeToFailOrToFindTheVariantWithoutDialog) {
  ASSERT_TRUE(zwin::redirect_module(L"color.dll", L""));
  SetLastError(0);
  EXPECT_EQ(AfxLoadLibrary(L"color.dll"), nullptr) << "even while it is loaded";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  ASSERT_TRUE(zwin::redirect_module(L"COLOR", zwin::windows_path(COLOR_DLL_WITHOUT_DIALOG_FILE)));
  HINSTANCE variant = AfxLoadLibrary(L"color.dll");
  ASSERT_NE(variant, nullptr);
  EXPECT_NE(variant, module);
  EXPECT_NE(GetProcAddress(variant, kInitColorDllExport), nullptr);
  EXPECT_EQ(GetProcAddress(variant, kDoColorDialogExport), nullptr);

  zwin::reset_platform_settings();
  HINSTANCE again = AfxLoadLibrary(L"color.dll");
  EXPECT_EQ(again, module) << "without the redirection the loaded color.dll answers";
  AfxFreeLibrary(again);
  AfxFreeLibrary(variant);
}


class ColorDllPictureTest : public ColorDllTest, public ::testing::WithParamInterface<zwin::Display> {};

TEST_P(ColorDllPictureTest, ShowsTheTwoHundredFiftySixSwatchesWithTheCurrentCellMarked) {
  const bool palette_display = GetParam() == zwin::Display::palette_256;
  zwin::set_display(GetParam());
  std::unique_ptr<CPalette> palette;
  CPalette* old = nullptr;
  if (palette_display) {
    palette = zerna_test::make_dialog_like_palette();
    ASSERT_NE(palette, nullptr);
    old = dc.SelectPalette(palette.get(), FALSE);
  }
  constexpr int kCurrent = 37;
  zwin::Picture picture;
  POINT grid_origin{};
  RECT grid_client{};
  std::wstring selected_text;
  zwin::script_dialog(IDD_COLOR_PICKER, {act::run([&](HWND d) {
                                           picture = zwin::render_window(d);
                                           const HWND grid = GetDlgItem(d, IDC_COLOR_GRID);
                                           GetClientRect(grid, &grid_client);
                                           RECT window;
                                           GetWindowRect(d, &window);
                                           ClientToScreen(grid, &grid_origin);
                                           grid_origin.x -= window.left;
                                           grid_origin.y -= window.top;
                                           selected_text = zwin::control_state(d, IDC_COLOR_SELECTED).text;
                                         }),
                                         act::escape()});
  EXPECT_EQ(pick(&dc, kCurrent, 256, 0, 0), -1);
  if (old) dc.SelectPalette(old, FALSE);
  ASSERT_GT(picture.width, 0);
  std::filesystem::create_directories(ZERNA_ARTEFACT_DIR);
  EXPECT_TRUE(zwin::write_png(picture, std::string(ZERNA_ARTEFACT_DIR) + "/color_picker_" +
                                           (palette_display ? "palette_256" : "true_color") + ".png"));
  EXPECT_EQ(selected_text, L"Color 37");

  auto shown = [&](COLORREF c) {
    return palette_display ? zerna_test::nearest_in(*palette, c) : c;
  };
  const colorpicker::GridLayout layout = grid_layout(grid_client.right, grid_client.bottom);
  ASSERT_GE(layout.pitch, 8) << "cells big enough to see";
  std::set<COLORREF> distinct;
  for (int i = 0; i < colorpicker::kCells; ++i) {
    RECT cell = layout.cell(i);
    cell = {cell.left + grid_origin.x, cell.top + grid_origin.y, cell.right + grid_origin.x,
            cell.bottom + grid_origin.y};
    const COLORREF centre = picture.at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    EXPECT_EQ(centre, shown(cell_color(i))) << "cell " << i;
    distinct.insert(centre);
    // The current cell is framed black, every other one sits on the button face.
    EXPECT_EQ(picture.at(cell.left, cell.top), i == kCurrent ? 0x000000u : GetSysColor(COLOR_BTNFACE)) << "cell " << i;
  }
  if (!palette_display) {
    EXPECT_EQ(distinct.size(), 256u) << "every swatch shows its own colour";
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, ColorDllPictureTest,
                         ::testing::Values(zwin::Display::true_color, zwin::Display::palette_256),
                         [](const auto& info) {
                           return info.param == zwin::Display::true_color ? std::string("TrueColor")
                                                                          : std::string("Palette256");
                         });

}  // namespace
