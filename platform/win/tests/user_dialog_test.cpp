// Dialogs made from templates and driven by the automation: the messages each user action sends
// to the dialog procedure, in order; modal loops that end by themselves; nested dialogs; owner-drawn
// combos; a modeless status dialog with progress bars; message boxes.
#include <clocale>
#include <stdexcept>
#include <string>

#include "user_test_support.h"

namespace {

using namespace zwin_test;
using zwin::UserAction;
namespace act = zwin::act;

class DialogTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    make_module({dialog(kNestedDialog, L"Nested", 120, 60,
                        {item(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 40, 40, 14),
                         item(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 60, 40, 40, 14)})});
    // The test dialog's set-up: entries, item data, limits and ranges.
    recorder.handlers[WM_INITDIALOG] = [](HWND dlg, WPARAM, LPARAM) -> INT_PTR {
      for (const wchar_t* s : {L"Alpha", L"Beta", L"Gamma"})
        SendDlgItemMessageW(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      SendDlgItemMessageW(dlg, kCombo, CB_SETCURSEL, 0, 0);
      for (const wchar_t* s : {L"White", L"Red"})
        SendDlgItemMessageW(dlg, kColorCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      SendDlgItemMessageW(dlg, kColorCombo, CB_SETITEMDATA, 1, 0xABCD);
      SendDlgItemMessageW(dlg, kColorCombo, CB_SETCURSEL, 1, 0);
      SendDlgItemMessageW(dlg, kEdit, EM_LIMITTEXT, 3, 0);
      SendDlgItemMessageW(dlg, kSlider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
      return TRUE;
    };
  }

  // The test dialog's Apply button opens the nested dialog (its result into *result); OK and Cancel
  // end the test dialog.
  void open_nested_dialog_on_apply(INT_PTR* result) {
    recorder.handlers[WM_COMMAND] = [this, result](HWND dlg, WPARAM wp, LPARAM) -> INT_PTR {
      if (LOWORD(wp) == kApply) {
        *result = DialogBoxParamW(module, MAKEINTRESOURCEW(kNestedDialog), dlg, recording_proc, 0);
        return TRUE;
      }
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dlg, LOWORD(wp));
      return TRUE;
    };
  }

  // Runs the test dialog with `actions` and answers what the dialog procedure received during them.
  std::vector<std::string> run(std::vector<UserAction> actions, INT_PTR* result = nullptr) {
    size_t mark = 0;
    std::vector<std::string> got;
    std::vector<UserAction> script{act::run([&](HWND) { mark = recorder.log.size(); })};
    for (auto& a : actions) script.push_back(std::move(a));
    script.push_back(act::run([&](HWND) { got = recorder.since(mark); }));
    zwin::script_dialog(kTestDialog, std::move(script));
    const INT_PTR r = DialogBoxParamW(module, MAKEINTRESOURCEW(kTestDialog), nullptr, recording_proc, 0);
    if (result) *result = r;
    return got;
  }
};

struct ActionCase {
  const char* name;
  std::vector<UserAction> actions;
  bool paints;
  std::vector<std::string> expected;
};

TEST_F(DialogTest, EachUserActionSendsWhatWindowsSends) {
  const std::vector<ActionCase> cases = {
      {"click a push button", {act::click(kApply)}, false, {"WM_COMMAND 100 BN_CLICKED"}},
      {"click a check box", {act::click(kCheck)}, false, {"WM_COMMAND 101 BN_CLICKED"}},
      {"set a check box to its state sends nothing", {act::set_check(kCheck, false)}, false, {}},
      {"pick an entry with the mouse",
       {act::pick(kCombo, 2)},
       false,
       {"WM_COMMAND 102 CBN_SETFOCUS", "WM_COMMAND 102 CBN_DROPDOWN", "WM_COMMAND 102 CBN_SELCHANGE",
        "WM_COMMAND 102 CBN_SELENDOK", "WM_COMMAND 102 CBN_CLOSEUP"}},
      {"pick the selected entry again still reports a selection change",
       {act::pick(kCombo, L"Alpha")},
       false,
       {"WM_COMMAND 102 CBN_SETFOCUS", "WM_COMMAND 102 CBN_DROPDOWN", "WM_COMMAND 102 CBN_SELCHANGE",
        "WM_COMMAND 102 CBN_SELENDOK", "WM_COMMAND 102 CBN_CLOSEUP"}},
      {"arrow keys on the closed list send no close-up",
       {act::arrow_select(kCombo, 2)},
       false,
       {"WM_COMMAND 102 CBN_SETFOCUS", "WM_COMMAND 102 CBN_SELCHANGE", "WM_COMMAND 102 CBN_SELCHANGE"}},
      {"open the list and cancel it",
       {act::cancel_list(kCombo)},
       false,
       {"WM_COMMAND 102 CBN_SETFOCUS", "WM_COMMAND 102 CBN_DROPDOWN", "WM_COMMAND 102 CBN_SELENDCANCEL",
        "WM_COMMAND 102 CBN_CLOSEUP"}},
      {"type into an edit, key by key",
       {act::type(kEdit, L"12")},
       false,
       {"WM_COMMAND 103 EN_SETFOCUS", "WM_COMMAND 103 EN_UPDATE", "WM_COMMAND 103 EN_CHANGE",
        "WM_COMMAND 103 EN_UPDATE", "WM_COMMAND 103 EN_CHANGE"}},
      {"a key beyond the text limit is refused",
       {act::type(kEdit, L"1234")},
       false,
       {"WM_COMMAND 103 EN_SETFOCUS", "WM_COMMAND 103 EN_UPDATE", "WM_COMMAND 103 EN_CHANGE",
        "WM_COMMAND 103 EN_UPDATE", "WM_COMMAND 103 EN_CHANGE", "WM_COMMAND 103 EN_UPDATE",
        "WM_COMMAND 103 EN_CHANGE", "WM_COMMAND 103 EN_MAXTEXT"}},
      {"paste into an edit: one change for the whole text",
       {act::paste(kEdit, L"12")},
       false,
       {"WM_COMMAND 103 EN_SETFOCUS", "WM_COMMAND 103 EN_UPDATE", "WM_COMMAND 103 EN_CHANGE"}},
      {"a paste beyond the text limit is cut to it",
       {act::paste(kEdit, L"1234")},
       false,
       {"WM_COMMAND 103 EN_SETFOCUS", "WM_COMMAND 103 EN_MAXTEXT", "WM_COMMAND 103 EN_UPDATE",
        "WM_COMMAND 103 EN_CHANGE"}},
      {"Backspace on an empty edit changes nothing", {act::type(kEdit, L"\b")}, false, {"WM_COMMAND 103 EN_SETFOCUS"}},
      {"leaving an edit for a button",
       {act::type(kEdit, L"7"), act::click(kApply)},
       false,
       {"WM_COMMAND 103 EN_SETFOCUS", "WM_COMMAND 103 EN_UPDATE", "WM_COMMAND 103 EN_CHANGE",
        "WM_COMMAND 103 EN_KILLFOCUS", "WM_COMMAND 100 BN_CLICKED"}},
      {"drag a slider and release it (with the paints it causes)",
       {act::drag(kSlider, std::vector<int>{3, 7})},
       true,
       {"WM_NOTIFY 104 NM_CUSTOMDRAW stage 1", "WM_HSCROLL 104 TB_THUMBTRACK 3", "WM_NOTIFY 104 NM_CUSTOMDRAW stage 1",
        "WM_HSCROLL 104 TB_THUMBTRACK 7", "WM_NOTIFY 104 NM_CUSTOMDRAW stage 1", "WM_HSCROLL 104 TB_THUMBPOSITION 7",
        "WM_HSCROLL 104 TB_ENDTRACK 7", "WM_NOTIFY 104 NM_RELEASEDCAPTURE", "WM_NOTIFY 104 NM_CUSTOMDRAW stage 1"}},
      {"F1 in the dialog", {act::f1()}, false, {"WM_HELP 1"}},
      {"a click on a disabled button sends nothing", {act::click(kDisabled)}, false, {}},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.log.clear();
    recorder.paints = c.paints;
    const std::vector<std::string> got = run(c.actions);
    EXPECT_EQ(got, c.expected) << "expected:\n" << join(c.expected) << "got:\n" << join(got);
  }
}

TEST_F(DialogTest, ActionsChangeTheControlsAsTheUserSeesThem) {
  HWND dlg = nullptr;
  zwin::WindowState check, combo, edit, slider;
  run({act::run([&](HWND h) { dlg = h; }), act::click(kCheck), act::pick(kCombo, 1), act::type(kEdit, L"abcd"),
       act::drag(kSlider, 12), act::run([&](HWND h) {
         check = zwin::control_state(h, kCheck);
         combo = zwin::control_state(h, kCombo);
         edit = zwin::control_state(h, kEdit);
         slider = zwin::control_state(h, kSlider);
       })});
  EXPECT_EQ(check.check, BST_CHECKED);
  EXPECT_EQ(combo.selection, 1);
  EXPECT_EQ(combo.text, L"Beta");
  EXPECT_EQ(edit.text, L"abc") << "the fourth key is beyond the limit of 3";
  EXPECT_EQ(edit.text_limit, 3);
  EXPECT_EQ(slider.position, 10) << "a drag stops at the end of the range";
  EXPECT_FALSE(IsWindow(dlg)) << "the modal dialog is destroyed when it ends";
}

// A paste replaces the whole text (the action selects it first) with the clipboard's first line,
// cut to the limit of 3, and leaves the caret after what it put in.
TEST_F(DialogTest, APasteReplacesTheTextWithTheFirstLineWithinTheLimit) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"12", L"12"}, {L"1234", L"123"}, {L"7\r\n89", L"7"}};
  for (const auto& [pasted, expected] : cases) {
    zwin::WindowState edit;
    run({act::type(kEdit, L"abc"), act::paste(kEdit, pasted),
         act::run([&](HWND h) { edit = zwin::control_state(h, kEdit); })});
    EXPECT_EQ(edit.text, expected) << "pasted: " << testing::PrintToString(std::wstring(pasted));
    const int end = static_cast<int>(std::wstring(expected).size());
    EXPECT_EQ((std::pair{edit.sel_start, edit.sel_end}), (std::pair{end, end}));
  }
}

