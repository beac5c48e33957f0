// Windows and messages: creation and destruction order, stale handles, classes, focus and
// enabling, posting and painting, runaway recursion; and the standard controls' answers to the
// messages the plug-in sends them.
#include <string>

#include "user_test_support.h"

namespace {

using namespace zwin_test;

std::vector<std::string>* g_trace = nullptr;

LRESULT CALLBACK tracing_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_trace) {
    const std::string id = std::to_string(GetDlgCtrlID(hwnd));
    switch (msg) {
      case WM_NCCREATE: g_trace->push_back("NCCREATE " + id); break;
      case WM_CREATE: g_trace->push_back("CREATE " + id); break;
      case WM_DESTROY: g_trace->push_back("DESTROY " + id); break;
      case WM_NCDESTROY: g_trace->push_back("NCDESTROY " + id); break;
      case WM_SETFOCUS: g_trace->push_back("SETFOCUS " + id); break;
      case WM_KILLFOCUS: g_trace->push_back("KILLFOCUS " + id); break;
      case WM_ENABLE: g_trace->push_back(std::string("ENABLE ") + (wp ? "1 " : "0 ") + id); break;
      case WM_PAINT: g_trace->push_back("PAINT " + id); break;
      case WM_USER: g_trace->push_back("USER " + id + " " + std::to_string(wp)); break;
      default: break;
    }
  }
  if (msg == WM_USER + 1) return SendMessageW(hwnd, WM_USER + 1, wp + 1, lp) + 1;  // never ends by itself
  return DefWindowProcW(hwnd, msg, wp, lp);
}

class WindowTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    g_trace = &trace;
    WNDCLASSW wc{};
    wc.lpfnWndProc = tracing_proc;
    wc.lpszClassName = L"TraceWindow";
    wc.hInstance = instance();
    RegisterClassW(&wc);
  }
  void TearDown() override {
    WindowSystemTest::TearDown();
    UnregisterClassW(L"TraceWindow", instance());
    g_trace = nullptr;
  }
  static HINSTANCE instance() { return reinterpret_cast<HINSTANCE>(0x1234); }
  HWND make(HWND parent, int id, DWORD style = WS_VISIBLE) {
    return CreateWindowExW(0, L"TraceWindow", L"t", style | (parent ? WS_CHILD : WS_POPUP), 0, 0, 50, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), instance(), nullptr);
  }
  std::vector<std::string> trace;
};

TEST_F(WindowTest, CreationAndDestructionFollowWindowsOrder) {
  HWND top = make(nullptr, 0);
  HWND a = make(top, 1);
  HWND b = make(a, 2);
  trace.clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::erase_if(trace, [](const std::string& t) { return t.find("DESTROY") == std::string::npos; });
  EXPECT_EQ(trace, (std::vector<std::string>{"DESTROY 0", "DESTROY 1", "DESTROY 2", "NCDESTROY 2", "NCDESTROY 1",
                                             "NCDESTROY 0"}))
      << join(trace);
  for (HWND h : {top, a, b}) {
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(h));
  }
  HWND again = make(nullptr, 0);
  EXPECT_NE(again, top) << "handles are not reused";
}

TEST_F(WindowTest, CreationFailsWithoutAClassOrAParent) {
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(CreateWindowExW(0, L"Button", L"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  EXPECT_FALSE(EndDialog(reinterpret_cast<HWND>(0x999), 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(CreateWindowExW(0, L"button", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr) != nullptr,
            true)
      << "class names are found without regard to case";
  WNDCLASSW wc{};
  wc.lpfnWndProc = tracing_proc;
  wc.lpszClassName = L"TraceWindow";
  wc.hInstance = instance();
  EXPECT_EQ(RegisterClassW(&wc), 0) << "a module registers a class name once";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  EXPECT_FALSE(UnregisterClassW(L"Button", nullptr)) << "system classes stay";
}

TEST_F(WindowTest, FocusMovesWithKillAndSetAndAvoidsDisabledWindows) {
  HWND top = make(nullptr, 0);
  HWND a = make(top, 1);
  HWND b = make(top, 2);
  SetFocus(a);
  trace.clear();
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(trace, (std::vector<std::string>{"KILLFOCUS 1", "SETFOCUS 2"})) << join(trace);
  trace.clear();
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
  EXPECT_EQ(trace, (std::vector<std::string>{"KILLFOCUS 2", "ENABLE 0 2"})) << join(trace);
  EXPECT_EQ(SetFocus(b), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(EnableWindow(b, TRUE), TRUE) << "answers that it was disabled";
  EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x999)), nullptr);
}

