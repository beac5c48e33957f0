// Files behind Windows handles. Share modes are kept between the handles of this process (Linux has
// no mandatory locks); every open, read and write goes through the platform's file system interface,
// where tests inject faults.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <mutex>
#include <vector>

#include "file_io.h"
#include "kernel_internal.h"
#include "win/kernel.h"

namespace {

struct OpenFile {
  int fd = -1;
  std::wstring path;  // full Windows path, for fault rules
  DWORD access = 0;   // GENERIC_READ and/or GENERIC_WRITE
  DWORD share = 0;
  dev_t dev = 0;
  ino_t ino = 0;
};

struct HandleTable {
  std::mutex lock;
  std::map<uintptr_t, OpenFile> files;
  uintptr_t next = 0x1000;  // handle values are multiples of 4 and never reused
};

HandleTable& table() {
  static HandleTable* t = new HandleTable;  // outlives static destructors that close files
  return *t;
}

DWORD normal_access(DWORD access) {
  if (access & GENERIC_ALL) access |= GENERIC_READ | GENERIC_WRITE;
  return access & (GENERIC_READ | GENERIC_WRITE);
}

// Whether a new handle with `access` and `share` may open a file that `other` holds open.
bool conflicts(const OpenFile& other, DWORD access, DWORD share) {
  if ((access & GENERIC_READ) && !(other.share & FILE_SHARE_READ)) return true;
  if ((access & GENERIC_WRITE) && !(other.share & FILE_SHARE_WRITE)) return true;
  if ((other.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return true;
  if ((other.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return true;
  return false;
}

// Requires the table's lock.
bool sharing_violated(dev_t dev, ino_t ino, DWORD access, DWORD share) {
  for (const auto& [h, f] : table().files) {
    if (f.dev == dev && f.ino == ino && conflicts(f, access, share)) return true;
  }
  return false;
}

// The full Windows path and its Unix file, or the error that names why there is none.
bool resolve(LPCWSTR name, std::wstring* full, std::string* unix_file) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::optional<std::wstring> f = zwin::detail::full_windows_path(name);
  std::optional<std::string> u = f ? zwin::detail::unix_of_full(*f) : std::nullopt;
  if (!u) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  *full = *f;
  *unix_file = *u;
  return true;
}

// The open file behind a handle, copied out under the lock; false when the handle names none.
bool lookup(HANDLE h, OpenFile* out) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.files.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.files.end()) return false;
  *out = it->second;
  return true;
}

int errno_from_error(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

}  // namespace

extern "C" HANDLE WINAPI CreateFileW(LPCWSTR file_name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES,
                                     DWORD disposition, DWORD, HANDLE) {
  std::wstring full;
  std::string unix_file;
  if (!resolve(file_name, &full, &unix_file)) return INVALID_HANDLE_VALUE;
  access = normal_access(access);
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
      (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }

  HandleTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  struct stat st;
  const bool existed = ::stat(unix_file.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (existed && disposition == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (!existed && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    SetLastError(zwin::detail::not_found_error(unix_file));
    return INVALID_HANDLE_VALUE;
  }
  // Checked before opening, so that a refused open truncates nothing.
  if (existed && sharing_violated(st.st_dev, st.st_ino, access, share)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }

  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  int flags = (access == (GENERIC_READ | GENERIC_WRITE) || (truncates && access != GENERIC_WRITE)) ? O_RDWR
              : access == GENERIC_WRITE                                                            ? O_WRONLY
                                                                                                   : O_RDONLY;
  if (disposition == CREATE_NEW) flags |= O_CREAT | O_EXCL;
  if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) flags |= O_CREAT;
  if (truncates) flags |= O_TRUNC;

  DWORD error = ERROR_SUCCESS;
  const int fd = zwin::detail::file_system().open(full, unix_file, flags, &error);
  if (fd < 0) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  struct stat opened {};
  ::fstat(fd, &opened);
  OpenFile file{fd, full, access, share, opened.st_dev, opened.st_ino};
  const uintptr_t value = t.next;
  t.next += 4;
  t.files.emplace(value, std::move(file));
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(value);
}

extern "C" BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read) *read = 0;
  OpenFile f;
  if (!lookup(file, &f)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (overlapped || (!buffer && to_read)) {
    SetLastError(overlapped ? ERROR_INVALID_PARAMETER : ERROR_NOACCESS);
    return FALSE;
  }
  if (!(f.access & GENERIC_READ)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::size_t done = 0;
  const DWORD error = zwin::detail::file_system().read(f.path, f.fd, buffer, to_read, &done);
  if (read) *read = static_cast<DWORD>(done);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD to_write, LPDWORD written,
                                 LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  OpenFile f;
  if (!lookup(file, &f)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (overlapped || (!buffer && to_write)) {
    SetLastError(overlapped ? ERROR_INVALID_PARAMETER : ERROR_NOACCESS);
    return FALSE;
  }
  if (!(f.access & GENERIC_WRITE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::size_t done = 0;
  const DWORD error = zwin::detail::file_system().write(f.path, f.fd, buffer, to_write, &done);
  if (written) *written = static_cast<DWORD>(done);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD move_method) {
  OpenFile f;
  if (!lookup(file, &f)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  const long long move = distance_high
                             ? static_cast<long long>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                                      static_cast<uint32_t>(distance))
                             : static_cast<long long>(distance);
  long long base = 0;
  if (move_method == FILE_CURRENT) {
    base = ::lseek(f.fd, 0, SEEK_CUR);
  } else if (move_method == FILE_END) {
    struct stat st;
    base = ::fstat(f.fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  } else if (move_method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    SetLastError(zwin::detail::error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if ((move > 0 && base > LLONG_MAX - move) || base + move < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  const long long target = base + move;
  if (!distance_high && target > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(f.fd, target, SEEK_SET) < 0) {
    SetLastError(zwin::detail::error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distance_high) *distance_high = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target & 0xFFFFFFFFLL);
}

extern "C" DWORD WINAPI GetFileSize(HANDLE file, LPDWORD size_high) {
  OpenFile f;
  struct stat st;
  if (!lookup(file, &f) || ::fstat(f.fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size_high) *size_high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

extern "C" BOOL WINAPI CloseHandle(HANDLE object) {
  int fd;
  {
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.files.find(reinterpret_cast<uintptr_t>(object));
    if (it == t.files.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    fd = it->second.fd;
    t.files.erase(it);
  }
  if (::close(fd) != 0 && errno != EINTR) {
    SetLastError(zwin::detail::error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI CopyFileW(LPCWSTR existing_file, LPCWSTR new_file, BOOL fail_if_exists) {
  HANDLE from = CreateFileW(existing_file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (from == INVALID_HANDLE_VALUE) return FALSE;
  HANDLE to = CreateFileW(new_file, GENERIC_WRITE, 0, nullptr, fail_if_exists ? CREATE_NEW : CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (to == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    CloseHandle(from);
    SetLastError(error);
    return FALSE;
  }
  std::vector<char> chunk(64 * 1024);
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      error = GetLastError();
      break;
    }
    if (got == 0) break;
    DWORD put = 0;
    if (!WriteFile(to, chunk.data(), got, &put, nullptr)) {
      error = GetLastError();
      break;
    }
    if (put != got) {
      error = ERROR_DISK_FULL;
      break;
    }
  }
  CloseHandle(from);
  if (!CloseHandle(to) && error == ERROR_SUCCESS) error = GetLastError();
  if (error != ERROR_SUCCESS) {
    DeleteFileW(new_file);
    SetLastError(error);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR file_name) {
  std::wstring full;
  std::string unix_file;
  if (!resolve(file_name, &full, &unix_file)) return FALSE;
  HandleTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  struct stat st;
  if (::lstat(unix_file.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? zwin::detail::not_found_error(unix_file) : zwin::detail::error_from_errno(errno));
    return FALSE;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  for (const auto& [h, f] : t.files) {
    if (f.dev == st.st_dev && f.ino == st.st_ino && !(f.share & FILE_SHARE_DELETE)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  if (::unlink(unix_file.c_str()) != 0) {
    SetLastError(zwin::detail::error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
  const char* env = std::getenv("TMPDIR");
  std::wstring folder = zwin::windows_path(env && env[0] == '/' ? env : "/tmp");
  if (folder.back() != L'\\') folder += L'\\';
  if (!buffer || size <= folder.size()) return static_cast<DWORD>(folder.size() + 1);
  std::wmemcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<DWORD>(folder.size());
}

extern "C" FILE* _wfopen(const wchar_t* file_name, const wchar_t* mode) {
  std::wstring full;
  std::string unix_file;
  if (!mode || !resolve(file_name, &full, &unix_file)) {
    errno = mode ? ENOENT : EINVAL;
    return nullptr;
  }
  // The first letter says what; "+", "b", "t" and "x" may follow; ",ccs=..." is not offered.
  int flags = 0;
  std::string stdio_mode;
  bool plus = false, exclusive = false;
  for (const wchar_t* m = mode + 1; *m; ++m) {
    if (*m == L'+') {
      plus = true;
    } else if (*m == L'x') {
      exclusive = true;
    } else if (*m != L'b' && *m != L't') {
      errno = EINVAL;
      return nullptr;
    }
  }
  switch (mode[0]) {
    case L'r': flags = plus ? O_RDWR : O_RDONLY; stdio_mode = "r"; break;
    case L'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0); stdio_mode = "w"; break;
    case L'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; stdio_mode = "a"; break;
    default: errno = EINVAL; return nullptr;
  }
  if (plus) stdio_mode += '+';
  struct stat st;
  if (::stat(unix_file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EACCES;
    return nullptr;
  }
  DWORD error = ERROR_SUCCESS;
  const int fd = zwin::detail::file_system().open(full, unix_file, flags, &error);
  if (fd < 0) {
    errno = errno_from_error(error);
    return nullptr;
  }
  FILE* stream = ::fdopen(fd, stdio_mode.c_str());
  if (!stream) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return stream;
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE file) {
  OpenFile f;
  if (!lookup(file, &f)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (::fsync(f.fd) != 0) {
    SetLastError(zwin::detail::error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI MoveFileExW(LPCWSTR existing_file, LPCWSTR new_file, DWORD flags) {
  std::wstring from_full, to_full;
  std::string from_unix, to_unix;
  if (!resolve(existing_file, &from_full, &from_unix) || !resolve(new_file, &to_full, &to_unix)) return FALSE;
  if (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HandleTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  struct stat from_st, to_st;
  if (::lstat(from_unix.c_str(), &from_st) != 0) {
    SetLastError(errno == ENOENT ? zwin::detail::not_found_error(from_unix) : zwin::detail::error_from_errno(errno));
    return FALSE;
  }
  const bool target_exists = ::lstat(to_unix.c_str(), &to_st) == 0;
  if (S_ISDIR(from_st.st_mode) || (target_exists && S_ISDIR(to_st.st_mode))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (target_exists && !(flags & MOVEFILE_REPLACE_EXISTING)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  for (const auto& [h, f] : t.files) {
    const bool source = f.dev == from_st.st_dev && f.ino == from_st.st_ino;
    const bool target = target_exists && f.dev == to_st.st_dev && f.ino == to_st.st_ino;
    if ((source || target) && !(f.share & FILE_SHARE_DELETE)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  if (::rename(from_unix.c_str(), to_unix.c_str()) != 0) {
    SetLastError(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : zwin::detail::error_from_errno(errno));
    return FALSE;
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    const std::size_t slash = to_unix.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to_unix.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
