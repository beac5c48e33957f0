// The class library's dialogs: message maps called in the order the user's actions cause, data
// exchange both ways, a failing check keeping the dialog open, controls bound once, owner-drawn
// items reflected to the combo object, notifications locked out during the exchange.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win/automation.h"
#include "win/zres.h"

namespace {

namespace act = zwin::act;

enum : int {
  kDialog = 700,
  kOtherDialog = 701,
  kApply = 100,
  kCheck = 101,
  kCombo = 102,
  kEdit = 103,
  kSlider = 104,
  kColor = 105,
  kNumber = 106,
};

zres::DialogItem item(const wchar_t* cls, const wchar_t* text, int id, DWORD style, int x, int y, int cx, int cy) {
  zres::DialogItem i;
  i.window_class = cls;
  i.text = text;
  i.id = id;
  i.style = style | WS_CHILD | WS_VISIBLE;
  i.x = x;
  i.y = y;
  i.cx = cx;
  i.cy = cy;
  return i;
}

zres::DialogTemplate test_template() {
  zres::DialogTemplate t;
  t.id = kDialog;
  t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 240;
  t.cy = 120;
  t.caption = L"Class Library Test";
  t.font_face = L"MS Sans Serif";
  t.font_size = 8;
  t.items = {
      item(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 130, 100, 50, 14),
      item(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 184, 100, 50, 14),
      item(L"Button", L"Apply", kApply, BS_PUSHBUTTON | WS_TABSTOP, 76, 100, 50, 14),
      item(L"Button", L"Check", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 60, 10),
      item(L"ComboBox", L"", kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 80, 10, 80, 60),
      item(L"Edit", L"", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 170, 10, 40, 12),
      item(L"msctls_trackbar32", L"", kSlider, TBS_AUTOTICKS | WS_TABSTOP, 10, 30, 95, 23),
      item(L"ComboBox", L"", kColor, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_TABSTOP, 120, 34, 80,
           70),
      item(L"Edit", L"", kNumber, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 170, 60, 40, 12),
  };
  return t;
}

class CColorBox : public CComboBox {
 public:
  std::vector<DRAWITEMSTRUCT> drawn;
  int measured = 0;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawn.push_back(*dis);
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (!dc) return;
    CBrush blue(PALETTERGB(0, 0, 255));
    dc->FillRect(&dis->rcItem, &blue);
  }
  void MeasureItem(LPMEASUREITEMSTRUCT) override { ++measured; }
};

class CTestDialog : public CDialog {
 public:
  explicit CTestDialog(CWnd* parent = nullptr) : CDialog(kDialog, parent) {}