TEST_F(DialogTest, F1ReportsTheFocusedControl) {
  recorder.paints = false;
  run({act::type(kEdit, L"1"), act::f1()});
  ASSERT_EQ(recorder.helps.size(), 1u);
  EXPECT_EQ(recorder.helps[0].iCtrlId, kEdit);
  EXPECT_EQ(recorder.helps[0].iContextType, HELPINFO_WINDOW);
  EXPECT_NE(recorder.helps[0].hItemHandle, nullptr);
}

TEST_F(DialogTest, EnterAndEscapeEndTheDialog) {
  INT_PTR r = 0;
  run({act::enter()}, &r);
  EXPECT_EQ(r, IDOK);
  run({act::escape()}, &r);
  EXPECT_EQ(r, IDCANCEL);
}

TEST_F(DialogTest, AModalDialogWithoutAScriptEndsWithCancel) {
  const INT_PTR r = DialogBoxParamW(module, MAKEINTRESOURCEW(kTestDialog), nullptr, recording_proc, 0);
  EXPECT_EQ(r, IDCANCEL);
  ASSERT_EQ(zwin::dialog_log().size(), 1u);
  EXPECT_TRUE(zwin::dialog_log()[0].cancelled_by_system);
  EXPECT_FALSE(zwin::dialog_log()[0].scripted);
  EXPECT_EQ(recorder.log.back(), "WM_COMMAND 2 BN_CLICKED") << "the cancel is the Escape key's";
}

