// A regular DLL built on the class library, for the tests of its DLL entry: its application object
// reports InitInstance and ExitInstance with the handles it sees, and answers InitInstance with the
// test program's setting.
#include <afxwin.h>

extern "C" {
// Defined and exported by the test program.
extern int mfc_test_init_answer;
void mfc_test_event(const wchar_t* what, HINSTANCE app_instance, HINSTANCE instance, HINSTANCE resource);
}

namespace {

class CTestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    mfc_test_event(L"InitInstance", m_hInstance, AfxGetInstanceHandle(), AfxGetResourceHandle());
    return mfc_test_init_answer;
  }
  int ExitInstance() override {
    mfc_test_event(L"ExitInstance", m_hInstance, AfxGetInstanceHandle(), AfxGetResourceHandle());
    return 1;
  }
};

CTestApp theTestApp;

// The DLL entry comes from the class library's archive; this reference links it in.
[[maybe_unused]] __attribute__((used)) BOOL(WINAPI* const keep_dll_entry)(HINSTANCE, DWORD, LPVOID) = &DllMain;

}  // namespace
