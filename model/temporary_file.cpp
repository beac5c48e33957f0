// The plug-in's temporary files: made new under names nobody can guess; stale ones are removed.
#include "model/temporary_file.h"

#include <cstdint>
#include <cwchar>

namespace {

constexpr int kTries = 16;
constexpr std::size_t kRandomDigits = 16;

// `digits` hexadecimal digits of the system's random generator; false when it gives none.
bool random_digits(wchar_t* out, std::size_t digits) {
  unsigned char bytes[kRandomDigits / 2];
  if (digits > 2 * sizeof bytes || BCryptGenRandom(nullptr, bytes, static_cast<ULONG>((digits + 1) / 2),
                                                   BCRYPT_USE_SYSTEM_PREFERRED_RNG) != STATUS_SUCCESS) {
    return false;
  }
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  for (std::size_t i = 0; i < digits; ++i) out[i] = kHex[(bytes[i / 2] >> (i % 2 ? 0 : 4)) & 0xF];
  out[digits] = 0;
  return true;
}

bool is_hex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); }

// The process id of a name of the form stem.<pid hex>-<16 hex>.extension; 0 for any other name.
DWORD owner_of(const std::wstring& name, const std::wstring& stem, const std::wstring& extension) {
  const std::wstring head = stem + L".";
  const std::wstring tail = L"." + extension;
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return 0;
  }
  const std::wstring middle = name.substr(head.size(), name.size() - head.size() - tail.size());
  const std::size_t dash = middle.find(L'-');
  if (dash == 0 || dash > 8 || middle.size() != dash + 1 + kRandomDigits) return 0;
  DWORD pid = 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (i == dash) continue;
    if (!is_hex(middle[i])) return 0;
    if (i < dash) pid = pid * 16 + static_cast<DWORD>(middle[i] <= L'9' ? middle[i] - L'0' : middle[i] - L'a' + 10);
  }
  return pid;
}

bool process_runs(DWORD pid) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // asking failed otherwise: keep it
  DWORD code = 0;
  const bool runs = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

}  // namespace

HANDLE createTemporaryFile(const std::wstring& folder, const std::wstring& stem, const wchar_t* extension, DWORD access,
                           DWORD share, DWORD flags, std::wstring* name) {
  wchar_t process[16];
  std::swprintf(process, 16, L"%lx", static_cast<unsigned long>(GetCurrentProcessId()));
  for (int attempt = 0; attempt < kTries; ++attempt) {
    wchar_t digits[kRandomDigits + 1];
    if (!random_digits(digits, kRandomDigits)) {
      SetLastError(ERROR_GEN_FAILURE);
      return INVALID_HANDLE_VALUE;
    }
    std::wstring candidate = folder + stem + L"." + process + L"-" + digits + L"." + extension;
    const HANDLE file = CreateFileW(candidate.c_str(), access, share, nullptr, CREATE_NEW, flags, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      if (name) *name = std::move(candidate);
      return file;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

void removeStaleTemporaryFiles(const std::wstring& folder, const std::wstring& stem, const wchar_t* extension) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((folder + stem + L".*-*." + extension).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const DWORD owner = owner_of(entry.cFileName, stem, extension);
    if (owner == 0 || owner == self || process_runs(owner)) continue;
    DeleteFileW((folder + entry.cFileName).c_str());
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}