TEST_F(DialogTest, ADialogThatIgnoresCancelIsEndedAnyway) {
  recorder.handlers[WM_COMMAND] = [](HWND, WPARAM, LPARAM) -> INT_PTR { return TRUE; };
  zwin::script_dialog(kTestDialog, {act::click(kApply)});
  const INT_PTR r = DialogBoxParamW(module, MAKEINTRESOURCEW(kTestDialog), nullptr, recording_proc, 0);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_TRUE(zwin::top_level_windows().empty());
}

TEST_F(DialogTest, AMissingTemplateOrBadOwnerFails) {
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(999), nullptr, recording_proc, 0), -1);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(kTestDialog), reinterpret_cast<HWND>(0x7777), recording_proc, 0),
            -1);
  EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(999), nullptr, recording_proc, 0), nullptr);
}

TEST_F(DialogTest, ActionsTheUserCannotDoAreReportedAndSendNothing) {
  recorder.paints = false;
  const std::vector<std::string> got =
      run({act::click(999), act::type(kCombo, L"x"), act::pick(kCombo, 7), act::drag(kEdit, 3)});
  EXPECT_EQ(got, (std::vector<std::string>{"WM_COMMAND 102 CBN_SETFOCUS", "WM_COMMAND 102 CBN_DROPDOWN",
                                           "WM_COMMAND 102 CBN_SELENDCANCEL", "WM_COMMAND 102 CBN_CLOSEUP"}))
      << join(got);
  const auto& errors = zwin::automation_errors();
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find(L"no control 999"), std::wstring::npos) << narrow(errors[0]);
  EXPECT_NE(errors[1].find(L"not a Edit"), std::wstring::npos) << narrow(errors[1]);
  EXPECT_NE(errors[2].find(L"no such entry"), std::wstring::npos) << narrow(errors[2]);
  EXPECT_NE(errors[3].find(L"not a msctls_trackbar32"), std::wstring::npos) << narrow(errors[3]);
}

