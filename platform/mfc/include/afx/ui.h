// The class library's window and dialog classes: CWnd with its handle maps and message maps,
// CDialog with data exchange and validation, the control classes, the file dialog, and the
// drawing classes CDC, CGdiObject, CBrush and CPalette.
//
// Messages reach a window object through its message map (BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP);
// a dialog object is attached to its window from the first message on, a control object by
// subclassing (DDX_Control, SubclassWindow). While UpdateData runs, the control notifications
// (WM_COMMAND from a control) that its own changes cause are not dispatched to the window.
#pragma once

#include <windows.h>

#include <bit>
#include <memory>
#include <vector>

#include "app.h"
#include "win/commctrl.h"
#include "win/commdlg.h"

class CDC;
class CDataExchange;
class CGdiObject;
class CBrush;
class CPalette;

#define afx_msg
#ifndef _MAX_PATH
#define _MAX_PATH 260
#endif

// ---- Small value types --------------------------------------------------------------------------

struct CSize : SIZE {
  CSize() : SIZE{0, 0} {}
  CSize(int x, int y) : SIZE{x, y} {}
  explicit CSize(SIZE s) : SIZE(s) {}
};

struct CPoint : POINT {
  CPoint() : POINT{0, 0} {}
  CPoint(int x0, int y0) : POINT{x0, y0} {}
};

struct CRect : RECT {
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}  // NOLINT: converts as the class library's rectangle does
  CRect(LPCRECT r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}  // NOLINT
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  operator LPRECT() { return this; }         // NOLINT
  operator LPCRECT() const { return this; }  // NOLINT
  void DeflateRect(int x, int y) { left += x; top += y; right -= x; bottom -= y; }
  void OffsetRect(int x, int y) { left += x; top += y; right += x; bottom += y; }
  BOOL IsRectEmpty() const { return (right <= left || bottom <= top) ? TRUE : FALSE; }
};

// ---- Message maps -------------------------------------------------------------------------------

typedef void (CCmdTarget::*AFX_PMSG)();

// How a map entry's handler is called.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_cmd,         // void (): WM_COMMAND with a code and one id
  AfxSig_cmd_range,   // void (UINT id): WM_COMMAND with a code and an id range
  AfxSig_notify,      // void (NMHDR*, LRESULT*): WM_NOTIFY with a code and one id
  AfxSig_notify_range,  // void (UINT id, NMHDR*, LRESULT*)
  AfxSig_helpinfo,    // BOOL (HELPINFO*): WM_HELP
  AfxSig_drawitem,    // void (int, LPDRAWITEMSTRUCT): WM_DRAWITEM
  AfxSig_measureitem,  // void (int, LPMEASUREITEMSTRUCT): WM_MEASUREITEM
  AfxSig_lwl,         // LRESULT (WPARAM, LPARAM): any message
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;
  UINT nID;
  UINT nLastID;
  UINT_PTR nSig;
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }      \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                      \
    using ThisClass [[maybe_unused]] = theClass;                                         \
    using TheBaseClass = baseClass;                                                      \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                              \
  {0, 0, 0, 0, AfxSig_end, nullptr}                                                    \
  }                                                                                    \
  ;                                                                                    \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                  \
  }

// Handlers are given as &Class::member.
#define ON_CONTROL(code, id, memberFxn)                                                       \
  {WM_COMMAND, static_cast<UINT>(code),         static_cast<UINT>(id), static_cast<UINT>(id), \
   AfxSig_cmd, static_cast<AFX_PMSG>(memberFxn)},
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_CONTROL_RANGE(code, first, last, memberFxn)                                                  \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), AfxSig_cmd_range, \
   std::bit_cast<AFX_PMSG>(static_cast<void (CCmdTarget::*)(UINT)>(memberFxn))},
#define ON_COMMAND_RANGE(first, last, memberFxn) ON_CONTROL_RANGE(0, first, last, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn)                                                           \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_notify, \
   std::bit_cast<AFX_PMSG>(static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(memberFxn))},