TEST_F(WindowTest, PostedMessagesAndPaintsWaitForTheLoop) {
  HWND top = make(nullptr, 0);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  trace.clear();
  EXPECT_TRUE(PostMessageW(top, WM_USER, 7, 0));
  EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x999), WM_USER, 0, 0));
  InvalidateRect(top, nullptr, TRUE);
  EXPECT_TRUE(trace.empty());
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER)) << "posted messages come before paints";
  DispatchMessageW(&m);
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  DispatchMessageW(&m);
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0)) << "nothing left: the loop ends instead of waiting";
  EXPECT_EQ(trace, (std::vector<std::string>{"USER 0 7", "PAINT 0"})) << join(trace);
}

TEST_F(WindowTest, ARunawayChainOfSendsIsCutOff) {
  HWND top = make(nullptr, 0);
  const LRESULT r = SendMessageW(top, WM_USER + 1, 0, 0);
  EXPECT_GT(r, 100) << "the chain ran deep and then stopped";
  EXPECT_TRUE(IsWindow(top));
  EXPECT_EQ(SendMessageW(top, WM_GETTEXTLENGTH, 0, 0), 1) << "and sending works again";
}

TEST_F(WindowTest, TextsOfWindowsAndItemsFitTheirBuffers) {
  HWND top = make(nullptr, 0);
  HWND child = make(top, 5);
  EXPECT_TRUE(SetDlgItemTextW(top, 5, L"hello"));
  wchar_t buf[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(GetDlgItemTextW(top, 5, buf, 4), 3u);
  EXPECT_STREQ(buf, L"hel");
  EXPECT_EQ(GetWindowTextLengthW(child), 5);
  EXPECT_EQ(GetDlgItemTextW(top, 6, buf, 4), 0u);
  EXPECT_STREQ(buf, L"");
  EXPECT_EQ(GetWindowTextW(child, buf, 0), 0);
  BOOL ok = TRUE;
  SetDlgItemInt(top, 5, static_cast<UINT>(-42), TRUE);
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(top, 5, &ok, TRUE)), -42);
  EXPECT_TRUE(ok);
  SetDlgItemTextW(top, 5, L"12x");
  GetDlgItemInt(top, 5, &ok, TRUE);
  EXPECT_FALSE(ok);
}

// ---- Controls answering their messages ----------------------------------------------------------

class ControlTest : public WindowSystemTest {
 protected:
  HWND make(const wchar_t* cls, DWORD style, const wchar_t* text = L"") {
    if (!parent)
      parent = CreateWindowExW(0, L"Static", L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 20, parent,
                           reinterpret_cast<HMENU>(7), nullptr, nullptr);
  }
  HWND parent = nullptr;
};

struct MessageCase {
  const char* name;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  LRESULT answer;
};

void run_cases(HWND control, const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) EXPECT_EQ(SendMessageW(control, c.msg, c.wp, c.lp), c.answer) << c.name;
}

LPARAM text(const wchar_t* s) { return reinterpret_cast<LPARAM>(s); }