// With stop-on-error a failed action drops every script left: the nested dialog and its owner are
// cancelled as when their scripts are used up, and no later action of either is done. Observers
// hear of every action before it is done and after it, a failed one with its error recorded by then
// and one that opened a nested dialog once that dialog has ended.
TEST_F(DialogTest, AFailedActionEndsTheSessionWhenAskedTo) {
  struct Action_Log : zwin::Observer {
    void action_started(HWND, int template_id, const UserAction& action) override {
      started.push_back(std::to_string(template_id) + " " + narrow(action.describe()));
    }
    void action_done(HWND, int template_id, const UserAction& action) override {
      done.push_back(std::to_string(template_id) + " " + narrow(action.describe()) + " " +
                     std::to_string(zwin::automation_errors().size()));
    }
    std::vector<std::string> started;
    std::vector<std::string> done;
  } actions;
  zwin::add_observer(&actions);
  INT_PTR inner_result = -5;
  open_nested_dialog_on_apply(&inner_result);
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop on error" : "go on after an error");
    zwin::reset_automation();
    zwin::set_stop_on_action_error(stop);
    actions.started.clear();
    actions.done.clear();
    zwin::script_dialog(kNestedDialog, {act::click(999), act::enter()});
    zwin::script_dialog(kNestedDialog, {act::enter()});  // a later nested dialog's script: dropped too
    zwin::script_dialog(kTestDialog, {act::click(kApply), act::enter()});
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(kTestDialog), nullptr, recording_proc, 0),
              stop ? IDCANCEL : IDOK);
    EXPECT_EQ(inner_result, stop ? IDCANCEL : IDOK);
    EXPECT_EQ(zwin::automation_errors().size(), 1u);
    const std::vector<std::string> expected =
        stop ? std::vector<std::string>{std::to_string(kTestDialog) + " click " + std::to_string(kApply),
                                        std::to_string(kNestedDialog) + " click 999"}
             : std::vector<std::string>{std::to_string(kTestDialog) + " click " + std::to_string(kApply),
                                        std::to_string(kNestedDialog) + " click 999",
                                        std::to_string(kNestedDialog) + " Enter",
                                        std::to_string(kTestDialog) + " Enter"};
    EXPECT_EQ(actions.started, expected) << join(actions.started);
    const std::string nested_click = std::to_string(kNestedDialog) + " click 999 1";
    const std::string apply = std::to_string(kTestDialog) + " click " + std::to_string(kApply) + " 1";
    const std::vector<std::string> done =
        stop ? std::vector<std::string>{nested_click, apply}
             : std::vector<std::string>{nested_click, std::to_string(kNestedDialog) + " Enter 1", apply,
                                        std::to_string(kTestDialog) + " Enter 1"};
    EXPECT_EQ(actions.done, done) << join(actions.done);
    ASSERT_GE(zwin::dialog_log().size(), 2u);
    for (const zwin::DialogRecord& r : zwin::dialog_log()) EXPECT_EQ(r.cancelled_by_system, stop);
  }
  zwin::reset_automation();
  zwin::remove_observer(&actions);
}

