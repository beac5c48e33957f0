// The module table: LoadLibraryW maps a Windows path, dlopens the file and runs its DllMain as the
// Windows loader does. A module handle is the address of the module's record in the table; the
// executable has a record of its own that is never freed.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel_internal.h"
#include "modules_internal.h"
#include "win/kernel.h"

namespace {

using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

struct Module {
  void* dl = nullptr;          // the dlopen handle (one reference of the dynamic loader)
  std::wstring path;           // full Windows path of the file loaded
  int refs = 0;                // LoadLibraryW calls not yet matched by FreeLibrary
  EntryPoint entry = nullptr;  // the module's own DllMain, if it exports one
  bool detaching = false;      // its last reference is gone; DllMain detach is running
};

struct Loader {
  // Like the Windows loader lock: held while DllMain runs, which may load and free modules itself.
  std::recursive_mutex lock;
  std::vector<std::unique_ptr<Module>> modules;
  Module executable;
  // Test setting: bare file names loaded from another file (or made to fail: empty path).
  std::vector<std::pair<std::wstring, std::wstring>> redirects;
};

Loader& loader() {
  static Loader* l = new Loader;  // outlives static destructors that may still free modules
  return *l;
}

thread_local std::string t_load_error;

HMODULE handle_of(Module* m) { return reinterpret_cast<HMODULE>(m); }

void* executable_dl() {
  static void* dl = ::dlopen(nullptr, RTLD_NOW);
  return dl;
}

// The record behind a handle (the executable's included); null when the handle names none.
Module* find(HMODULE h) {
  Loader& l = loader();
  if (h == handle_of(&l.executable)) return &l.executable;
  for (auto& m : l.modules) {
    if (handle_of(m.get()) == h) return m.get();
  }
  return nullptr;
}

std::wstring executable_path() {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return L"";
  return zwin::windows_path(std::string(buf.data(), static_cast<std::size_t>(n)));
}

std::wstring file_name_of(const std::wstring& path) {
  const std::size_t sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

// Windows appends ".dll" to a name without an extension; a trailing "." asks for no extension.
std::wstring with_default_extension(std::wstring name) {
  const std::wstring file = file_name_of(name);
  if (!file.empty() && file.back() == L'.') {
    name.pop_back();
  } else if (file.find(L'.') == std::wstring::npos) {
    name += L".dll";
  }
  return name;
}

bool has_folder(const std::wstring& name) { return name.find_first_of(L"\\/:") != std::wstring::npos; }

bool is_regular_file(const std::string& unix_path) {
  struct stat st;
  return ::stat(unix_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A symbol that the object behind `dl` defines itself; dlsym alone would also search the object's
// dependencies, which GetProcAddress does not.
void* own_symbol(void* dl, const char* name) {
  void* sym = ::dlsym(dl, name);
  if (!sym) return nullptr;
  struct link_map* own = nullptr;
  if (::dlinfo(dl, RTLD_DI_LINKMAP, &own) != 0) return nullptr;
  Dl_info info;
  struct link_map* defining = nullptr;
  if (!::dladdr1(sym, &info, reinterpret_cast<void**>(&defining), RTLD_DL_LINKMAP)) return nullptr;
  return defining == own ? sym : nullptr;
}

Module* loaded_by_name(const std::wstring& name) {
  Loader& l = loader();
  const bool by_path = has_folder(name);
  std::wstring wanted = name;
  if (by_path) {
    std::optional<std::wstring> full = zwin::detail::full_windows_path(name);
    if (!full) return nullptr;
    wanted = *full;
  }
  auto matches = [&](const std::wstring& path) {
    return zwin::detail::equal_no_case(by_path ? path : file_name_of(path), wanted);
  };
  for (auto& m : l.modules) {
    if (!m->detaching && matches(m->path)) return m.get();
  }
  if (matches(executable_path())) return &l.executable;
  return nullptr;
}

// The redirection of a bare file name, if a test set one.
const std::wstring* redirect_of(const std::wstring& name) {
  for (const auto& [from, to] : loader().redirects)
    if (zwin::detail::equal_no_case(from, name)) return &to;
  return nullptr;
}

// The record of the module that holds `address` (the executable's included); null when none does.
Module* module_at(const void* address) {
  Dl_info info;
  struct link_map* holder = nullptr;
  if (!address || !::dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || !holder)
    return nullptr;
  auto holds = [&](void* dl) {
    struct link_map* map = nullptr;
    return dl && ::dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map == holder;
  };
  Loader& l = loader();
  for (auto& m : l.modules) {
    if (!m->detaching && holds(m->dl)) return m.get();
  }
  return holds(executable_dl()) ? &l.executable : nullptr;
}

void remove(Module* m) {
  Loader& l = loader();
  for (auto it = l.modules.begin(); it != l.modules.end(); ++it) {
    if (it->get() == m) {
      void* dl = m->dl;
      l.modules.erase(it);
      ::dlclose(dl);
      return;
    }
  }
}

void call_entry(Module* m, DWORD reason, BOOL* answer) {
  BOOL ok = TRUE;
  try {
    ok = m->entry(handle_of(m), reason, nullptr);
  } catch (...) {
    ok = FALSE;  // an exception leaving DllMain counts as a refusal
  }
  if (answer) *answer = ok;
}

}  // namespace

extern "C" HMODULE WINAPI LoadLibraryW(LPCWSTR file_name) {
  if (!file_name || !file_name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  std::wstring name = with_default_extension(file_name);
  if (!has_folder(name)) {
    if (const std::wstring* target = redirect_of(name)) {
      if (target->empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
      }
      name = with_default_extension(*target);
    }
  }

  std::string unix_file;
  if (has_folder(name)) {
    std::optional<std::wstring> full = zwin::detail::full_windows_path(name);
    std::optional<std::string> mapped = full ? zwin::detail::unix_of_full(*full) : std::nullopt;
    if (!mapped) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return nullptr;
    }
    unix_file = *mapped;
  } else {
    if (Module* m = loaded_by_name(name)) {
      if (m != &l.executable) ++m->refs;
      return handle_of(m);
    }
    // Beside the executable, then in the current folder.
    const std::wstring exe = executable_path();
    const std::wstring exe_folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    for (const std::wstring& candidate : {exe_folder + name, name}) {
      std::optional<std::string> mapped = zwin::unix_path(candidate);
      if (mapped && is_regular_file(*mapped)) {
        unix_file = *mapped;
        break;
      }
    }
  }
  if (unix_file.empty() || !is_regular_file(unix_file)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }

  void* dl = ::dlopen(unix_file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    const char* why = ::dlerror();
    t_load_error = why ? why : "dlopen failed";
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  for (auto& m : l.modules) {
    if (m->dl == dl && !m->detaching) {
      ::dlclose(dl);  // the record already holds the loader's reference
      ++m->refs;
      return handle_of(m.get());
    }
  }

  auto record = std::make_unique<Module>();
  record->dl = dl;
  record->path = zwin::windows_path(unix_file);
  record->refs = 1;
  record->entry = reinterpret_cast<EntryPoint>(own_symbol(dl, "DllMain"));
  Module* m = record.get();
  l.modules.push_back(std::move(record));

  if (m->entry) {
    BOOL attached = FALSE;
    call_entry(m, DLL_PROCESS_ATTACH, &attached);
    if (!attached) {
      m->detaching = true;
      call_entry(m, DLL_PROCESS_DETACH, nullptr);
      remove(m);
      t_load_error = "DllMain refused DLL_PROCESS_ATTACH";
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  return handle_of(m);
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE module) {
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  Module* m = find(module);
  if (m == &l.executable) return TRUE;
  if (!m || m->detaching) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--m->refs > 0) return TRUE;
  m->detaching = true;
  if (m->entry) call_entry(m, DLL_PROCESS_DETACH, nullptr);
  remove(m);
  return TRUE;
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name) {
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  Module* m = find(module);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Ordinals do not exist for shared objects.
  if (!proc_name || IS_INTRESOURCE(proc_name)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* sym = own_symbol(m == &l.executable ? executable_dl() : m->dl, proc_name);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

extern "C" DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::wstring path;
  {
    Loader& l = loader();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    Module* m = module ? find(module) : &l.executable;
    if (!m) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = m == &l.executable ? executable_path() : m->path;
  }
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (path.size() < size) {
    std::wmemcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  std::wmemcpy(buffer, path.c_str(), size - 1);
  buffer[size - 1] = L'\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name) {
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  if (!module_name) return handle_of(&l.executable);
  Module* m = module_name[0] ? loaded_by_name(with_default_extension(module_name)) : nullptr;
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return handle_of(m);
}

extern "C" BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR module_name, HMODULE* module) {
  if (module) *module = nullptr;
  constexpr DWORD kKnown = GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  if (!module || (flags & ~kKnown)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  Module* m = nullptr;
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    m = module_at(module_name);
  } else if (!module_name) {
    m = &l.executable;
  } else if (module_name[0]) {
    m = loaded_by_name(with_default_extension(module_name));
  }
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && m != &l.executable) ++m->refs;
  *module = handle_of(m);
  return TRUE;
}

namespace zwin {

std::string last_load_error() { return t_load_error; }

bool redirect_module(const std::wstring& file_name, const std::wstring& windows_path) {
  const std::wstring name = file_name.empty() ? file_name : with_default_extension(file_name);
  if (name.empty() || has_folder(name) || (!windows_path.empty() && !has_folder(windows_path))) return false;
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  std::erase_if(l.redirects, [&](const auto& r) { return zwin::detail::equal_no_case(r.first, name); });
  l.redirects.emplace_back(name, windows_path);
  return true;
}

void remove_module_redirects() {
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  l.redirects.clear();
}

}  // namespace zwin

namespace zwin::detail {

void* module_dl_handle(HMODULE module) {
  Loader& l = loader();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  Module* m = find(module);
  if (!m) return nullptr;
  return m == &l.executable ? executable_dl() : m->dl;
}

}  // namespace zwin::detail