TEST_F(ControlTest, ComboBoxListAnswers) {
  HWND combo = make(L"ComboBox", CBS_DROPDOWNLIST | CBS_SORT);
  run_cases(combo, {
                       {"add Gamma", CB_ADDSTRING, 0, text(L"Gamma"), 0},
                       {"add alpha sorts first", CB_ADDSTRING, 0, text(L"alpha"), 0},
                       {"add Beta between", CB_ADDSTRING, 0, text(L"Beta"), 1},
                       {"insert keeps its place", CB_INSERTSTRING, 0, text(L"Zulu"), 0},
                       {"insert past the end", CB_INSERTSTRING, 9, text(L"x"), CB_ERR},
                       {"count", CB_GETCOUNT, 0, 0, 4},
                       {"nothing selected yet", CB_GETCURSEL, 0, 0, CB_ERR},
                       {"select Beta", CB_SETCURSEL, 2, 0, 2},
                       {"an index out of range clears the selection", CB_SETCURSEL, 4, 0, CB_ERR},
                       {"so nothing is selected", CB_GETCURSEL, 0, 0, CB_ERR},
                       {"find exact, any case", CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text(L"BETA"), 2},
                       {"find exact is whole", CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text(L"Bet"), CB_ERR},
                       {"find a prefix", CB_FINDSTRING, static_cast<WPARAM>(-1), text(L"gam"), 3},
                       {"select by prefix", CB_SELECTSTRING, static_cast<WPARAM>(-1), text(L"Ga"), 3},
                       {"an empty text selects nothing", CB_SELECTSTRING, static_cast<WPARAM>(-1), text(L""), CB_ERR},
                       {"and keeps the selection", CB_GETCURSEL, 0, 0, 3},
                       {"item data", CB_SETITEMDATA, 3, 0x12345678, CB_OKAY},
                       {"item data back", CB_GETITEMDATA, 3, 0, 0x12345678},
                       {"item data of no entry", CB_GETITEMDATA, 9, 0, CB_ERR},
                       {"text length", CB_GETLBTEXTLEN, 1, 0, 5},
                       {"text length of no entry", CB_GETLBTEXTLEN, static_cast<WPARAM>(-1), 0, CB_ERR},
                       {"delete before the selection", CB_DELETESTRING, 0, 0, 3},
                       {"the selection moves with its entry", CB_GETCURSEL, 0, 0, 2},
                       {"a drop-down list takes no text", WM_SETTEXT, 0, text(L"free"), CB_ERR},
                       {"reset", CB_RESETCONTENT, 0, 0, CB_OKAY},
                       {"empty", CB_GETCOUNT, 0, 0, 0},
                   });
}

TEST_F(ControlTest, TheTextOfADropDownListIsItsSelectedEntry) {
  HWND combo = make(L"ComboBox", CBS_DROPDOWNLIST);
  SendMessageW(combo, CB_ADDSTRING, 0, text(L"Plain Paper"));
  wchar_t buf[8];
  EXPECT_EQ(GetWindowTextLengthW(combo), 0);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(GetWindowTextLengthW(combo), 11);
  EXPECT_EQ(GetWindowTextW(combo, buf, 8), 7);
  EXPECT_STREQ(buf, L"Plain P");
}

TEST_F(ControlTest, EditLimitsTypingButNotSetText) {
  HWND edit = make(L"Edit", ES_AUTOHSCROLL);
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  SetWindowTextW(edit, L"12345");
  EXPECT_EQ(zwin::window_state(edit).text, L"12345") << "the limit is for typing only";
  DWORD start = 9, end = 9;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u) << "a new text puts the caret at the start";
  SendMessageW(edit, EM_SETSEL, 1, 3);
  SendMessageW(edit, EM_REPLACESEL, FALSE, text(L"abcdef"));
  EXPECT_EQ(zwin::window_state(edit).text, L"1a45") << "a replacement is cut to what the limit leaves room for";
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_CHAR, L'z', 0);
  EXPECT_EQ(zwin::window_state(edit).text, L"z");
  SendMessageW(edit, WM_CHAR, L'\b', 0);
  EXPECT_EQ(zwin::window_state(edit).text, L"");
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
  SendMessageW(edit, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << "0 lifts the limit";
}