TEST_F(DialogTest, ANestedDialogDisablesItsOwnerAndGivesTheFocusBack) {
  HWND outer = nullptr;
  bool owner_enabled_inside = true;
  HWND active_inside = nullptr;
  INT_PTR inner_result = 0;
  open_nested_dialog_on_apply(&inner_result);
  zwin::script_dialog(kNestedDialog, {act::run([&](HWND inner) {
                                        owner_enabled_inside = IsWindowEnabled(outer) != FALSE;
                                        active_inside = GetActiveWindow();
                                        EXPECT_EQ(active_inside, inner);
                                      }),
                                      act::enter()});
  int focus_after = 0;
  run({act::run([&](HWND h) { outer = h; }), act::click(kApply),
       act::run([&](HWND h) {
         focus_after = GetDlgCtrlID(GetFocus());
         EXPECT_TRUE(IsWindowEnabled(h));
         EXPECT_EQ(GetActiveWindow(), h);
       })});
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_EQ(inner_result, IDOK);
  EXPECT_EQ(focus_after, kApply) << "the control clicked last has the focus again";
}

TEST_F(DialogTest, AnExceptionFromAHandlerLeavesNoDialogBehind) {
  HWND host = CreateWindowExW(0, L"Static", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(host, nullptr);
  recorder.handlers[WM_COMMAND] = [](HWND, WPARAM wp, LPARAM) -> INT_PTR {
    if (LOWORD(wp) == kApply) throw std::runtime_error("handler failed");
    return FALSE;
  };
  zwin::script_dialog(kTestDialog, {act::click(kApply)});
  EXPECT_THROW(DialogBoxParamW(module, MAKEINTRESOURCEW(kTestDialog), host, recording_proc, 0), std::runtime_error);
  EXPECT_EQ(zwin::top_level_windows(), std::vector<HWND>{host});
  EXPECT_TRUE(IsWindowEnabled(host));
  // The window system still works afterwards.
  zwin::script_dialog(kTestDialog, {act::enter()});
  recorder.handlers.erase(WM_COMMAND);
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(kTestDialog), host, recording_proc, 0), IDOK);
}

TEST_F(DialogTest, OwnerDrawnComboIsMeasuredBeforeInitAndDrawnByItsOwner) {
  // The owner's drawing: the item's rectangle in green, a red square in its corner.
  recorder.handlers[WM_DRAWITEM] = [](HWND, WPARAM, LPARAM lp) -> INT_PTR {
    const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(di->hDC, &di->rcItem, green);
    DeleteObject(green);
    RECT sq{di->rcItem.left + 2, di->rcItem.top + 2, di->rcItem.left + 6, di->rcItem.top + 6};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(di->hDC, &sq, red);
    DeleteObject(red);
    return TRUE;
  };
  zwin::Picture picture;
  RECT combo_on_screen{}, dialog_on_screen{};
  std::vector<DRAWITEMSTRUCT> draws;
  run({act::run([&](HWND h) {
    recorder.draw_items.clear();
    picture = zwin::render_window(h);
    draws = recorder.draw_items;
    GetWindowRect(GetDlgItem(h, kColorCombo), &combo_on_screen);
    GetWindowRect(h, &dialog_on_screen);
  })});
  ASSERT_GE(recorder.log.size(), 3u);
  EXPECT_EQ(recorder.log[0], "WM_MEASUREITEM 107 item -1");
  EXPECT_EQ(recorder.log[1], "WM_MEASUREITEM 107 item 0");
  EXPECT_EQ(recorder.log[2], "WM_INITDIALOG");

  ASSERT_EQ(draws.size(), 1u);
  const DRAWITEMSTRUCT& d = draws[0];
  EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(d.CtlID, static_cast<UINT>(kColorCombo));
  EXPECT_EQ(d.itemID, 1u);
  EXPECT_EQ(d.itemData, 0xABCDu);
  EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(d.itemState, static_cast<UINT>(ODS_COMBOBOXEDIT)) << "neither focused nor disabled";
  const int w = combo_on_screen.right - combo_on_screen.left, h = combo_on_screen.bottom - combo_on_screen.top;
  EXPECT_EQ(d.rcItem.left, 3);
  EXPECT_EQ(d.rcItem.top, 3);
  EXPECT_EQ(d.rcItem.right, w - 2 - 16 - 1);
  EXPECT_EQ(d.rcItem.bottom, h - 3);
  EXPECT_EQ(h, 15 + 6) << "a drop-down list is as high as its field";

  // What the owner drew is in the picture where the item is.
  const int ox = combo_on_screen.left - dialog_on_screen.left, oy = combo_on_screen.top - dialog_on_screen.top;
  for (int y = d.rcItem.top; y < d.rcItem.bottom; ++y) {
    for (int x = d.rcItem.left; x < d.rcItem.right; ++x) {
      const bool in_square =
          x >= d.rcItem.left + 2 && x < d.rcItem.left + 6 && y >= d.rcItem.top + 2 && y < d.rcItem.top + 6;
      ASSERT_EQ(picture.at(ox + x, oy + y), in_square ? RGB(255, 0, 0) : RGB(0, 128, 0)) << "at " << x << "," << y;
    }
  }
}

