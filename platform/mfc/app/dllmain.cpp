// The DLL entry of a module built on the class library (a regular DLL with one application object).
#include "afx/app.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  AFX_MANAGE_STATE(state);
  CWinApp* app = state->m_pCurrentWinApp;
  if (reason == DLL_PROCESS_ATTACH) {
    state->m_hCurrentInstanceHandle = instance;
    state->m_hCurrentResourceHandle = instance;
    state->m_bDLL = TRUE;
    if (!app) return TRUE;
    app->m_hInstance = instance;
    try {
      return app->InitInstance() ? TRUE : FALSE;
    } catch (...) {
      return FALSE;  // a start-up that throws has failed
    }
  }
  if (reason == DLL_PROCESS_DETACH) {
    // Runs after a refused attach too: the loader detaches every module whose attach it called.
    if (app) {
      try {
        app->ExitInstance();
      } catch (...) {
      }
    }
    state->m_hCurrentInstanceHandle = nullptr;
    state->m_hCurrentResourceHandle = nullptr;
  }
  return TRUE;
}
