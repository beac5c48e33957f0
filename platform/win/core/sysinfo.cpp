// Version, user and computer name, from settings of the platform or from the Linux system.
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cwctype>
#include <mutex>
#include <vector>

#include "kernel_internal.h"
#include "win/kernel.h"

namespace {

struct SystemSettings {
  std::mutex lock;
  zwin::WindowsVersion version;
  bool version_fails = false;
  std::optional<std::wstring> user_name;
  std::optional<std::wstring> computer_name;
};

SystemSettings& settings() {
  static SystemSettings* s = new SystemSettings;
  return *s;
}

std::optional<std::wstring> linux_user_name() {
  std::vector<char> buf(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name[0]) {
    return zwin::detail::from_utf8(found->pw_name);
  }
  for (const char* var : {"USER", "LOGNAME"}) {
    const char* value = std::getenv(var);
    if (value && value[0]) return zwin::detail::from_utf8(value);
  }
  return std::nullopt;
}

// The host name's first label in capitals, cut to the 15 characters of a Windows computer name.
std::wstring linux_computer_name() {
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof(host) - 1) != 0) return L"LOCALHOST";
  std::wstring name = zwin::detail::from_utf8(host);
  name = name.substr(0, name.find(L'.'));
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  return name.empty() ? L"LOCALHOST" : name;
}

}  // namespace

extern "C" BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  SystemSettings& s = settings();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.version_fails) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  info->dwMajorVersion = s.version.major;
  info->dwMinorVersion = s.version.minor;
  info->dwBuildNumber = s.version.build;
  info->dwPlatformId = s.version.platform_id;
  // UTF-16, cut to 127 units and terminated.
  std::size_t out = 0;
  for (wchar_t c : s.version.service_pack) {
    const auto code = static_cast<uint32_t>(c);
    const std::size_t units = code > 0xFFFF ? 2 : 1;
    if (out + units > 127) break;
    if (units == 2) {
      info->szCSDVersion[out++] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      info->szCSDVersion[out++] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      info->szCSDVersion[out++] = static_cast<char16_t>(code);
    }
  }
  for (std::size_t i = out; i < 128; ++i) info->szCSDVersion[i] = u'\0';
  return TRUE;
}

extern "C" BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::wstring> name;
  {
    SystemSettings& s = settings();
    std::lock_guard<std::mutex> guard(s.lock);
    name = s.user_name;
  }
  if (!name) name = linux_user_name();
  if (!name) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  const auto needed = static_cast<DWORD>(name->size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::wmemcpy(buffer, name->c_str(), needed);
  *size = needed;
  return TRUE;
}

extern "C" BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::wstring> name;
  {
    SystemSettings& s = settings();
    std::lock_guard<std::mutex> guard(s.lock);
    name = s.computer_name;
  }
  if (!name) name = linux_computer_name();
  if (!buffer || *size <= name->size()) {
    *size = static_cast<DWORD>(name->size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::wmemcpy(buffer, name->c_str(), name->size() + 1);
  *size = static_cast<DWORD>(name->size());
  return TRUE;
}

namespace zwin {

void set_windows_version(const WindowsVersion& version) {
  SystemSettings& s = settings();
  std::lock_guard<std::mutex> guard(s.lock);
  s.version = version;
}

void set_version_query_fails(bool fails) {
  SystemSettings& s = settings();
  std::lock_guard<std::mutex> guard(s.lock);
  s.version_fails = fails;
}

void set_user_name(const std::optional<std::wstring>& name) {
  SystemSettings& s = settings();
  std::lock_guard<std::mutex> guard(s.lock);
  s.user_name = name;
}

void set_computer_name(const std::optional<std::wstring>& name) {
  SystemSettings& s = settings();
  std::lock_guard<std::mutex> guard(s.lock);
  s.computer_name = name;
}

void reset_platform_settings() {
  for (wchar_t letter = L'A'; letter <= L'Y'; ++letter) unmap_drive(letter);
  {
    SystemSettings& s = settings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.version = WindowsVersion{};
    s.version_fails = false;
    s.user_name.reset();
    s.computer_name.reset();
  }
  remove_module_redirects();
  detail::forget_random_bytes();
  fault::reset();
}

}  // namespace zwin