TEST_F(DialogTest, OwnerDrawnStateFollowsFocusAndEnabling) {
  std::vector<UINT> states;
  recorder.handlers[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM lp) -> INT_PTR {
    states.push_back(reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->itemState);
    return TRUE;
  };
  run({act::run([&](HWND h) {
    states.clear();
    SetFocus(GetDlgItem(h, kColorCombo));
    zwin::render_window(h);
    EnableWindow(GetDlgItem(h, kColorCombo), FALSE);
    zwin::render_window(h);
  })});
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states[0], static_cast<UINT>(ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS));
  EXPECT_EQ(states[1], static_cast<UINT>(ODS_COMBOBOXEDIT | ODS_DISABLED));
}

// ---- A modeless status window with two progress bars --------------------------------------------

class StatusWindowTest : public WindowSystemTest, public zwin::Observer {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    make_module({dialog(kStatusDialog, L"Print Spool Status", 287, 91,
                        {item(L"Static", L"Number of Copies", 1041, SS_LEFT, 10, 6, 60, 8),
                         item(L"Static", L"Current Page", 1042, SS_LEFT, 10, 36, 43, 8)},
                        WS_VISIBLE)});
    zwin::add_observer(this);
  }
  void TearDown() override {
    zwin::remove_observer(this);
    WindowSystemTest::TearDown();
  }
  void progress_changed(const zwin::ProgressState& s) override { events.push_back(s); }

  std::vector<zwin::ProgressState> events;
};

HWND g_copies_bar = nullptr, g_page_bar = nullptr;

INT_PTR CALLBACK status_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dlg, GWLP_HINSTANCE));
  g_copies_bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 15, 25, 300, 20, dlg,
                                 nullptr, instance, nullptr);
  SendMessageW(g_copies_bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  SendMessageW(g_copies_bar, PBM_SETSTEP, 1, 0);
  g_page_bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 15, 75, 300, 20, dlg,
                               nullptr, instance, nullptr);
  // The range's upper end has 16 bits: 70000 keeps its low 16 bits (4464).
  SendMessageW(g_page_bar, PBM_SETRANGE, 0, MAKELPARAM(0, 70000 & 0xFFFF));
  SendMessageW(g_page_bar, PBM_SETSTEP, 1, 0);
  return TRUE;
}