#define ON_NOTIFY_RANGE(code, first, last, memberFxn)                                                      \
  {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), AfxSig_notify_range, \
   std::bit_cast<AFX_PMSG>(static_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(memberFxn))},
#define ON_WM_HELPINFO() \
  {WM_HELP, 0, 0, 0, AfxSig_helpinfo,  \
   std::bit_cast<AFX_PMSG>(static_cast<BOOL (CCmdTarget::*)(HELPINFO*)>(&ThisClass::OnHelpInfo))},
#define ON_WM_DRAWITEM() \
  {WM_DRAWITEM, 0, 0, 0, AfxSig_drawitem, \
   std::bit_cast<AFX_PMSG>(static_cast<void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT)>(&ThisClass::OnDrawItem))},
#define ON_WM_MEASUREITEM() \
  {WM_MEASUREITEM, 0, 0, 0, AfxSig_measureitem, \
   std::bit_cast<AFX_PMSG>(static_cast<void (CCmdTarget::*)(int, LPMEASUREITEMSTRUCT)>(&ThisClass::OnMeasureItem))},
#define ON_MESSAGE(message, memberFxn) \
  {static_cast<UINT>(message), 0, 0, 0, AfxSig_lwl, \
   std::bit_cast<AFX_PMSG>(static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(memberFxn))},

// ---- Windows ------------------------------------------------------------------------------------

class CWnd : public CCmdTarget {
 public:
  CWnd();
  // A window object still attached lets its window go (unsubclassing a control) without
  // destroying it: the window may belong to someone else, as the host's window does.
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }  // NOLINT: the class library's conversion
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The permanent object of a window, or a temporary one (kept until the window is gone) for a
  // window no object is attached to; null for a null handle. A temporary object of a standard
  // control is of the control's class (CComboBox, CEdit, CButton, CSliderCtrl).
  static CWnd* FromHandle(HWND hwnd);
  // The object attached to the window, null when there is none.
  static CWnd* FromHandlePermanent(HWND hwnd);
  // Ties this object to a window; FALSE when it has one already, the handle is null or no
  // window, or another object is attached to that window.
  BOOL Attach(HWND hwnd);
  // Unties the window; answers it (null when there was none).
  HWND Detach();
  // Attaches and routes the window's messages through this object's message map first, then
  // to the window's own procedure. FALSE on the failures of Attach.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  CWnd* GetDlgItem(int id) const;
  void GetDlgItem(int id, HWND* out) const;
  CWnd* GetParent() const;
  int GetDlgCtrlID() const;
  DWORD GetStyle() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  BOOL DestroyWindow();
  CWnd* SetFocus();
  static CWnd* GetFocus();
  void Invalidate(BOOL erase = TRUE);
  void UpdateWindow();
  void GetClientRect(LPRECT rect) const;
  void GetWindowRect(LPRECT rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);

  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
  void SetWindowText(LPCWSTR text);
  int GetWindowText(LPWSTR buffer, int size) const;
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int id, LPCWSTR text);
  int GetDlgItemText(int id, LPWSTR buffer, int size) const;
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL is_signed = TRUE);
  UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL is_signed = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;

  // A message box owned by this window; the caption defaults to the application's name.
  int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);
  // Runs the data exchange: controls to members (TRUE) or members to controls (FALSE). FALSE
  // when a check failed; the failing check has shown its message and focused its control.
  BOOL UpdateData(BOOL save_and_validate = TRUE);
  // A device-context object for the client area (release it with ReleaseDC); null on failure.
  CDC* GetDC();
  int ReleaseDC(CDC* dc);

  // Message handling. WindowProc dispatches through OnWndMsg (commands, notifications, the
  // message map, owner-draw reflection) and otherwise to DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wparam, LPARAM lparam);
  virtual BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result);
  // A message the parent reflects to this control (owner-draw messages); TRUE when handled.
  virtual BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  // The default handling of the message being handled now.
  LRESULT Default();
  virtual void DoDataExchange(CDataExchange* /*dx*/) {}
  // Called after the window is gone and the object detached.
  virtual void PostNcDestroy() {}
  virtual const AFX_MSGMAP* GetMessageMap() const;

  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);

  WNDPROC m_pfnSuper = nullptr;  // the window's own procedure, when subclassed

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  // The window is being destroyed: detach and tell the object.
  void OnNcDestroyed();
};

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Dialogs ------------------------------------------------------------------------------------