  std::vector<std::string> calls;
  int m_check = 1;
  CString m_comboText = L"Beta";
  CString m_editText = L"ab";
  int m_number = 42;
  CColorBox m_color;
  CSliderCtrl m_slider;
  int exchanges = 0;
  LRESULT custom_draw_answer = CDRF_DODEFAULT;
  bool paint_slider_in_exchange = false;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    ++exchanges;
    DDX_Check(dx, kCheck, m_check);
    DDX_Control(dx, kColor, m_color);
    DDX_CBString(dx, kCombo, m_comboText);
    DDX_Text(dx, kEdit, m_editText);
    DDV_MaxChars(dx, m_editText, 3);
    DDX_Text(dx, kNumber, m_number);
    DDX_Control(dx, kSlider, m_slider);
    if (paint_slider_in_exchange) {
      // As a validation message's loop would: the slider paints while the exchange runs.
      ::InvalidateRect(m_slider.m_hWnd, nullptr, TRUE);
      ::UpdateWindow(m_slider.m_hWnd);
    }
  }
  BOOL OnInitDialog() override {
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(kCombo));
    for (const wchar_t* s : {L"Alpha", L"Beta", L"Gamma"})
      combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    CDialog::OnInitDialog();
    m_color.AddString(L"White");
    m_color.AddString(L"Red");
    m_color.SetItemData(1, 0x0000FF);
    m_color.SetCurSel(1);
    m_slider.SetRange(-50, 50, TRUE);
    m_slider.SetPos(10);
    calls.push_back("init");
    return TRUE;
  }
  void OnOK() override {
    calls.push_back("ok");
    CDialog::OnOK();
  }
  void onApply() { calls.push_back("apply"); }
  void onCheck() { calls.push_back("check"); }
  void onComboSel() {
    calls.push_back("combo selchange " + std::to_string(static_cast<CComboBox*>(GetDlgItem(kCombo))->GetCurSel()));
  }
  void onComboCloseUp() { calls.push_back("combo closeup"); }
  void onEditUpdate() { calls.push_back("edit update"); }
  void onSliderDraw(NMHDR* nm, LRESULT* result) {
    const auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(nm);
    calls.push_back("slider customdraw " + std::to_string(cd->dwDrawStage));
    *result = cd->dwDrawStage == CDDS_PREPAINT ? custom_draw_answer : CDRF_DODEFAULT;
  }
  void onSliderReleased(NMHDR*, LRESULT* result) {
    calls.push_back("slider released " + std::to_string(m_slider.GetPos()));
    *result = 0;
  }
  void onNumberRange(UINT id) { calls.push_back("range " + std::to_string(id)); }
  BOOL OnHelpInfo(HELPINFO* info) {
    calls.push_back("help " + std::to_string(info->iCtrlId));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_BN_CLICKED(kApply, &CTestDialog::onApply)
  ON_BN_CLICKED(kCheck, &CTestDialog::onCheck)
  ON_CBN_SELCHANGE(kCombo, &CTestDialog::onComboSel)
  ON_CBN_CLOSEUP(kCombo, &CTestDialog::onComboCloseUp)
  ON_EN_UPDATE(kEdit, &CTestDialog::onEditUpdate)
  ON_CONTROL_RANGE(EN_CHANGE, kNumber, kNumber, &CTestDialog::onNumberRange)
  ON_NOTIFY(NM_CUSTOMDRAW, kSlider, &CTestDialog::onSliderDraw)
  ON_NOTIFY(NM_RELEASEDCAPTURE, kSlider, &CTestDialog::onSliderReleased)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

class ClassLibraryDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zwin::reset_automation();
    zwin::set_message_box_echo(false);
    zres::ResourceSet set;
    set.dialogs.push_back(test_template());
    module = zres::register_memory_module(set);
    AfxSetResourceHandle(module);
  }
  void TearDown() override {
    for (HWND h : zwin::top_level_windows()) DestroyWindow(h);
    AfxSetResourceHandle(nullptr);
    zres::unregister_memory_module(module);
    zwin::reset_automation();
  }
  // Handler calls made by `actions` (after the dialog opened), and the dialog's result.
  std::vector<std::string> run(CTestDialog& dlg, std::vector<zwin::UserAction> actions, INT_PTR* result = nullptr) {
    size_t mark = 0;
    std::vector<zwin::UserAction> script{act::run([&](HWND) { mark = dlg.calls.size(); })};
    for (auto& a : actions) script.push_back(std::move(a));
    zwin::script_dialog(kDialog, std::move(script));
    const INT_PTR r = dlg.DoModal();
    if (result) *result = r;
    return std::vector<std::string>(dlg.calls.begin() + static_cast<long>(std::min(mark, dlg.calls.size())),
                                    dlg.calls.end());
  }
  static std::vector<std::string> without_paints(std::vector<std::string> v) {
    std::erase_if(v, [](const std::string& s) { return s.rfind("slider customdraw", 0) == 0; });
    return v;
  }
  HINSTANCE module = nullptr;
};

