// The Restart Manager's list of the processes that hold a file open. Linux underneath: the open
// descriptors of every process this user may look at (/proc/<pid>/fd), matched by device and inode,
// so a file is found whatever name each process opened it by.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel_internal.h"
#include "win/security.h"

namespace {

struct Sessions {
  std::mutex lock;
  std::map<DWORD, std::vector<std::string>> files;  // the Unix files of each session
  DWORD next = 1;
};

Sessions& sessions() {
  static Sessions* s = new Sessions;
  return *s;
}

// Every entry of a folder whose name is a number.
std::vector<std::string> numbered_entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

// The processes, by id and program name, that have one of `files` open.
std::vector<std::pair<DWORD, std::string>> holders(const std::set<std::pair<dev_t, ino_t>>& files) {
  std::vector<std::pair<DWORD, std::string>> found;
  for (const std::string& pid : numbered_entries("/proc")) {
    const std::string fds = "/proc/" + pid + "/fd";
    for (const std::string& fd : numbered_entries(fds)) {
      struct stat st {};
      if (::stat((fds + "/" + fd).c_str(), &st) != 0 || !files.count({st.st_dev, st.st_ino})) continue;
      std::string name;
      std::ifstream comm("/proc/" + pid + "/comm");
      std::getline(comm, name);
      found.emplace_back(static_cast<DWORD>(std::strtoul(pid.c_str(), nullptr, 10)), name);
      break;
    }
  }
  return found;
}

}  // namespace

extern "C" DWORD WINAPI RmStartSession(DWORD* session, DWORD flags, WCHAR session_key[]) {
  if (!session || flags != 0 || !session_key) return ERROR_INVALID_PARAMETER;
  Sessions& s = sessions();
  std::lock_guard<std::mutex> guard(s.lock);
  *session = s.next++;
  s.files[*session];
  std::swprintf(session_key, CCH_RM_SESSION_KEY + 1, L"%032x", static_cast<unsigned>(*session));
  return ERROR_SUCCESS;
}

extern "C" DWORD WINAPI RmRegisterResources(DWORD session, UINT file_count, LPCWSTR files[], UINT application_count,
                                            RM_UNIQUE_PROCESS*, UINT service_count, LPCWSTR[]) {
  if ((file_count > 0 && !files) || application_count != 0 || service_count != 0) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> unix_files;
  for (UINT i = 0; i < file_count; ++i) {
    if (!files[i]) return ERROR_INVALID_PARAMETER;
    const std::optional<std::wstring> full = zwin::detail::full_windows_path(files[i]);
    const std::optional<std::string> unix_file = full ? zwin::detail::unix_of_full(*full) : std::nullopt;
    if (unix_file) unix_files.push_back(*unix_file);  // a name that leads nowhere is held by nobody
  }
  Sessions& s = sessions();
  std::lock_guard<std::mutex> guard(s.lock);
  const auto it = s.files.find(session);
  if (it == s.files.end()) return ERROR_INVALID_HANDLE;
  it->second.insert(it->second.end(), unix_files.begin(), unix_files.end());
  return ERROR_SUCCESS;
}

extern "C" DWORD WINAPI RmGetList(DWORD session, UINT* needed, UINT* count, RM_PROCESS_INFO affected[],
                                  LPDWORD reasons) {
  if (!needed || !count || (*count > 0 && !affected) || !reasons) return ERROR_INVALID_PARAMETER;
  std::set<std::pair<dev_t, ino_t>> files;
  {
    Sessions& s = sessions();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto it = s.files.find(session);
    if (it == s.files.end()) return ERROR_INVALID_HANDLE;
    for (const std::string& file : it->second) {
      struct stat st {};
      if (::stat(file.c_str(), &st) == 0) files.insert({st.st_dev, st.st_ino});
    }
  }
  *reasons = 0;
  const std::vector<std::pair<DWORD, std::string>> found = files.empty() ? decltype(found){} : holders(files);
  *needed = static_cast<UINT>(found.size());
  if (*count < found.size()) return ERROR_MORE_DATA;
  *count = static_cast<UINT>(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    RM_PROCESS_INFO& info = affected[i];
    info = RM_PROCESS_INFO{};
    info.Process.dwProcessId = found[i].first;
    const std::wstring name = zwin::detail::from_utf8(found[i].second).substr(0, CCH_RM_MAX_APP_NAME);
    std::wmemcpy(info.strAppName, name.c_str(), name.size() + 1);
    info.ApplicationType = RmConsole;
  }
  return ERROR_SUCCESS;
}

extern "C" DWORD WINAPI RmEndSession(DWORD session) {
  Sessions& s = sessions();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.files.erase(session) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