TEST_F(ControlTest, ButtonChecksByStyle) {
  struct Case {
    const char* name;
    DWORD style;
    WPARAM set;
    LRESULT got;
    LRESULT after_click;
  };
  const Case cases[] = {
      {"automatic check box", BS_AUTOCHECKBOX, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED},
      {"automatic check box, set 2", BS_AUTOCHECKBOX, BST_INDETERMINATE, BST_CHECKED, BST_UNCHECKED},
      {"plain check box does not toggle", BS_CHECKBOX, BST_CHECKED, BST_CHECKED, BST_CHECKED},
      {"three-state", BS_AUTO3STATE, BST_CHECKED, BST_CHECKED, BST_INDETERMINATE},
      {"push button has no check", BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND b = make(L"Button", c.style, L"b");
    SendMessageW(b, BM_SETCHECK, c.set, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.got);
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.after_click);
    EXPECT_EQ(GetFocus(), b) << "a click gives the button the focus";
  }
}

TEST_F(ControlTest, AutomaticRadioButtonsOfAGroupUncheckEachOther) {
  HWND a = make(L"Button", BS_AUTORADIOBUTTON | WS_GROUP, L"a");
  HWND b = make(L"Button", BS_AUTORADIOBUTTON, L"b");
  HWND other = make(L"Button", BS_AUTORADIOBUTTON | WS_GROUP, L"other");
  SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(a, BM_CLICK, 0, 0);
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group is left alone";
}

TEST_F(ControlTest, TrackbarRangesPositionsAndSizes) {
  HWND t = make(L"msctls_trackbar32", TBS_AUTOTICKS);
  run_cases(t, {
                   {"signed 16-bit range", TBM_SETRANGE, TRUE, MAKELPARAM(-50, 50), 0},
                   {"min", TBM_GETRANGEMIN, 0, 0, -50},
                   {"max", TBM_GETRANGEMAX, 0, 0, 50},
                   {"position kept in range", TBM_SETPOS, TRUE, -70, 0},
                   {"at the low end", TBM_GETPOS, 0, 0, -50},
                   {"min alone", TBM_SETRANGEMIN, FALSE, -70, 0},
                   {"max alone", TBM_SETRANGEMAX, TRUE, 70, 0},
                   {"position", TBM_SETPOS, TRUE, 35, 0},
                   {"read back", TBM_GETPOS, 0, 0, 35},
                   {"page size answers the old one", TBM_SETPAGESIZE, 0, 1, 20},
                   {"page size", TBM_GETPAGESIZE, 0, 0, 1},
                   {"tic frequency", TBM_SETTICFREQ, 70, 0, 0},
                   {"ticks: both ends and the middle", TBM_GETNUMTICS, 0, 0, 3},
               });
}

TEST_F(ControlTest, ATrackbarAsksItsParentOnlyWhenItPaints) {
  int custom_draws = 0;
  struct Counter {
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == NM_CUSTOMDRAW)
        ++*reinterpret_cast<int*>(GetWindowLongPtrW(h, GWLP_USERDATA));
      return DefWindowProcW(h, m, w, l);
    }
  };
  WNDCLASSW wc{};
  wc.lpfnWndProc = Counter::proc;
  wc.lpszClassName = L"CountingParent";
  RegisterClassW(&wc);
  parent = CreateWindowExW(0, L"CountingParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
  SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&custom_draws));
  HWND t = make(L"msctls_trackbar32", 0);
  MSG m;
  auto drain = [&] {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  };
  drain();
  EXPECT_EQ(custom_draws, 1) << "the first paint";
  SendMessageW(t, TBM_SETPOS, FALSE, 5);
  drain();
  EXPECT_EQ(custom_draws, 1) << "no redraw asked";
  SendMessageW(t, TBM_SETPOS, TRUE, 6);
  SendMessageW(t, TBM_SETRANGEMAX, TRUE, 80);
  EXPECT_EQ(custom_draws, 1) << "painting waits for the loop";
  drain();
  EXPECT_EQ(custom_draws, 2) << "two changes, one paint";
  SendMessageW(t, TBM_SETPOS, TRUE, 6);
  SendMessageW(t, TBM_SETRANGEMAX, TRUE, 80);
  drain();
  EXPECT_EQ(custom_draws, 2) << "set to what they are, nothing repaints";
  DestroyWindow(parent);
  parent = nullptr;
  UnregisterClassW(L"CountingParent", nullptr);
}

}  // namespace
