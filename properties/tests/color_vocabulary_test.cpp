// The colour vocabulary: the picker numbering, colour to picker index, colour names, and how the
// compare and swap combos are filled and selected. The program carries the plug-in's resource
// script, so the colour names come from the plug-in's own string table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "color_test_support.h"
#include "properties/color_combo.h"
#include "win/zres.h"

namespace {

// The spots step by nine inside each block of 64 entries (0, 9, 18 … 63, then 64, 73 …), so each
// of the 32 rows of eight is checked once, at a column that moves one place per row.
TEST(ColorIndexPalette, HoldsThePublishedValueInEveryRow) {
  // One value from each row of eight, at varying places in the row.
  const std::pair<int, int32_t> spots[] = {
      {0, 0xFFFFFF},   {9, 0xFDFDFD},   {18, 0x000026},  {27, 0x262F4C},  {36, 0x00264C},  {45, 0x3F6F7F},
      {54, 0x007F7F},  {63, 0x52A591},  {64, 0x007F5F},  {73, 0x52A57C},  {82, 0x00A529},  {91, 0x7FFF7F},
      {100, 0x3FFF00}, {109, 0x172613}, {118, 0x132600}, {127, 0x424C26}, {128, 0x1C2600}, {137, 0x4C4C26},
      {146, 0x4C3900}, {155, 0x7F5F3F}, {164, 0x7F1F00}, {173, 0xA55252}, {182, 0xA50029}, {191, 0xFF7FBF},
      {192, 0xA50052}, {201, 0xFF7FDF}, {210, 0xFF01FF}, {219, 0x261326}, {228, 0x1C0026}, {237, 0x39264C},
      {246, 0x13004C}, {255, 0xFCFCFC},
  };
  for (const auto& [index, value] : spots)
    EXPECT_EQ(colorIndexPalette[static_cast<size_t>(index)], value) << "entry " << index;
}

TEST(ColorIndexPalette, EveryValueOccursOnceAndTheStandardColoursHoldTheirPlaces) {
  // Putting the values into a set drops any duplicate, so a size of 256 shows that no two entries
  // hold the same value.
  EXPECT_EQ(std::set<int32_t>(colorIndexPalette.begin(), colorIndexPalette.end()).size(), 256u);
  // 1-6 are the standard colours themselves; 0 is black and 7 white in the dialog's convention.
  for (size_t i = 1; i <= 6; ++i) EXPECT_EQ(colorIndexPalette[i], standardColorValues[i]) << "entry " << i;
  EXPECT_EQ(colorIndexPalette[0], 0xFFFFFF);
  EXPECT_EQ(colorIndexPalette[7], 0x000000);
  // Masking off the low 24 bits must leave zero for every entry, so values such as -1 or
  // 0x01000000 can never be found in the palette; the lookup cases below rely on this when they
  // expect index 0 for them.
  for (int32_t v : colorIndexPalette) EXPECT_EQ(v & ~0xFFFFFF, 0) << std::hex << v;
}

// The standard colours answer with their standard index before any palette search, so 0x000000
// gives 0 even though entry 7 holds it. Later palette entries give their own index, e.g. 0xFCFCFC
// gives 255. A value in no entry also gives 0, the same answer as white.
TEST(ColorToPaletteIndex, AnswersStandardIndexesPaletteEntriesAndZeroForTheRest) {
  const struct {
    int32_t value;
    int index;
  } cases[] = {
      {0x000000, 0},   // white: the standard index, although entry 7 holds 0x000000
      {0x0000FF, 1},  {0x00FFFF, 2},  {0x00FF00, 3}, {0xFFFF00, 4}, {0xFF0000, 5}, {0xFF00FF, 6},
      {0xFFFFFF, 7},  // black: the standard index, although entry 0 holds 0xFFFFFF
      {0x0101FF, 10}, {0xFEFEFE, 8}, {0xFCFCFC, 255}, {0x545454, 250},
      {0x123456, 0},  // in no entry
      {-1, 0},        {0x01000000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(colorToPaletteIndex(c.value), c.index) << std::hex << c.value;
}

TEST(ColorToPaletteIndex, FindsEveryEntryFromEightOnAgain) {
  // Entries from 8 on must come back to their own index, which the distinct values make possible.
  // Entries 0 to 7 are left out because the standard rule answers first, e.g. entry 0 holds
  // 0xFFFFFF and gives 7.
  for (int i = 8; i < 256; ++i) EXPECT_EQ(colorToPaletteIndex(colorIndexPalette[static_cast<size_t>(i)]), i);
}

class ColorNamesTest : public PluginResourcesTest {};

// Matching is exact and case sensitive: a changed case, a trailing space or a prefix gives -1.
// "Other Colors" is not a colour name, and a null text gives -1 rather than failing.
TEST_F(ColorNamesTest, EntryIndexFromTextMatchesTheNamesExactly) {
  const struct {
    const wchar_t* text;
    int index;
  } cases[] = {
      {L"White", 0},  {L"Red", 1},   {L"Yellow", 2},        {L"Green", 3}, {L"Cyan", 4},     {L"Blue", 5},
      {L"Magenta", 6}, {L"Black", 7}, {L"white", -1},       {L"WHITE", -1}, {L"White ", -1}, {L"Whit", -1},
      {L"Other Colors", -1},          {L"", -1},            {nullptr, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colorEntryIndexFromText(c.text), c.index) << (c.text ? std::wstring(c.text) : L"(null)").c_str();
}

TEST_F(ColorNamesTest, WithoutTheStringTableNoTextNamesAColour) {
  // A module registered from an empty resource set has no string table, so loading any colour name
  // fails.
  HINSTANCE bare = zres::register_memory_module(zres::ResourceSet{});
  ASSERT_NE(bare, nullptr);
  AfxSetResourceHandle(bare);
  EXPECT_EQ(colorEntryIndexFromText(L"White"), -1);
  // A name that failed to load must not count as a match, not even for the empty text.
  EXPECT_EQ(colorEntryIndexFromText(L""), -1) << "a missing name must not match the empty text";
  // The program's module is restored as the resource handle before the bare module is
  // unregistered, so no later lookup reads from a module that is gone.
  AfxSetResourceHandle(GetModuleHandleW(nullptr));
  zres::unregister_memory_module(bare);
}

class FillColorComboTest : public PluginResourcesTest {
 protected:
  void SetUp() override {
    PluginResourcesTest::SetUp();
    // The real properties dialog is built from its template with a dialog procedure that handles
    // nothing, so the combo under test is the control the template defines.
    dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CUSTOM_PROPERTIES), nullptr,
                                [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    // Subclassing binds the CColorComboBox to the dialog's swap combo, so its AddString and
    // SetCurSel act on a real window.
    ASSERT_TRUE(combo.SubclassWindow(GetDlgItem(dialog, IDC_SWAP_COLOR1)));
  }
  void TearDown() override {
    // The combo is unsubclassed before the dialog is destroyed, so the CWnd is detached before its
    // window goes away.
    combo.UnsubclassWindow();
    DestroyWindow(dialog);
    PluginResourcesTest::TearDown();
  }
  zwin::WindowState state() const { return zwin::window_state(combo.m_hWnd); }

  HWND dialog = nullptr;
  CColorComboBox combo;
};

// These are the eight names in combo order, the same order that colorEntryIndexFromText numbers
// from 0 to 7.
const std::vector<std::wstring> kNames = {L"White", L"Red",  L"Yellow",  L"Green",
                                          L"Cyan",  L"Blue", L"Magenta", L"Black"};

std::vector<ULONG_PTR> standard_data() {
  // Each standard entry is expected to carry its colour value as item data, widened to ULONG_PTR.
  return std::vector<ULONG_PTR>(standardColorValues.begin(), standardColorValues.end());
}

// The compare combo gets the eight standard entries and selects one only for a standard value;
// otherwise the selection is -1 and the text is left as it was. The swap combo adds a ninth entry,
// "Other Colors", that carries the value; any non-standard value, -1 included, selects it and
// writes its name into the text.
TEST_F(FillColorComboTest, FillsTheStandardColoursAndSelectsTheValuesEntry) {
  const struct {
    const char* name;
    bool swap;
    int32_t value;
    int selection;
    const wchar_t* text;  // after the fill; the text starts as "unchanged"
  } cases[] = {
      {"compare, green", false, 0x00FF00, 3, L"Green"},
      {"compare, white", false, 0x000000, 0, L"White"},
      {"compare, black", false, 0xFFFFFF, 7, L"Black"},
      {"compare, palette colour", false, 0x0101FF, -1, L"unchanged"},
      {"compare, no palette colour", false, 0x123456, -1, L"unchanged"},
      {"swap, magenta", true, 0xFF00FF, 6, L"Magenta"},
      {"swap, black", true, 0xFFFFFF, 7, L"Black"},
      {"swap, palette colour", true, 0x0101FF, 8, L"Other Colors"},
      {"swap, none", true, -1, 8, L"Other Colors"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A combo filled before keeps nothing of its former entries or selection.
    combo.AddString(L"left over");
    combo.SetCurSel(0);
    CString text = L"unchanged";
    if (c.swap)
      fillSwapColorCombo(combo, c.value, text);
    else
      fillCompareColorCombo(combo, c.value, text);

    std::vector<std::wstring> names = kNames;
    std::vector<ULONG_PTR> data = standard_data();
    if (c.swap) {
      names.push_back(L"Other Colors");
      // Casting through uint32_t makes the expected data for -1 equal to 0xFFFFFFFF, not a
      // sign-extended pointer-sized value.
      data.push_back(static_cast<uint32_t>(c.value));
    }
    const zwin::WindowState s = state();
    EXPECT_EQ(s.items, names);
    EXPECT_EQ(s.item_data, data);
    EXPECT_EQ(s.selection, c.selection);
    EXPECT_EQ(std::wstring(text), c.text);
  }
}

// selectColorEntry moves the selection only for a standard value. 0x7F7FFF keeps entry 8, 0x123456
// keeps entry 1, and -1 keeps entry 0, each being the selection left by the step before.
TEST_F(FillColorComboTest, SelectColorEntryMovesOnlyToStandardEntries) {
  CString text;
  fillSwapColorCombo(combo, 0x0101FF, text);
  ASSERT_EQ(state().selection, 8);
  const struct {
    int32_t value;
    int selection;
  } steps[] = {{0x7F7FFF, 8}, {0x0000FF, 1}, {0x123456, 1}, {0xFFFFFF, 7}, {0x000000, 0}, {-1, 0}};
  for (const auto& s : steps) {
    selectColorEntry(combo, s.value);
    EXPECT_EQ(state().selection, s.selection) << std::hex << s.value;
  }
}

}  // namespace
