// A tiny module for the loader tests. Its DllMain reports every call to the test program, answers
// attach with the program's setting, and may load (and later free) a second module, as a plug-in
// loads its resource library.
#include <string>

#include <windows.h>

extern "C" {
// Defined by the test program, which exports them.
extern int zwin_test_attach_answer;
extern const wchar_t* zwin_test_nested_module;
void zwin_test_record(const wchar_t* event);
}

namespace {
HMODULE g_nested = nullptr;
}

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(self, path, MAX_PATH);
  if (reason == DLL_PROCESS_ATTACH) {
    zwin_test_record((std::wstring(L"attach ") + path).c_str());
    const wchar_t* nested = zwin_test_nested_module;
    zwin_test_nested_module = nullptr;  // taken by this module only, not by the one it loads
    if (nested) g_nested = LoadLibraryW(nested);
    return zwin_test_attach_answer;
  }
  if (reason == DLL_PROCESS_DETACH) {
    zwin_test_record((std::wstring(L"detach ") + path).c_str());
    if (g_nested) FreeLibrary(g_nested);
    g_nested = nullptr;
  }
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) int zwin_test_module_answer() { return 42; }
