// CMfcdll1App: loads the resource library of the build's language at load, frees it at unload.
#include "model/app.h"

#include <hcreg/hcreg.h>
#include <zerna_build_config.h>

#include <cwchar>
#include <string>

#define ZERNA_WIDEN2(x) L##x
#define ZERNA_WIDEN(x) ZERNA_WIDEN2(x)
#define ZERNA_STRINGIFY2(x) #x
#define ZERNA_STRINGIFY(x) ZERNA_STRINGIFY2(x)

namespace zerna {
// Programs that link the plug-in's code without its module (unit tests) get the English build's
// name; the module's own definition replaces this one. (A function, because a weak constant may be
// folded into its uses.)
__attribute__((weak)) const wchar_t* resource_library_file_name() {
  return L"ZERNA_QZ46X86X_en18_64_" ZERNA_WIDEN(ZERNA_STRINGIFY(ZERNA_HOST_VERSION)) L"Res.dll";
}
}  // namespace zerna

CMfcdll1App theApp;

namespace {

// Appends `tail` to the text in `buffer` (`size` characters with the end mark); false, with the
// buffer unchanged, when the result would not fit.
bool append(wchar_t* buffer, std::size_t size, const wchar_t* tail) {
  const std::size_t have = std::wcslen(buffer);
  const std::size_t add = std::wcslen(tail);
  if (have + add + 1 > size) return false;
  std::wmemcpy(buffer + have, tail, add + 1);
  return true;
}

#if ZERNA_HOST_VERSION != 10
// Composes drive + folder (+ language folder) + file name + "Res" + ".dll" and loads it. A candidate
// that does not fit its buffers cannot name the library and is not loaded.
HINSTANCE load_candidate(const wchar_t* drive, const wchar_t* dir, const wchar_t* language, const wchar_t* fname) {
  wchar_t folder[_MAX_DIR];
  wchar_t name[_MAX_FNAME];
  wchar_t path[MAX_PATH];
  std::wcscpy(folder, dir);
  std::wcscpy(name, fname);
  if (language && !append(folder, _MAX_DIR, language)) return nullptr;
  if (!append(name, _MAX_FNAME, L"Res")) return nullptr;
  if (_wmakepath_s(path, MAX_PATH, drive, folder, name, L"dll") != 0) return nullptr;
  return LoadLibraryW(path);
}
#endif

}  // namespace

CMfcdll1App::CMfcdll1App() : CWinApp() {}

BOOL CMfcdll1App::InitInstance() {
  wchar_t module_path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(m_hInstance, module_path, MAX_PATH);
  // A cut path names no file of ours: no candidate is tried then.
  const bool have_path = length > 0 && length < MAX_PATH;

#if ZERNA_HOST_VERSION == 10
  if (have_path) {
    wchar_t* dot = std::wcsrchr(module_path, L'.');
    if (dot) *dot = L'\0';
    if (append(module_path, MAX_PATH, L"Res.dll")) m_hResourceLibrary = LoadLibraryW(module_path);
  }
#else
  wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  if (have_path &&
      _wsplitpath_s(module_path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT) == 0) {
    const wchar_t* language = GetLanguage();
    m_hResourceLibrary = load_candidate(drive, dir, language ? language : L"", fname);
    if (!m_hResourceLibrary) m_hResourceLibrary = load_candidate(drive, dir, nullptr, fname);
  }
#endif

  if (m_hResourceLibrary) return TRUE;
  const std::wstring text = std::wstring(L"DLL not found: ") + zerna::resource_library_file_name();
  AfxMessageBox(text.c_str(), MB_OK, 0);
  return FALSE;
}

int CMfcdll1App::ExitInstance() {
  if (!m_hResourceLibrary) return 0;
  FreeLibrary(m_hResourceLibrary);
  return 1;
}

HINSTANCE get_resource_library() { return theApp.m_hResourceLibrary; }
