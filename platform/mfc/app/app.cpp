// The application object and the module state of this module.
#include "afx/app.h"

namespace {

// Constant-initialised, so it is ready before any static constructor of the module runs.
constinit AFX_MODULE_STATE g_module_state = {nullptr, nullptr, nullptr, FALSE};
thread_local AFX_MODULE_STATE* t_current_state = nullptr;

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_module_state; }

AFX_MODULE_STATE* AfxGetModuleState() { return t_current_state ? t_current_state : &g_module_state; }

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : m_pPrevState(t_current_state) {
  t_current_state = state;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { t_current_state = m_pPrevState; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
void AfxSetResourceHandle(HINSTANCE instance) { AfxGetModuleState()->m_hCurrentResourceHandle = instance; }

HINSTANCE AfxLoadLibrary(LPCWSTR name) { return LoadLibraryW(name); }
BOOL AfxFreeLibrary(HINSTANCE instance) { return FreeLibrary(instance); }

CWinApp::CWinApp(LPCWSTR app_name) : m_pszAppName(app_name) { AfxGetModuleState()->m_pCurrentWinApp = this; }

CWinApp::~CWinApp() {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  if (state->m_pCurrentWinApp == this) state->m_pCurrentWinApp = nullptr;
}
