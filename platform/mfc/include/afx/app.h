// The class library's application start-up: the object roots, the application object, the module
// state and the DLL entry that starts and ends the application object of a regular DLL.
#pragma once

#include <windows.h>

#include "cstring.h"

class CWinApp;
class CWnd;

// Root of the library's objects: not copyable, destroyed through its virtual destructor.
class CObject {
 public:
  virtual ~CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

 protected:
  CObject() = default;
};

// An object that commands and messages are routed to (the window classes route them).
class CCmdTarget : public CObject {
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;
};

// A thread of the application; the application object is the main one.
class CWinThread : public CCmdTarget {
 public:
  CWinThread() = default;
  ~CWinThread() override = default;
  // Starts the thread's work; FALSE ends it at once.
  virtual BOOL InitInstance() { return FALSE; }
  // Ends the thread's work; answers its exit code.
  virtual int ExitInstance() { return 0; }

  CWnd* m_pMainWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
};

// The application object. A module holds at most one; constructing it makes it the module's
// application (AfxGetApp), destroying it unregisters it.
class CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCWSTR app_name = nullptr);
  ~CWinApp() override;
  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override { return 0; }

  LPCWSTR m_pszAppName;
  HINSTANCE m_hInstance = nullptr;  // the module's handle, set when the module starts
};

// The state of one module: its handles and its application object. Each module that links the
// library has its own; AFX_MANAGE_STATE makes a module's state the current one for a scope.
struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle;
  HINSTANCE m_hCurrentResourceHandle;  // where dialogs and strings are looked up
  CWinApp* m_pCurrentWinApp;
  BOOL m_bDLL;
};

// The current module state of this thread (this module's own unless a scope switched it).
AFX_MODULE_STATE* AfxGetModuleState();
// This module's own state.
AFX_MODULE_STATE* AfxGetStaticModuleState();

// Makes a module state current until the end of the scope.
class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

// The current module state's application object, or null.
CWinApp* AfxGetApp();
// The current module's handle (null before the module started).
HINSTANCE AfxGetInstanceHandle();
// The module in which the current module's dialogs and strings are looked up.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);

// The library's module loader: loads a library by name with the process's usual search, as
// LoadLibraryW does; null (the last error telling why) when it cannot.
HINSTANCE AfxLoadLibrary(LPCWSTR name);
// Gives up one load of the library; FALSE for a handle that names no loaded library.
BOOL AfxFreeLibrary(HINSTANCE instance);

// The DLL entry of a module built on the library: at process attach it records the module's handle
// as its instance and resource handle and runs the application object's InitInstance, answering
// FALSE when that does (the load then fails); at process detach it runs ExitInstance.
extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason,
                                                                      LPVOID reserved);
