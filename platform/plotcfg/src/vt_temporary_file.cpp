// The host's temporary file names beside a target, their owners, and the removal of stale ones.
#include "plotcfg/vt_temporary_file.h"

#include <cwchar>
#include <string>

#include <win/kernel.h>

namespace {

constexpr std::size_t kNameBytes = 255;  // the longest file name of Linux file systems
constexpr std::size_t kRandomDigits = 16;
constexpr int kTries = 16;

std::size_t utf8_bytes(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : u <= 0x10FFFF ? 4 : 3;  // beyond Unicode: U+FFFD
}

// The part of a target's name that its temporary names begin with: the name, cut where a character
// starts so that `rest_bytes` more bytes still fit.
std::wstring stem_of(const std::wstring& target_name, std::size_t rest_bytes) {
  const std::size_t room = kNameBytes > rest_bytes ? kNameBytes - rest_bytes : 0;
  std::size_t bytes = 0, keep = 0;
  while (keep < target_name.size() && bytes + utf8_bytes(target_name[keep]) <= room) {
    bytes += utf8_bytes(target_name[keep++]);
  }
  return target_name.substr(0, keep);
}

// What follows the stem: "." + process + "-" + digits + "." + extension, at its longest.
std::size_t suffix_bytes(const wchar_t* extension) { return 1 + 8 + 1 + kRandomDigits + 1 + std::wcslen(extension); }

bool is_hex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); }

// The folder of a Windows path with its separator ("" for none) and the name after it.
void split(const std::wstring& path, std::wstring* folder, std::wstring* name) {
  const std::size_t slash = path.find_last_of(L"\\/");
  *folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  *name = slash == std::wstring::npos ? path : path.substr(slash + 1);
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

VT_String vt_temporary_file_name(const VT_String& target_name, const wchar_t* extension) {
  unsigned char bytes[kRandomDigits / 2];
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != STATUS_SUCCESS) return {};
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  wchar_t digits[kRandomDigits + 1];
  for (std::size_t i = 0; i < kRandomDigits; ++i) digits[i] = kHex[(bytes[i / 2] >> (i % 2 ? 0 : 4)) & 0xF];
  digits[kRandomDigits] = 0;
  VT_String name(stem_of(target_name.c_str(), suffix_bytes(extension)).c_str());
  name.append_format(L".%lx-%ls.%ls", static_cast<ULONG>(GetCurrentProcessId()), digits, extension);
  return name;
}

DWORD vt_temporary_file_owner(const VT_String& file_name, const VT_String& target_name, const wchar_t* extension) {
  const std::wstring name = file_name.c_str();
  const std::wstring head = stem_of(target_name.c_str(), suffix_bytes(extension)) + L".";
  const std::wstring tail = std::wstring(L".") + extension;
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return 0;
  }
  const std::wstring middle = name.substr(head.size(), name.size() - head.size() - tail.size());
  const std::size_t dash = middle.find(L'-');
  if (dash == 0 || dash == std::wstring::npos || dash > 8 || middle.size() != dash + 1 + kRandomDigits) return 0;
  DWORD pid = 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (i == dash) continue;
    if (!is_hex(middle[i])) return 0;
    if (i < dash) pid = pid * 16 + static_cast<DWORD>(middle[i] <= L'9' ? middle[i] - L'0' : middle[i] - L'a' + 10);
  }
  return pid;
}

HANDLE vt_create_temporary_file(const VT_String& target, const wchar_t* extension, DWORD access, DWORD share,
                                VT_String* name) {
  std::wstring folder, target_name;
  split(target.c_str(), &folder, &target_name);
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const VT_String candidate_name = vt_temporary_file_name(target_name.c_str(), extension);
    if (candidate_name.empty()) {
      SetLastError(ERROR_GEN_FAILURE);
      return INVALID_HANDLE_VALUE;
    }
    const VT_String candidate = VT_String(folder.c_str()) + candidate_name;
    const HANDLE file =
        CreateFileW(candidate.c_str(), access, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      if (name) *name = candidate;
      return file;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

void vt_remove_stale_temporary_files(const VT_String& target, const wchar_t* extension) {
  std::wstring folder, target_name;
  split(target.c_str(), &folder, &target_name);
  WIN32_FIND_DATAW entry;
  // The whole folder is looked at: the target's name may hold the pattern's own characters.
  const HANDLE find = FindFirstFileW((folder + L"*." + extension).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const DWORD owner = vt_temporary_file_owner(entry.cFileName, target_name.c_str(), extension);
    if (owner == 0 || owner == self || process_runs(owner)) continue;
    DeleteFileW((folder + entry.cFileName).c_str());
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}
