// The user interface of the platform stand-in: windows behind HWND handles, window classes and
// procedures, messages, dialogs made from templates, the standard controls (buttons, statics,
// edits, combo boxes; trackbars and progress bars in commctrl.h), system colours and metrics.
// There is no screen and no mouse: the automation interface (win/automation.h) plays the user.
// Everything runs on the one thread that uses it; there is no locking.
#pragma once

#include "gdi.h"
#include "styles.h"
#include "types.h"

// Last-error codes of the user functions (GetLastError, win/kernel.h).
#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_TLW_WITH_WSCHILD
#define ERROR_TLW_WITH_WSCHILD 1406L
#endif
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
#ifndef ERROR_WINDOW_NOT_DIALOG
#define ERROR_WINDOW_NOT_DIALOG 1420L
#endif

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define MAKEINTATOM(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define WC_DIALOG MAKEINTATOM(0x8002)
#define CW_USEDEFAULT (static_cast<int>(0x80000000))
#define HWND_DESKTOP (static_cast<HWND>(nullptr))
#define HWND_TOP (static_cast<HWND>(nullptr))

// ---- Messages -----------------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_CANCELMODE 0x001F
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_COMPAREITEM 0x0039
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_NOTIFYFORMAT 0x0055
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_CAPTURECHANGED 0x0215
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_USER 0x0400
#define WM_APP 0x8000

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define SC_CLOSE 0xF060
#define NFR_UNICODE 2
#define PRF_CHECKVISIBLE 0x00000001
#define PRF_NONCLIENT 0x00000002
#define PRF_CLIENT 0x00000004
#define PRF_ERASEBKGND 0x00000008
#define PRF_CHILDREN 0x00000010

// ---- Dialogs ------------------------------------------------------------------------------------
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 48

// ---- Buttons ------------------------------------------------------------------------------------
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---- Edit controls ------------------------------------------------------------------------------
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

// ---- Combo boxes --------------------------------------------------------------------------------
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- Statics and images -------------------------------------------------------------------------
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0
#define IMAGE_BITMAP 0
#define LR_DEFAULTCOLOR 0x0000

// ---- Owner-drawn controls -----------------------------------------------------------------------
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_COMBOBOXEDIT 0x1000

typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagMEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

typedef struct tagDELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  ULONG_PTR itemData;
} DELETEITEMSTRUCT, *LPDELETEITEMSTRUCT;

// ---- Help ---------------------------------------------------------------------------------------
#define HELPINFO_WINDOW 0x0001

typedef struct tagHELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;

// ---- Keys ---------------------------------------------------------------------------------------
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73
#define MK_LBUTTON 0x0001

// ---- Window data, relations, showing and placement ----------------------------------------------
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
#define SW_SHOWNA 8
#define SW_SHOWNOACTIVATE 4

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ---- System colours and metrics -----------------------------------------------------------------
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME

// ---- Text drawing and edges ---------------------------------------------------------------------
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_HIDEPREFIX 0x00100000

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_ADJUST 0x2000

// ---- Structures ---------------------------------------------------------------------------------
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *LPWNDCLASSW;

typedef struct tagWNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

extern "C" {

// ---- Classes ------------------------------------------------------------------------------------
// Registers a window class for `hInstance`; its atom, 0 when the name is taken or the data is bad.
WINAPI_EXPORT ATOM WINAPI RegisterClassW(const WNDCLASSW* wc);
WINAPI_EXPORT ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc);
// Removes a class that no window uses any more; FALSE otherwise.
WINAPI_EXPORT BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance);
WINAPI_EXPORT BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSEXW wc);
// The window's class name, truncated to the buffer; the characters copied, 0 on failure.
WINAPI_EXPORT int WINAPI GetClassNameW(HWND hwnd, LPWSTR buffer, int size);

// ---- Windows ------------------------------------------------------------------------------------
// Creates a window: WM_NCCREATE, then WM_CREATE, then it is shown when WS_VISIBLE is given.
// Null when the class is unknown, a child has no valid parent, or the procedure refuses creation.
WINAPI_EXPORT HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style,
                                          int x, int y, int width, int height, HWND parent, HMENU menu,
                                          HINSTANCE instance, LPVOID param);