TEST_F(ClassLibraryDialogTest, MessageMapsCallTheHandlersOfEachUserAction) {
  struct Case {
    const char* name;
    std::vector<zwin::UserAction> actions;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"button clicked", {act::click(kApply)}, {"apply"}},
      {"check box clicked", {act::click(kCheck)}, {"check"}},
      {"combo picked with the mouse", {act::pick(kCombo, 2)}, {"combo selchange 2", "combo closeup"}},
      {"combo changed with the arrow keys", {act::arrow_select(kCombo, 0)}, {"combo selchange 0"}},
      {"edit typed into", {act::type(kEdit, L"x")}, {"edit update"}},
      {"a control range entry", {act::type(kNumber, L"5")}, {"range 106"}},
      {"slider dragged and released", {act::drag(kSlider, 20)}, {"slider released 20"}},
      {"F1", {act::type(kEdit, L""), act::f1()}, {"help 103"}},
      {"OK through the base map", {act::enter()}, {"ok"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestDialog dlg;
    EXPECT_EQ(without_paints(run(dlg, c.actions)), c.expected);
  }
}

TEST_F(ClassLibraryDialogTest, DataGoesToTheControlsAtStartAndBackOnOk) {
  CTestDialog dlg;
  zwin::WindowState check, combo, edit, number;
  INT_PTR result = 0;
  run(dlg,
      {act::run([&](HWND h) {
         check = zwin::control_state(h, kCheck);
         combo = zwin::control_state(h, kCombo);
         edit = zwin::control_state(h, kEdit);
         number = zwin::control_state(h, kNumber);
       }),
       act::click(kCheck), act::pick(kCombo, L"Gamma"), act::type(kEdit, L"xyz"), act::type(kNumber, L"-17"),
       act::enter()},
      &result);
  EXPECT_EQ(check.check, BST_CHECKED);
  EXPECT_EQ(combo.text, L"Beta");
  EXPECT_EQ(edit.text, L"ab");
  EXPECT_EQ(edit.text_limit, 3) << "the maximum-character check sets the typing limit";
  EXPECT_EQ(number.text, L"42");
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.m_check, 0);
  EXPECT_EQ(std::wstring(dlg.m_comboText), L"Gamma");
  EXPECT_EQ(std::wstring(dlg.m_editText), L"xyz");
  EXPECT_EQ(dlg.m_number, -17);
  EXPECT_EQ(dlg.m_hWnd, nullptr) << "detached once the dialog is gone";
  EXPECT_EQ(dlg.m_color.m_hWnd, nullptr);
}

TEST_F(ClassLibraryDialogTest, AnEmptyComboTextLeavesTheSelection) {
  CTestDialog dlg;
  dlg.m_comboText = L"";
  int selection = 7;
  run(dlg, {act::run([&](HWND h) {
        SendDlgItemMessageW(h, kCombo, CB_SETCURSEL, 2, 0);
        CWnd::FromHandle(h)->UpdateData(FALSE);
        selection = static_cast<int>(SendDlgItemMessageW(h, kCombo, CB_GETCURSEL, 0, 0));
      })});
  EXPECT_EQ(selection, 2);
}

TEST_F(ClassLibraryDialogTest, AFailedCheckShowsItsMessageAndKeepsTheDialogOpen) {
  CTestDialog dlg;
  bool open_after_ok = false;
  HWND focus = nullptr, edit = nullptr;
  DWORD sel_start = 9, sel_end = 9;
  INT_PTR result = 0;
  run(dlg,
      {act::run([](HWND h) { SetDlgItemTextW(h, kEdit, L"12345"); }), act::enter(), act::run([&](HWND h) {
         open_after_ok = IsWindowVisible(h) != FALSE;
         focus = GetFocus();
         edit = GetDlgItem(h, kEdit);
         SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&sel_start), reinterpret_cast<LPARAM>(&sel_end));
       }),
       act::escape()},
      &result);
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(focus, edit) << "the failing control gets the focus";
  EXPECT_EQ(sel_start, 0u);
  EXPECT_EQ(sel_end, 5u) << "with its text selected";
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(zwin::message_box_log().size(), 1u);
  EXPECT_EQ(zwin::message_box_log()[0].text, L"Enter no more than 3 characters.");
  EXPECT_EQ(std::wstring(dlg.m_editText), L"12345") << "members before the failing check took their values";
}