TEST_F(StatusWindowTest, ProgressBarsAreObservableAndTheWindowOnlyHidesOnEndDialog) {
  HWND host = CreateWindowExW(0, L"Static", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_EQ(GetActiveWindow(), host);
  HWND status = CreateDialogParamW(module, MAKEINTRESOURCEW(kStatusDialog), GetActiveWindow(), status_proc, 0);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(IsWindowVisible(status));
  EXPECT_EQ(GetActiveWindow(), status) << "a modeless dialog shown at once becomes active";
  SetWindowTextW(status, L"Print Spool Status (3 Copies)");
  SetDlgItemTextW(status, 1041, L"Current Page");
  SetDlgItemTextW(status, 1042, L"");
  SendMessageW(g_copies_bar, PBM_STEPIT, 0, 0);
  for (int i = 0; i < 5; ++i) SendMessageW(g_page_bar, PBM_STEPIT, 0, 0);

  const zwin::WindowState page = zwin::window_state(g_page_bar);
  EXPECT_EQ(page.range_min, 0);
  EXPECT_EQ(page.range_max, 4464);
  EXPECT_EQ(page.position, 5);
  EXPECT_EQ(page.step, 1);
  EXPECT_EQ((RECT{page.rect.left, page.rect.top, page.rect.right, page.rect.bottom}.left), 15);
  EXPECT_EQ(page.rect.top, 75);
  EXPECT_EQ(page.rect.right - page.rect.left, 300);
  EXPECT_EQ(zwin::window_state(g_copies_bar).position, 1);
  EXPECT_EQ(zwin::window_state(status).text, L"Print Spool Status (3 Copies)");
  EXPECT_EQ(zwin::control_state(status, 1041).text, L"Current Page");
  EXPECT_EQ(zwin::control_state(status, 1042).text, L"");

  // The observer saw both bars made and every change, the last one being the page bar at 5.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().bar, g_page_bar);
  EXPECT_EQ(events.back().position, 5);
  EXPECT_EQ(events.back().range_max, 4464);
  EXPECT_TRUE(events.back().visible);
  int copies_events = 0;
  for (const auto& e : events) copies_events += e.bar == g_copies_bar;
  EXPECT_EQ(copies_events, 4) << "made, range, step, one step";

  EXPECT_TRUE(EndDialog(status, IDOK));
  EXPECT_TRUE(IsWindow(status)) << "EndDialog hides a modeless dialog; it does not destroy it";
  EXPECT_FALSE(IsWindowVisible(status));
  EXPECT_EQ(GetActiveWindow(), host);
  DestroyWindow(status);
  EXPECT_TRUE(events.back().destroyed);
}

TEST_F(StatusWindowTest, StepItStartsOverPastTheEndAndPositionsStayInRange) {
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const char* name;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT answer;
    int pos_after;
  };
  const Case cases[] = {
      {"range 0..10 answers the old range", PBM_SETRANGE, 0, MAKELPARAM(0, 10), MAKELONG(0, 100), 0},
      {"step of 4", PBM_SETSTEP, 4, 0, 10, 0},
      {"step to 4", PBM_STEPIT, 0, 0, 0, 4},
      {"step to 8", PBM_STEPIT, 0, 0, 4, 8},
      {"past 10 starts over", PBM_STEPIT, 0, 0, 8, 2},
      {"a position above the range is kept in it", PBM_SETPOS, 25, 0, 2, 10},
      {"a 16-bit upper bound is unsigned", PBM_SETRANGE, 0, MAKELPARAM(0, 65535), MAKELONG(0, 10), 10},
      {"GETPOS", PBM_GETPOS, 0, 0, 10, 10},
      {"GETRANGE of the high end", PBM_GETRANGE, FALSE, 0, 65535, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SendMessageW(bar, c.msg, c.wp, c.lp), c.answer);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.pos_after);
  }
  PBRANGE r{};
  SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.iLow, 0);
  EXPECT_EQ(r.iHigh, 65535);
}

TEST_F(StatusWindowTest, StepItTakesWholeTurnsOfTheRangeAtOnce) {
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 10));
  SendMessageW(bar, PBM_SETPOS, 10, 0);
  struct Case {
    const char* name;
    int step, pos_after;
  };
  const Case cases[] = {{"a step far larger than the range", 0x7FFFFFFF, 7},
                        {"a step backwards past the lower end", -9, 8},
                        {"a whole number of turns from the upper end", 20, 8},
                        {"a step to the upper end exactly", 2, 10}};
  for (const Case& c : cases) {
    SendMessageW(bar, PBM_SETSTEP, static_cast<WPARAM>(c.step), 0);
    SendMessageW(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.pos_after) << c.name;
  }
}

// ---- Message boxes ------------------------------------------------------------------------------

class MessageBoxTest : public WindowSystemTest, public zwin::Observer {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    zwin::add_observer(this);
  }
  void TearDown() override {
    zwin::remove_observer(this);
    WindowSystemTest::TearDown();
  }
  void message_box_shown(const zwin::MessageBoxRecord& r) override { seen.push_back(r.text); }
  std::vector<std::wstring> seen;
};

