// The class library's file dialog and drawing classes.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <vector>

#include "win/automation.h"

namespace {

TEST(ClassLibraryFileDialog, SaveDialogPassesItsSettingsAndHandsBackThePath) {
  zwin::reset_automation();
  CFileDialog dlg(FALSE, L"px_", L"zernaQZ46X86X.px_", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  L"Advanced Definitions (zernaQZ46X86X.px_)|*.px_||", nullptr, 0, TRUE);
  dlg.m_ofn.lpstrInitialDir = L"c:\\";
  dlg.m_ofn.lpstrTitle = L"Select Folder";
  zwin::queue_file_dialog(zwin::FileDialogAnswer::choose(L"Z:\\tmp\\export\\mine"));
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::wstring(dlg.GetPathName()), L"Z:\\tmp\\export\\mine.px_");
  EXPECT_EQ(std::wstring(dlg.GetFileName()), L"mine.px_");
  EXPECT_EQ(std::wstring(dlg.GetFileExt()), L"px_");
  EXPECT_EQ(std::wstring(dlg.GetFileTitle()), L"mine");
  const zwin::FileDialogRecord& r = zwin::file_dialog_log().at(0);
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.title, L"Select Folder");
  EXPECT_EQ(r.initial_dir, L"c:\\");
  EXPECT_EQ(r.initial_file, L"zernaQZ46X86X.px_");
  EXPECT_EQ(r.default_ext, L"px_");
  ASSERT_EQ(r.filter.size(), 1u);
  EXPECT_EQ(r.filter[0].second, L"*.px_");
  EXPECT_TRUE(r.flags & OFN_OVERWRITEPROMPT);

  CFileDialog open(TRUE, L"px_", L"*.px_", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, L"A (x)|*.px_||");
  EXPECT_EQ(open.DoModal(), IDCANCEL) << "no answer: the user cancels";
  zwin::reset_automation();
}

LOGPALETTE* make_palette(std::vector<unsigned char>& storage) {
  storage.assign(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY), 0);
  auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 3;
  lp->palPalEntry[0] = {0, 0, 0, 0};
  lp->palPalEntry[1] = {12, 34, 56, PC_NOCOLLAPSE};
  lp->palPalEntry[2] = {255, 255, 255, 0};
  return lp;
}

TEST(ClassLibraryDrawing, APaletteSelectedIntoAMemoryContextColoursItsBrushes) {
  std::vector<unsigned char> storage;
  CPalette palette;
  ASSERT_TRUE(palette.CreatePalette(make_palette(storage)));
  EXPECT_EQ(palette.GetEntryCount(), 3);

  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CGdiObject bitmap;
  ASSERT_TRUE(bitmap.Attach(CreateCompatibleBitmap(dc.m_hDC, 8, 8)));
  CGdiObject* old_bitmap = dc.SelectObject(&bitmap);
  ASSERT_NE(old_bitmap, nullptr);
  CPalette* old_palette = dc.SelectPalette(&palette, FALSE);
  ASSERT_NE(old_palette, nullptr);
  dc.RealizePalette();
  CBrush brush(PALETTEINDEX(1));
  RECT r{0, 0, 4, 4};
  dc.FillRect(&r, &brush);
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(12, 34, 56));
  dc.FrameRect(&r, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetTextExtent(L"Il").cx, 6);
  dc.SelectPalette(old_palette, FALSE);
  dc.SelectObject(old_bitmap);
}

TEST(ClassLibraryDrawing, TemporaryObjectsNeverDeleteWhatTheyWrap) {
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  CBrush* t = CBrush::FromHandle(b);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(static_cast<HBRUSH>(*t), b);
  EXPECT_EQ(CBrush::FromHandle(b), t) << "one temporary object per handle";
  EXPECT_EQ(CGdiObject::FromHandle(nullptr), nullptr);
  EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);
  HDC screen = GetDC(nullptr);
  CDC* dc = CDC::FromHandle(screen);
  EXPECT_EQ(dc->m_hAttribDC, screen);
  // Many handles later (temporaries are swept), the wrapped objects still exist.
  for (int i = 0; i < 200; ++i) {
    HBRUSH other = CreateSolidBrush(RGB(i, 0, 0));
    CBrush::FromHandle(other);
    DeleteObject(other);
  }
  EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(screen), static_cast<DWORD>(OBJ_DC));
  ReleaseDC(nullptr, screen);
  DeleteObject(b);
  {
    CBrush owned(RGB(9, 9, 9));
    b = owned;
    EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
  }
  EXPECT_EQ(GetObjectType(b), 0u) << "an object that owns its brush deletes it";
}

}  // namespace