TEST_F(ClassLibraryDialogTest, ANumberThatIsNoNumberFailsTheExchange) {
  CTestDialog dlg;
  BOOL ok = TRUE;
  run(dlg, {act::type(kNumber, L"4x"), act::run([&](HWND h) { ok = CWnd::FromHandle(h)->UpdateData(TRUE); })});
  EXPECT_FALSE(ok);
  ASSERT_EQ(zwin::message_box_log().size(), 1u);
  EXPECT_EQ(zwin::message_box_log()[0].text, L"Enter an integer.");
}

TEST_F(ClassLibraryDialogTest, ControlsAreBoundOnceAndRoutedThroughTheirObjects) {
  CTestDialog dlg;
  HWND combo = nullptr;
  LONG_PTR proc_first = 0, proc_later = 0;
  BOOL again = FALSE;
  run(dlg, {act::run([&](HWND h) {
        combo = GetDlgItem(h, kColor);
        proc_first = GetWindowLongPtrW(combo, GWLP_WNDPROC);
        again = CWnd::FromHandle(h)->UpdateData(TRUE);
        proc_later = GetWindowLongPtrW(combo, GWLP_WNDPROC);
        EXPECT_EQ(CWnd::FromHandlePermanent(combo), &dlg.m_color);
        EXPECT_EQ(CWnd::FromHandle(h), &dlg);
      })});
  EXPECT_TRUE(again);
  EXPECT_EQ(proc_first, reinterpret_cast<LONG_PTR>(AfxWndProc));
  EXPECT_EQ(proc_later, proc_first);
  EXPECT_GE(dlg.exchanges, 2);
  EXPECT_EQ(dlg.m_color.measured, 0) << "measured at creation, before the combo was bound";
}

TEST_F(ClassLibraryDialogTest, OwnerDrawnItemsReachTheComboObjectAndTheBitmap) {
  CTestDialog dlg;
  zwin::Picture picture;
  RECT combo_rect{}, dlg_rect{};
  run(dlg, {act::run([&](HWND h) {
        dlg.m_color.drawn.clear();
        picture = zwin::render_window(h);
        GetWindowRect(GetDlgItem(h, kColor), &combo_rect);
        GetWindowRect(h, &dlg_rect);
      })});
  ASSERT_EQ(dlg.m_color.drawn.size(), 1u);
  const DRAWITEMSTRUCT& d = dlg.m_color.drawn[0];
  EXPECT_EQ(d.itemID, 1u);
  EXPECT_EQ(d.itemData, 0x0000FFu);
  EXPECT_EQ(d.CtlID, static_cast<UINT>(kColor));
  const int x = combo_rect.left - dlg_rect.left + d.rcItem.left;
  const int y = combo_rect.top - dlg_rect.top + d.rcItem.top;
  EXPECT_EQ(picture.at(x, y), RGB(0, 0, 255));
  EXPECT_EQ(picture.at(x + (d.rcItem.right - d.rcItem.left) - 1, y + (d.rcItem.bottom - d.rcItem.top) - 1),
            RGB(0, 0, 255));
}

TEST_F(ClassLibraryDialogTest, TheExchangeDoesNotDispatchTheNotificationsItCauses) {
  CTestDialog dlg;
  const std::vector<std::string> got = run(dlg, {act::run([&](HWND h) {
                                                   dlg.m_editText = L"new";
                                                   CWnd::FromHandle(h)->UpdateData(FALSE);
                                                   dlg.calls.push_back("--");
                                                   SetDlgItemTextW(h, kEdit, L"set");
                                                 })});
  EXPECT_EQ(without_paints(got), (std::vector<std::string>{"--", "edit update"}));
}