// Destroys the window, its children and the windows it owns (WM_DESTROY, then WM_NCDESTROY).
// FALSE for a handle that names no window.
WINAPI_EXPORT BOOL WINAPI DestroyWindow(HWND hwnd);
WINAPI_EXPORT BOOL WINAPI IsWindow(HWND hwnd);
WINAPI_EXPORT BOOL WINAPI IsChild(HWND parent, HWND hwnd);
// The parent of a child window or the owner of a top-level one; null for none.
WINAPI_EXPORT HWND WINAPI GetParent(HWND hwnd);
WINAPI_EXPORT HWND WINAPI GetAncestor(HWND hwnd, UINT flags);
WINAPI_EXPORT HWND WINAPI GetWindow(HWND hwnd, UINT relation);
WINAPI_EXPORT HWND WINAPI GetDesktopWindow();
WINAPI_EXPORT int WINAPI GetDlgCtrlID(HWND hwnd);
WINAPI_EXPORT LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index);
// Changes a window value; answers the previous value, 0 on failure.
WINAPI_EXPORT LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
WINAPI_EXPORT LONG WINAPI GetWindowLongW(HWND hwnd, int index);
WINAPI_EXPORT LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value);
WINAPI_EXPORT BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text);
// The window's text through WM_GETTEXT, truncated to `size` - 1 characters and terminated.
WINAPI_EXPORT int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
WINAPI_EXPORT int WINAPI GetWindowTextLengthW(HWND hwnd);
// Enables or disables input (WM_ENABLE); answers whether the window was disabled before.
WINAPI_EXPORT BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
WINAPI_EXPORT BOOL WINAPI IsWindowEnabled(HWND hwnd);
// Shows or hides the window; answers whether it was visible before.
WINAPI_EXPORT BOOL WINAPI ShowWindow(HWND hwnd, int command);
// TRUE when the window and all its parents have WS_VISIBLE.
WINAPI_EXPORT BOOL WINAPI IsWindowVisible(HWND hwnd);
WINAPI_EXPORT BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
WINAPI_EXPORT BOOL WINAPI SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height,
                                       UINT flags);
// The window's rectangle in screen coordinates.
WINAPI_EXPORT BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
// The client area, origin (0, 0).
WINAPI_EXPORT BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);
WINAPI_EXPORT BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point);
WINAPI_EXPORT BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point);
WINAPI_EXPORT int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

// ---- Focus, activation, capture -----------------------------------------------------------------
// Moves the keyboard focus (WM_KILLFOCUS to the old window, WM_SETFOCUS to the new); answers the
// window that had it. A handle that names no window changes nothing and answers null.
WINAPI_EXPORT HWND WINAPI SetFocus(HWND hwnd);
WINAPI_EXPORT HWND WINAPI GetFocus();
// The top-level window that is active (the last one shown, made active or left when another closed).
WINAPI_EXPORT HWND WINAPI GetActiveWindow();
WINAPI_EXPORT HWND WINAPI SetActiveWindow(HWND hwnd);
WINAPI_EXPORT HWND WINAPI GetForegroundWindow();
WINAPI_EXPORT HWND WINAPI SetCapture(HWND hwnd);
WINAPI_EXPORT BOOL WINAPI ReleaseCapture();
WINAPI_EXPORT HWND WINAPI GetCapture();

// ---- Messages -----------------------------------------------------------------------------------
// Calls the window's procedure and answers its result; 0 for a handle that names no window.
WINAPI_EXPORT LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Queues the message for the thread's message loop; FALSE for a handle that names no window.
// A null handle posts a thread message.
WINAPI_EXPORT BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
WINAPI_EXPORT void WINAPI PostQuitMessage(int exit_code);
// Takes the next posted message, or else a WM_PAINT for a window that needs painting. FALSE when
// there is neither.
WINAPI_EXPORT BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
// As PeekMessageW with removal; there is no user to wait for, so an empty queue answers WM_QUIT
// (FALSE) instead of blocking.
WINAPI_EXPORT BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last);
WINAPI_EXPORT LRESULT WINAPI DispatchMessageW(const MSG* msg);
WINAPI_EXPORT BOOL WINAPI TranslateMessage(const MSG* msg);
WINAPI_EXPORT LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam,
                                             LPARAM lparam);
