// The application object, the module state and the DLL entry of a regular DLL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <afxwin.h>

extern "C" {
__attribute__((visibility("default"))) int mfc_test_init_answer = TRUE;
__attribute__((visibility("default"))) void mfc_test_event(const wchar_t* what, HINSTANCE app_instance,
                                                           HINSTANCE instance, HINSTANCE resource);
}

namespace {

struct Event {
  std::wstring what;
  HINSTANCE app_instance, instance, resource;
};
std::vector<Event> g_events;

}  // namespace

extern "C" void mfc_test_event(const wchar_t* what, HINSTANCE app_instance, HINSTANCE instance, HINSTANCE resource) {
  g_events.push_back({what, app_instance, instance, resource});
}

namespace {

class DllEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    mfc_test_init_answer = TRUE;
  }
  void TearDown() override { mfc_test_init_answer = TRUE; }
  static std::wstring module_path() {
    const std::string path = MFC_TEST_APP;
    return zwin::windows_path(path);
  }
};

TEST_F(DllEntryTest, StartsAndEndsTheApplicationWithTheModulesHandles) {
  HMODULE h = LoadLibraryW(module_path().c_str());
  ASSERT_NE(h, nullptr) << zwin::last_load_error();
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].what, L"InitInstance");
  EXPECT_EQ(g_events[0].app_instance, h) << "m_hInstance";
  EXPECT_EQ(g_events[0].instance, h) << "AfxGetInstanceHandle";
  EXPECT_EQ(g_events[0].resource, h) << "AfxGetResourceHandle";
  EXPECT_TRUE(FreeLibrary(h));
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[1].what, L"ExitInstance");
  EXPECT_EQ(g_events[1].instance, h);
}

TEST_F(DllEntryTest, FailedInitInstanceFailsTheLoadAndStillEndsTheApplication) {
  mfc_test_init_answer = FALSE;
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(module_path().c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0].what, L"InitInstance");
  EXPECT_EQ(g_events[1].what, L"ExitInstance") << "once, at the detach that follows";
  EXPECT_EQ(GetModuleHandleW(module_path().c_str()), nullptr);
}

TEST_F(DllEntryTest, ModuleExportsOnlyTheDllEntry) {
  HMODULE h = LoadLibraryW(module_path().c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_NE(GetProcAddress(h, "DllMain"), nullptr);
  for (const char* hidden : {"_ZN7CWinAppC2EPKw", "_Z9AfxGetAppv", "_Z17AfxGetModuleStatev"}) {
    EXPECT_EQ(GetProcAddress(h, hidden), nullptr) << hidden << " is the module's own";
  }
  FreeLibrary(h);
}

// The colour-picker library of the Custom Properties dialog is loaded through the library's loader.
TEST_F(DllEntryTest, LibraryLoaderLoadsAndFreesAsTheSystemDoes) {
  HINSTANCE h = AfxLoadLibrary(module_path().c_str());
  ASSERT_NE(h, nullptr) << zwin::last_load_error();
  ASSERT_EQ(g_events.size(), 1u) << "the library's entry ran";
  EXPECT_EQ(g_events[0].instance, h);
  EXPECT_EQ(GetModuleHandleW(module_path().c_str()), h);
  EXPECT_TRUE(AfxFreeLibrary(h));
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[1].what, L"ExitInstance");
  EXPECT_EQ(GetModuleHandleW(module_path().c_str()), nullptr);

  SetLastError(0);
  EXPECT_EQ(AfxLoadLibrary(L"no_such_library_anywhere.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(AfxFreeLibrary(nullptr));
}

TEST(ModuleStateTest, ApplicationRegistersAndManageStateSwitches) {
  // This program links the library itself: its own state, no application yet.
  AFX_MODULE_STATE* own = AfxGetStaticModuleState();
  EXPECT_EQ(AfxGetModuleState(), own);
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    CWinApp app(L"Test");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(AfxGetApp()->m_pszAppName, L"Test");
  }
  EXPECT_EQ(AfxGetApp(), nullptr) << "a destroyed application unregisters";

  AFX_MODULE_STATE other = {reinterpret_cast<HINSTANCE>(0x10), reinterpret_cast<HINSTANCE>(0x20), nullptr, TRUE};
  {
    AFX_MANAGE_STATE(&other);
    EXPECT_EQ(AfxGetModuleState(), &other);
    EXPECT_EQ(AfxGetInstanceHandle(), reinterpret_cast<HINSTANCE>(0x10));
    EXPECT_EQ(AfxGetResourceHandle(), reinterpret_cast<HINSTANCE>(0x20));
    {
      AFX_MANAGE_STATE(own);
      EXPECT_EQ(AfxGetModuleState(), own);
    }
    EXPECT_EQ(AfxGetModuleState(), &other) << "scopes nest";
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x30));
  }
  EXPECT_EQ(other.m_hCurrentResourceHandle, reinterpret_cast<HINSTANCE>(0x30));
  EXPECT_EQ(AfxGetModuleState(), own);
  EXPECT_EQ(AfxGetResourceHandle(), nullptr);
}

}  // namespace