TEST_F(ClassLibraryDialogTest, TheExchangeDoesNotDispatchTheCustomDrawOfAPaintItLetsHappen) {
  CTestDialog dlg;
  const std::vector<std::string> got = run(dlg, {act::run([&](HWND h) {
                                                   dlg.calls.push_back("exchange");
                                                   dlg.paint_slider_in_exchange = true;
                                                   CWnd::FromHandle(h)->UpdateData(TRUE);
                                                   dlg.paint_slider_in_exchange = false;
                                                   dlg.calls.push_back("outside");
                                                   const HWND slider = GetDlgItem(h, kSlider);
                                                   InvalidateRect(slider, nullptr, TRUE);
                                                   UpdateWindow(slider);
                                                   dlg.calls.push_back("end");
                                                 })});
  const auto at = [&](const char* s) { return std::find(got.begin(), got.end(), s) - got.begin(); };
  ASSERT_LT(at("end"), static_cast<long>(got.size()));
  EXPECT_EQ(at("outside") - at("exchange"), 1) << "no custom draw while the exchange ran";
  EXPECT_EQ(got[static_cast<size_t>(at("outside") + 1)], "slider customdraw " + std::to_string(CDDS_PREPAINT))
      << "the same paint outside the exchange is dispatched";
}

TEST_F(ClassLibraryDialogTest, ACustomDrawAnswerReachesTheSlider) {
  CTestDialog dlg;
  dlg.custom_draw_answer = CDRF_NOTIFYITEMDRAW;
  const std::vector<std::string> got = run(dlg, {act::drag(kSlider, 5)});
  // Each paint asks for the whole, then for the tics, the channel and the thumb (stage 0x10001).
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got[0], "slider customdraw 1");
  EXPECT_EQ(got[1], "slider customdraw 65537");
  EXPECT_EQ(got[2], "slider customdraw 65537");
  EXPECT_EQ(got[3], "slider customdraw 65537");
}

TEST_F(ClassLibraryDialogTest, WithoutAUserTheDialogIsCancelledAndAMissingTemplateFails) {
  CTestDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(without_paints(dlg.calls), std::vector<std::string>{"init"});
  CDialog missing(kOtherDialog);
  EXPECT_EQ(missing.DoModal(), -1);
  AfxSetResourceHandle(nullptr);
  CTestDialog elsewhere;
  EXPECT_EQ(elsewhere.DoModal(), -1) << "templates come from the current resource module";
}

TEST_F(ClassLibraryDialogTest, AHostWindowIsBorrowedNotOwned) {
  HWND host = CreateWindowExW(0, L"Static", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                              nullptr);
  HWND owner_seen = nullptr;
  bool host_enabled = true;
  {
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(host));
    EXPECT_FALSE(wnd.Attach(host)) << "attached already";
    CWnd other;
    EXPECT_FALSE(other.Attach(host)) << "another object holds the window";
    EXPECT_EQ(CWnd::FromHandle(host), &wnd);
    CTestDialog dlg(&wnd);
    zwin::script_dialog(kDialog, {act::run([&](HWND h) {
                          owner_seen = reinterpret_cast<HWND>(GetWindowLongPtrW(h, GWLP_HWNDPARENT));
                          host_enabled = IsWindowEnabled(host) != FALSE;
                        })});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(wnd.Detach(), host);
    CWnd forgetful;
    forgetful.Attach(host);
  }
  EXPECT_EQ(owner_seen, host);
  EXPECT_FALSE(host_enabled) << "the owner is disabled while the dialog runs";
  EXPECT_TRUE(IsWindow(host)) << "an object destroyed while attached leaves the window alone";
  EXPECT_TRUE(IsWindowEnabled(host));
  EXPECT_EQ(CWnd::FromHandlePermanent(host), nullptr);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
}

TEST_F(ClassLibraryDialogTest, MessageBoxesOfTheLibrary) {
  HWND host = CreateWindowExW(0, L"Static", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
  CWnd* w = CWnd::FromHandle(host);
  zwin::queue_message_box_answer(IDNO);
  EXPECT_EQ(w->MessageBox(L"Sure?", L"Custom Properties Error", MB_ICONHAND | MB_YESNO), IDNO);
  EXPECT_EQ(AfxMessageBox(L"plain"), IDOK);
  ASSERT_EQ(zwin::message_box_log().size(), 2u);
  EXPECT_EQ(zwin::message_box_log()[0].owner, host);
  EXPECT_EQ(zwin::message_box_log()[0].caption, L"Custom Properties Error");
  EXPECT_EQ(zwin::message_box_log()[1].owner, host) << "owned by the active window";
}

}  // namespace
