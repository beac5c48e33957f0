// The plug-in module itself. Its code is the archive zerna_code; this unit is compiled once per
// build (language and host interface version) with the module's file name, ZERNA_PLUGIN_FILE_NAME.
#include <array>
#include <cstddef>

#include "model/app.h"

namespace {

// "<base>.vdi" gives "<base>Res.dll": the file name of the build's resource library.
template <std::size_t N>
consteval std::array<wchar_t, N + 3> resource_library_name(const wchar_t (&module)[N]) {
  constexpr wchar_t kModuleExtension[] = L".vdi";
  constexpr wchar_t kSuffix[] = L"Res.dll";
  static_assert(N > 5, "the module's file name ends with .vdi");
  for (std::size_t i = 0; i < 4; ++i) {
    if (module[N - 5 + i] != kModuleExtension[i]) throw "the module's file name must end with .vdi";
  }
  std::array<wchar_t, N + 3> name{};
  std::size_t out = 0;
  for (std::size_t i = 0; i < N - 5; ++i) name[out++] = module[i];
  for (std::size_t i = 0; i < 7; ++i) name[out++] = kSuffix[i];
  name[out] = L'\0';
  return name;
}

constexpr auto kResourceLibrary = resource_library_name(ZERNA_PLUGIN_FILE_NAME);

// The DLL entry comes from the class library's archive; this reference links it into the module.
[[maybe_unused]] __attribute__((used)) BOOL(WINAPI* const keep_dll_entry)(HINSTANCE, DWORD, LPVOID) = &DllMain;

}  // namespace

namespace zerna {
const wchar_t* resource_library_file_name() { return kResourceLibrary.data(); }
}  // namespace zerna