class CDialog : public CWnd {
 public:
  CDialog();
  // A dialog on the template `id` of the current resource module (AfxGetResourceHandle).
  explicit CDialog(UINT template_id, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally; the EndDialog result (IDOK, IDCANCEL), -1 when it cannot be made.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  // Exchanges the members into the controls (UpdateData(FALSE)); TRUE lets the system set the focus.
  virtual BOOL OnInitDialog();
  // OK: controls to members; a failed check keeps the dialog open, else it ends with IDOK.
  virtual void OnOK();
  virtual void OnCancel();
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()
};

// ---- Data exchange and validation ---------------------------------------------------------------

// Thrown by CDataExchange::Fail and caught by UpdateData.
class CUserException {};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL save_and_validate);
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
  // The control `id` of the dialog, remembered as the one a failure refers to; a missing
  // control fails the exchange.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Ends the exchange as failed: when saving, the last control gets the focus (an edit's text
  // selected); UpdateData then answers FALSE.
  [[noreturn]] void Fail();
};

// Binds a control object to the dialog's control, subclassing it on the first exchange only.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
// A number; a text that is not one fails the exchange with a message.
void DDX_Text(CDataExchange* dx, int id, int& value);
// A combo's selected text; toward the control the entry that begins with the text is selected
// (an empty text selects nothing and leaves the selection).
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Saving: a text longer than `max_chars` fails with a message. Toward the controls: the edit's
// typing limit becomes `max_chars`.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int max_chars);

// ---- Controls -----------------------------------------------------------------------------------

class CButton : public CWnd {
 public:
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL pushed);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
};

class CEdit : public CWnd {
 public:
  void SetLimitText(UINT max);
  void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
  UINT GetLimitText() const;
  // Selects from `start` to `end` (the caret at `end`) and, unless `no_scroll`, scrolls the caret
  // into view.
  void SetSel(int start, int end, BOOL no_scroll = FALSE);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(LPCWSTR text, BOOL can_undo = FALSE);
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
};

class CComboBox : public CWnd {
 public:
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  int GetLBText(int index, LPWSTR buffer) const;
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const;
  int AddString(LPCWSTR text);
  int InsertString(int index, LPCWSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int FindString(int start_after, LPCWSTR text) const;
  int FindStringExact(int start_after, LPCWSTR text) const;
  int SelectString(int start_after, LPCWSTR text);
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;

  // Owner-drawn combos: the owner's WM_DRAWITEM / WM_MEASUREITEM / WM_DELETEITEM come here.
  virtual void DrawItem(LPDRAWITEMSTRUCT /*dis*/) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT /*mis*/) {}
  virtual void DeleteItem(LPDELETEITEMSTRUCT /*dis*/) {}
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
};

class CSliderCtrl : public CWnd {
 public:
  int GetPos() const;
  void SetPos(int pos);  // redrawn
  void GetRange(int& min, int& max) const;
  int GetRangeMin() const;
  int GetRangeMax() const;
  // The minimum without redrawing, then the maximum redrawn as asked.
  void SetRange(int min, int max, BOOL redraw = FALSE);
  void SetRangeMin(int min, BOOL redraw = FALSE);
  void SetRangeMax(int max, BOOL redraw = FALSE);
  void SetTicFreq(int freq);
  BOOL SetTic(int pos);
  void ClearTics(BOOL redraw = FALSE);
  UINT GetNumTics() const;
  int SetPageSize(int size);
  int GetPageSize() const;
  int SetLineSize(int size);
  int GetLineSize() const;
};

