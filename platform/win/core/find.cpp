// FindFirstFileW and friends: the entries of one folder whose names match a pattern with `*` and `?`.
// The folder is read whole when the search starts; links are reported, never followed.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel_internal.h"
#include "win/kernel.h"

namespace {

// Entries are gathered once when a search starts. `next` is the index FindNextFileW hands out
// next; FindFirstFileW already returned entries[0], so it starts at 1.
struct Search {
  std::vector<WIN32_FIND_DATAW> entries;
  std::size_t next = 0;
};

// Maps handle values to searches. `lock` guards both `open` and `next`. Values step by 4 and are
// never reused, so a closed handle never names a later search.
struct Searches {
  std::mutex lock;
  std::map<uintptr_t, std::unique_ptr<Search>> open;
  uintptr_t next = uintptr_t{0x50000000};  // a range of its own, apart from file handles
};

Searches& searches() {
  // Never deleted, so the table stays usable during static destruction.
  static Searches* s = new Searches;
  return *s;
}

// `*` matches any run of characters, `?` one character; everything else itself.
bool matches(const wchar_t* pattern, const wchar_t* name) {
  // Greedy matching with one backtrack point: `star` is the last `*` seen and `after_star` is
  // where its run began. On a mismatch, the star takes one more character and matching resumes
  // after it. For "*.txt" against "a.txt", '.' fails on 'a', so the star takes "a" and ".txt"
  // matches.
  const wchar_t* star = nullptr;
  const wchar_t* after_star = nullptr;
  while (*name) {
    if (*pattern == L'?' || (*pattern != L'*' && *pattern == *name)) {
      ++pattern;
      ++name;
    } else if (*pattern == L'*') {
      star = pattern++;
      after_star = name;
    } else if (star) {
      pattern = star + 1;
      name = ++after_star;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  return *pattern == 0;
}

// Uses lstat, so a link describes itself rather than its target. It refuses names of MAX_PATH or
// more wide characters, because cFileName also needs room for the terminator.
bool entry_of(const std::string& folder, const char* unix_name, WIN32_FIND_DATAW* out) {
  const std::wstring name = zwin::detail::from_utf8(unix_name);
  if (name.size() >= MAX_PATH) return false;
  struct stat st {};
  if (::lstat((folder + "/" + unix_name).c_str(), &st) != 0) return false;
  *out = WIN32_FIND_DATAW{};
  DWORD attributes = 0;
  if (S_ISLNK(st.st_mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  out->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  // Only regular files carry a size; other entries keep the zero from the cleared struct. A size
  // of 0x140000000 gives high 1 and low 0x40000000.
  if (S_ISREG(st.st_mode)) {
    out->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
    out->nFileSizeLow = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
  }
  std::wmemcpy(out->cFileName, name.c_str(), name.size() + 1);
  return true;
}

}  // namespace

extern "C" HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring whole = pattern;
  // Splits at the last slash of either kind. "C:\d\*.txt" gives folder "C:\d\" and pattern
  // "*.txt". "*.c" gives folder "." and "\x" gives folder "\". "d\" leaves an empty pattern, which
  // is refused.
  const std::size_t slash = whole.find_last_of(L"\\/");
  const std::wstring name_pattern = slash == std::wstring::npos ? whole : whole.substr(slash + 1);
  const std::wstring folder = slash == std::wstring::npos ? L"." : slash == 0 ? L"\\" : whole.substr(0, slash + 1);
  if (name_pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::optional<std::wstring> full = zwin::detail::full_windows_path(folder);
  const std::optional<std::string> unix_folder = full ? zwin::detail::unix_of_full(*full) : std::nullopt;
  DIR* dir = unix_folder ? ::opendir(unix_folder->c_str()) : nullptr;
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_unique<Search>();
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // Only a name that matches is looked at further: a temporary folder may hold many.
    if (!matches(name_pattern.c_str(), zwin::detail::from_utf8(entry->d_name).c_str())) continue;
    WIN32_FIND_DATAW found;
    if (entry_of(*unix_folder, entry->d_name, &found)) search->entries.push_back(found);
  }
  ::closedir(dir);
  // When nothing matches, no handle is made and the entries are freed here.
  if (search->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = search->entries[0];
  search->next = 1;
  // The folder is read without the lock; the lock is taken only to register the finished search.
  Searches& s = searches();
  std::lock_guard<std::mutex> guard(s.lock);
  const uintptr_t value = s.next;
  s.next += 4;
  s.open.emplace(value, std::move(search));
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(value);
}

extern "C" BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  Searches& s = searches();
  std::lock_guard<std::mutex> guard(s.lock);
  const auto it = s.open.find(reinterpret_cast<uintptr_t>(find));
  // The handle is checked first, so a bad handle reports ERROR_INVALID_HANDLE even when `data` is
  // null.
  if (it == s.open.end() || !data) {
    SetLastError(it == s.open.end() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Search& search = *it->second;
  if (search.next >= search.entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = search.entries[search.next++];
  return TRUE;
}

extern "C" BOOL WINAPI FindClose(HANDLE find) {
  Searches& s = searches();
  std::lock_guard<std::mutex> guard(s.lock);
  // Erasing frees the search's entries through its unique_ptr; a count other than 1 means the
  // handle named no search.
  if (s.open.erase(reinterpret_cast<uintptr_t>(find)) != 1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