TEST_F(MessageBoxTest, WithoutAnAnswerTheDefaultButtonAnswersAndTheBoxIsRecorded) {
  struct Case {
    UINT type;
    int answer;
  };
  const Case cases[] = {{MB_OK | MB_ICONHAND, IDOK},
                        {MB_YESNO, IDYES},
                        {MB_YESNO | MB_DEFBUTTON2, IDNO},
                        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}};
  for (const Case& c : cases) EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", c.type), c.answer) << c.type;
  ASSERT_EQ(zwin::message_box_log().size(), 5u);
  EXPECT_EQ(zwin::message_box_log()[0].caption, L"caption");
  EXPECT_EQ(zwin::message_box_log()[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND));
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(MessageBoxTest, QueuedAnswersComeFirstAndResetForgetsThem) {
  zwin::queue_message_box_answer(IDNO);
  zwin::queue_message_box_answer(IDRETRY);
  EXPECT_EQ(MessageBoxW(nullptr, L"a", nullptr, MB_YESNO), IDNO);
  zwin::reset_automation();
  EXPECT_TRUE(zwin::message_box_log().empty());
  EXPECT_EQ(MessageBoxW(nullptr, L"b", nullptr, MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(zwin::message_box_log()[0].caption, L"Error");
}

TEST_F(MessageBoxTest, AQueuedAnswerTheBoxHasNoButtonForIsItsDefaultButton) {
  struct Case {
    const char* name;
    UINT type;
    int queued, answer;
  };
  const Case cases[] = {{"OK box asked to cancel", MB_OK | MB_ICONHAND, IDCANCEL, IDOK},
                        {"yes/no box asked to cancel", MB_YESNO | MB_DEFBUTTON2, IDCANCEL, IDNO},
                        {"retry/cancel box asked to ignore", MB_RETRYCANCEL, IDIGNORE, IDRETRY},
                        {"a button the box has", MB_ABORTRETRYIGNORE, IDIGNORE, IDIGNORE}};
  for (const Case& c : cases) {
    zwin::queue_message_box_answer(c.queued);
    EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", c.type), c.answer) << c.name;
    EXPECT_EQ(zwin::message_box_log().back().answer, c.answer) << c.name;
  }
}

// An unanswered box is echoed on standard error in UTF-8 whatever the C locale is: under the "C"
// locale a wide conversion would drop the whole text for one character outside ASCII.
TEST_F(MessageBoxTest, AnUnansweredBoxIsEchoedInUtf8UnderAnyLocale) {
  struct Case {
    const char* name;
    const wchar_t* caption;
    const wchar_t* text;
    const char* line;
  };
  const Case cases[] = {
      {"German", L"Fehler", L"Größe übernehmen?", "[message box] Fehler: Größe übernehmen?\n"},
      {"French caption", L"Propriétés personnalisées", L"OK", "[message box] Propriétés personnalisées: OK\n"},
      {"Korean", L"사용자 정의 속성 오류", L"정의 파일", "[message box] 사용자 정의 속성 오류: 정의 파일\n"},
      {"Chinese, a line break kept", L"自訂內容錯誤", L"無法讀取。\n將使用預設值",
       "[message box] 自訂內容錯誤: 無法讀取。\n將使用預設值\n"},
      {"beyond the basic plane", L"x", L"\U0001F5A8", "[message box] x: \xF0\x9F\x96\xA8\n"},
      {"no scalar value", L"x",
       L"a\xD800"
       L"b",
       "[message box] x: a\xEF\xBF\xBD"
       "b\n"},
      {"no caption", nullptr, L"é", "[message box] Error: é\n"},
  };
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  zwin::set_message_box_echo(true);
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    MessageBoxW(nullptr, c.text, c.caption, MB_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.name;
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(WindowSystemTest, AnswersNeverAskedForAreCounted) {
  zwin::queue_message_box_answer(IDYES);
  zwin::queue_message_box_answer(IDNO);
  zwin::queue_file_dialog(zwin::FileDialogAnswer::cancelled());
  zwin::queue_color_choice(3);
  zwin::UnusedAnswers unused = zwin::unused_answers();
  EXPECT_EQ(unused.message_boxes, 2u);
  EXPECT_EQ(unused.file_dialogs, 1u);
  EXPECT_EQ(unused.colours, 1u);
  MessageBoxW(nullptr, L"?", L"c", MB_YESNO);
  zwin::take_color_choice();
  unused = zwin::unused_answers();
  EXPECT_EQ(unused.message_boxes, 1u);
  EXPECT_EQ(unused.file_dialogs, 1u);
  EXPECT_EQ(unused.colours, 0u);
  zwin::reset_automation();
  unused = zwin::unused_answers();
  EXPECT_EQ(unused.message_boxes + unused.file_dialogs + unused.colours, 0u);
}

TEST_F(WindowSystemTest, ColourChoicesAreTakenInOrder) {
  zwin::queue_color_choice(5);
  zwin::queue_color_choice(200);
  EXPECT_EQ(zwin::take_color_choice(), 5);
  EXPECT_EQ(zwin::take_color_choice(), 200);
  EXPECT_EQ(zwin::take_color_choice(), std::nullopt);
}

}  // namespace