// The file open (TRUE) or save (FALSE) dialog. m_ofn may be adjusted before DoModal
// (lpstrInitialDir, lpstrTitle, Flags...). The filter is given as "label|pattern|...||".
class CFileDialog : public CDialog {
 public:
  explicit CFileDialog(BOOL open_file_dialog, LPCWSTR default_ext = nullptr, LPCWSTR file_name = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                       CWnd* parent = nullptr, DWORD size = 0, BOOL vista_style = TRUE);
  // IDOK with the chosen path, IDCANCEL when cancelled or failed.
  INT_PTR DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;

  OPENFILENAMEW m_ofn;
  BOOL m_bOpenFileDialog;

 private:
  std::vector<wchar_t> m_file;    // the path buffer m_ofn.lpstrFile points to
  std::vector<wchar_t> m_filter;  // the filter with its separators turned into terminators
  std::wstring m_default_ext;
};

// ---- Drawing ------------------------------------------------------------------------------------

class CGdiObject : public CObject {
 public:
  CGdiObject() = default;
  // Deletes the object it holds (an attached object belongs to it).
  ~CGdiObject() override;
  HGDIOBJ m_hObject = nullptr;
  operator HGDIOBJ() const { return m_hObject; }  // NOLINT
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int size, void* buffer) const;
  // A temporary object for a handle (kept until the handle's object is deleted); null for null.
  static CGdiObject* FromHandle(HGDIOBJ object);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color);
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateStockObject(int index);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }  // NOLINT
  static CBrush* FromHandle(HBRUSH brush);
};

class CPalette : public CGdiObject {
 public:
  BOOL CreatePalette(LPLOGPALETTE palette);
  operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }  // NOLINT
  int GetEntryCount() const;
  UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const;
  UINT SetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries);
  UINT GetNearestPaletteIndex(COLORREF color) const;
  static CPalette* FromHandle(HPALETTE palette);
};

class CDC : public CObject {
 public:
  CDC() = default;
  // Deletes the context it holds (an attached context belongs to it).
  ~CDC() override;
  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;  // where sizes are measured
  operator HDC() const { return m_hDC; }  // NOLINT
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL Attach(HDC hdc);
  HDC Detach();
  BOOL DeleteDC();
  BOOL CreateCompatibleDC(CDC* dc);
  // A temporary object for a context (kept until the context is gone); null for null.
  static CDC* FromHandle(HDC hdc);

  CGdiObject* SelectObject(CGdiObject* object);
  CBrush* SelectObject(CBrush* brush);
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL force_background);
  UINT RealizePalette();
  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  int SetBkMode(int mode);
  int GetDeviceCaps(int index) const;
  COLORREF GetPixel(int x, int y) const;
  COLORREF SetPixel(int x, int y, COLORREF color);
  void FillRect(LPCRECT rect, CBrush* brush);
  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FrameRect(LPCRECT rect, CBrush* brush);
  void DrawFocusRect(LPCRECT rect);
  BOOL TextOut(int x, int y, LPCWSTR text, int count);
  BOOL TextOut(int x, int y, const CString& text);
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count, INT* dx);
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, INT* dx);
  int DrawText(const CString& text, LPRECT rect, UINT format);
  // The size of a text, measured on the attribute context.
  CSize GetTextExtent(LPCWSTR text, int count) const;
  CSize GetTextExtent(const CString& text) const;
  BOOL GetTextMetrics(LPTEXTMETRICW metrics) const;
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int sx, int sy, DWORD rop);
};

// A message box owned by the active window, captioned with the application's name.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT help_id = 0);
// The same with the text of string `prompt_id` of the current resource module.
int AfxMessageBox(UINT prompt_id, UINT type = MB_OK, UINT help_id = static_cast<UINT>(-1));