// Default handling: texts, fonts, WM_HELP passed to the parent, WM_CLOSE destroys, painting.
WINAPI_EXPORT LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Painting -----------------------------------------------------------------------------------
// Marks the window for painting; the next idle moment of a message loop sends it WM_PAINT.
WINAPI_EXPORT BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Sends WM_PAINT now when the window needs painting.
WINAPI_EXPORT BOOL WINAPI UpdateWindow(HWND hwnd);
// A context for the window's client area (null handle: the screen). It keeps no pixels.
WINAPI_EXPORT HDC WINAPI GetDC(HWND hwnd);
WINAPI_EXPORT HDC WINAPI GetWindowDC(HWND hwnd);
WINAPI_EXPORT int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
WINAPI_EXPORT HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
WINAPI_EXPORT BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// ---- Dialogs ------------------------------------------------------------------------------------
// A modeless dialog from the template `name` (MAKEINTRESOURCEW(id)) of the module `instance`;
// shown when the template has WS_VISIBLE. Null when there is no such template or creation fails.
WINAPI_EXPORT HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc,
                                             LPARAM param);
// Runs a modal dialog until EndDialog; answers the EndDialog result, -1 when the dialog cannot be
// made. The automation plays the user; a dialog with nothing left to do ends with IDCANCEL.
WINAPI_EXPORT INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc,
                                             LPARAM param);
// Ends a dialog with `result`: a modal one leaves its loop and is destroyed, a modeless one is hidden.
WINAPI_EXPORT BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
// Dialog procedure handling of a dialog window: calls the DLGPROC, then the defaults.
WINAPI_EXPORT LRESULT WINAPI DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The child with the id; null when there is none.
WINAPI_EXPORT HWND WINAPI GetDlgItem(HWND dialog, int id);
WINAPI_EXPORT BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
WINAPI_EXPORT UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size);
WINAPI_EXPORT BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// The item's text as a number; 0 and *ok FALSE when it is not one or does not fit.
WINAPI_EXPORT UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed);
WINAPI_EXPORT BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
WINAPI_EXPORT UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
WINAPI_EXPORT BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check);
WINAPI_EXPORT LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam,
                                                 LPARAM lparam);
// Converts dialog units to pixels with the dialog's base units.
WINAPI_EXPORT BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the system font: width in the low word, height in the high word.
WINAPI_EXPORT LONG WINAPI GetDialogBaseUnits();
// The next (or previous) enabled, visible WS_TABSTOP control after `control`, wrapping around.
WINAPI_EXPORT HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// ---- Resources ----------------------------------------------------------------------------------
// A bitmap from the module's resources; null when there is none.
WINAPI_EXPORT HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// Bitmaps only (IMAGE_BITMAP); null for other types or a missing resource.
WINAPI_EXPORT HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);

// ---- System colours, metrics, drawing helpers ---------------------------------------------------
WINAPI_EXPORT DWORD WINAPI GetSysColor(int index);
// A stock brush of the system colour; null for an unknown index.
WINAPI_EXPORT HBRUSH WINAPI GetSysColorBrush(int index);
WINAPI_EXPORT int WINAPI GetSystemMetrics(int index);
// Draws text formatted in the rectangle (alignment, single line or word wrap, & prefixes); answers
// the text height, 0 on failure. DT_CALCRECT only measures and adjusts the rectangle.
WINAPI_EXPORT int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
// Draws 3-D edges in the system colours; BF_ADJUST shrinks the rectangle by the edges drawn.
WINAPI_EXPORT BOOL WINAPI DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);

}  // extern "C"
