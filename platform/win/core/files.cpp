// Files behind Windows handles. Share modes hold between the handles of this process (a table) and
// between processes (shared locks on bytes far beyond the file's content; Linux has no mandatory
// locks); every open, read, write, flush and rename goes through the platform's file system
// interface, where tests inject faults.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "file_io.h"
#include "kernel_internal.h"
#include "win/kernel.h"
#include "win/security.h"

namespace {

struct OpenFile {
  int fd = -1;
  int lock_fd = -1;   // a second descriptor that holds the share locks, when `fd` cannot; else -1
  std::wstring path;  // full Windows path, for fault rules
  DWORD access = 0;   // GENERIC_READ and/or GENERIC_WRITE
  DWORD share = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string delete_on_close;  // the Unix name to remove when the handle is closed; empty: none
};

struct HandleTable {
  std::mutex lock;
  // Shared, so that a call takes its file out of the table without copying the path.
  std::map<uintptr_t, std::shared_ptr<const OpenFile>> files;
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
    if (f->dev == dev && f->ino == ino && conflicts(*f, access, share)) return true;
  }
  return false;
}

// ---- Share modes between processes --------------------------------------------------------------
// Every handle holds shared locks, owned by its open file description, on four bytes far beyond any
// file's content: "open for reading", "open for writing", "does not share reading", "does not share
// writing". A new handle first takes its own bytes, then asks whether another description holds a
// byte that conflicts with them. Two handles that race both see each other and both fail (and a
// file the refused open made is taken away again); never do both succeed. Descriptions of this process count too, so the rule also covers _wfopen's streams.

constexpr off_t kShareLockBase = std::numeric_limits<off_t>::max() - 8;
enum Share_Byte { kReading, kWriting, kRefusesReading, kRefusesWriting, kShareByteCount };

enum class Cross_Share { held, conflict, unsupported };

Cross_Share take_share_locks(int lock_fd, DWORD access, DWORD share) {
  const bool holds[kShareByteCount] = {(access & GENERIC_READ) != 0, (access & GENERIC_WRITE) != 0,
                                       !(share & FILE_SHARE_READ), !(share & FILE_SHARE_WRITE)};
  for (int byte = 0; byte < kShareByteCount; ++byte) {
    if (!holds[byte]) continue;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase + byte;
    lock.l_len = 1;
    // Nobody takes a write lock on these bytes, so a failure means locks are not offered here.
    if (::fcntl(lock_fd, F_OFD_SETLK, &lock) != 0) return Cross_Share::unsupported;
  }
  // What each byte this handle holds conflicts with.
  static constexpr Share_Byte kOpposite[kShareByteCount] = {kRefusesReading, kRefusesWriting, kReading, kWriting};
  for (int byte = 0; byte < kShareByteCount; ++byte) {
    if (!holds[byte]) continue;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kShareLockBase + kOpposite[byte];
    probe.l_len = 1;
    if (::fcntl(lock_fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return Cross_Share::conflict;
  }
  return Cross_Share::held;
}

// Shared locks need a descriptor open for reading: a write-only one gets a reading twin (which never
// waits, should the file be a FIFO).
int lock_descriptor_for(int fd, int flags) {
  if ((flags & O_ACCMODE) != O_WRONLY) return fd;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// Removes the file of `fd` from `unix_file` when the name still leads to it.
void remove_if_still_named(int fd, const std::string& unix_file) {
  struct stat opened {}, named {};
  if (::fstat(fd, &opened) == 0 && ::stat(unix_file.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino) {
    ::unlink(unix_file.c_str());
  }
}

// Opens `unix_file` through the file layer with `flags`, takes the share locks of `access` and
// `share`, and only then truncates when `flags` ask for it, so that a refused open changes nothing.
// `was_there` says whether the file existed a moment before: if not, it is created as this open's
// own, so that a refused open also takes away the file it made (two plots racing for one new file
// both refuse, and neither may leave it behind); a file it creates gets exactly the permission bits
// `mode` when one is given (a security descriptor's access list is not narrowed by the umask).
// Answers the descriptor and its lock descriptor (-1 when it is the same or there is none), or -1
// with the Windows error (ERROR_SHARING_VIOLATION when another handle conflicts).
int open_with_share(const std::wstring& full, const std::string& unix_file, int flags, bool was_there, DWORD access,
                    DWORD share, std::optional<unsigned> mode, int* lock_fd_out, DWORD* error) {
  *lock_fd_out = -1;
  const bool creates = (flags & O_CREAT) && !(flags & O_EXCL) && !was_there;
  int fd = zwin::detail::file_system().open(full, unix_file, (flags & ~O_TRUNC) | (creates ? O_EXCL : 0),
                                            mode.value_or(0666), error);
  bool created = fd >= 0 && (creates || (flags & O_EXCL));
  if (fd < 0 && creates && (*error == ERROR_ALREADY_EXISTS || *error == ERROR_FILE_EXISTS)) {
    // Another open made it meanwhile: it is opened as an existing file.
    fd = zwin::detail::file_system().open(full, unix_file, flags & ~O_TRUNC & ~O_CREAT, 0666, error);
  }
  if (fd < 0) return -1;
  // Made with the bits less the umask, which only ever takes some away: now exactly the bits asked.
  if (created && mode) ::fchmod(fd, static_cast<mode_t>(*mode));
  // Opened without waiting; only a FIFO or a device keeps that (its reads then never wait either).
  struct stat opened {};
  const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  if (regular && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (!regular) flags &= ~O_TRUNC;  // there is no content to cut
  const int lock_fd = lock_descriptor_for(fd, flags);
  const Cross_Share held = lock_fd < 0 ? Cross_Share::unsupported : take_share_locks(lock_fd, access, share);
  if (held == Cross_Share::conflict) {
    if (created) remove_if_still_named(fd, unix_file);
    if (lock_fd != fd) ::close(lock_fd);
    ::close(fd);
    *error = ERROR_SHARING_VIOLATION;
    return -1;
  }
  if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
    *error = zwin::detail::error_from_errno(errno);
    if (lock_fd >= 0 && lock_fd != fd) ::close(lock_fd);
    ::close(fd);
    return -1;
  }
  if (lock_fd >= 0 && lock_fd != fd) {
    // Without locks here the twin holds nothing; drop it.
    if (held == Cross_Share::held) *lock_fd_out = lock_fd;
    else ::close(lock_fd);
  }
  return fd;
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

// The open file behind a handle (it stays valid while held, even if the handle is closed
// meanwhile); null when the handle names none.
std::shared_ptr<const OpenFile> lookup(HANDLE h) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.files.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.files.end()) return nullptr;
  return it->second;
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
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    default: return EIO;
  }
}

}  // namespace

extern "C" HANDLE WINAPI CreateFileW(LPCWSTR file_name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                     DWORD disposition, DWORD flags_and_attributes, HANDLE) {
  std::wstring full;
  std::string unix_file;
  if (!resolve(file_name, &full, &unix_file)) return INVALID_HANDLE_VALUE;
  bool valid_descriptor = true;
  const std::optional<unsigned> mode =
      zwin::detail::new_file_mode(security ? security->lpSecurityDescriptor : nullptr, &valid_descriptor);
  if (!valid_descriptor) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return INVALID_HANDLE_VALUE;
  }
  access = normal_access(access);
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
      (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }

  HandleTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  // A new file, or an open that follows no link, looks at the name itself: a link there, dangling or
  // not, is something that exists.
  const bool no_follow = (flags_and_attributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
  struct stat st;
  const bool existed =
      (disposition == CREATE_NEW || no_follow ? ::lstat(unix_file.c_str(), &st) : ::stat(unix_file.c_str(), &st)) == 0;
  if (existed && disposition == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (existed && S_ISLNK(st.st_mode)) {
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
  }
  if (existed && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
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
  // Opening never waits for the other end of a FIFO or for a device.
  flags |= O_NONBLOCK;
  if (no_follow) flags |= O_NOFOLLOW;

  DWORD error = ERROR_SUCCESS;
  int lock_fd = -1;
  const int fd = open_with_share(full, unix_file, flags, existed, access, share, mode, &lock_fd, &error);
  if (fd < 0) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  struct stat opened {};
  ::fstat(fd, &opened);
  const bool delete_on_close = (flags_and_attributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  auto file = std::make_shared<const OpenFile>(OpenFile{fd, lock_fd, full, access, share, opened.st_dev, opened.st_ino,
                                                        delete_on_close ? unix_file : std::string()});
  const uintptr_t value = t.next;
  t.next += 4;
  t.files.emplace(value, std::move(file));
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(value);
}

extern "C" BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read) *read = 0;
  const auto f = lookup(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (overlapped || (!buffer && to_read)) {
    SetLastError(overlapped ? ERROR_INVALID_PARAMETER : ERROR_NOACCESS);
    return FALSE;
  }
  if (!(f->access & GENERIC_READ)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::size_t done = 0;
  const DWORD error = zwin::detail::file_system().read(f->path, f->fd, buffer, to_read, &done);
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
  const auto f = lookup(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (overlapped || (!buffer && to_write)) {
    SetLastError(overlapped ? ERROR_INVALID_PARAMETER : ERROR_NOACCESS);
    return FALSE;
  }
  if (!(f->access & GENERIC_WRITE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::size_t done = 0;
  const DWORD error = zwin::detail::file_system().write(f->path, f->fd, buffer, to_write, &done);
  if (written) *written = static_cast<DWORD>(done);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD move_method) {
  const auto f = lookup(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  const long long move = distance_high
      ? static_cast<long long>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                               static_cast<uint32_t>(distance))
      : static_cast<long long>(distance);
  long long base = 0;
  if (move_method == FILE_CURRENT) {
    base = ::lseek(f->fd, 0, SEEK_CUR);
  } else if (move_method == FILE_END) {
    struct stat st;
    base = ::fstat(f->fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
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
  if (::lseek(f->fd, target, SEEK_SET) < 0) {
    SetLastError(zwin::detail::error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distance_high) *distance_high = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target & 0xFFFFFFFFLL);
}

extern "C" DWORD WINAPI GetFileSize(HANDLE file, LPDWORD size_high) {
  const auto f = lookup(file);
  struct stat st;
  if (!f || ::fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size_high) *size_high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE file) {
  const auto f = lookup(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(f->access & GENERIC_WRITE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const DWORD error = zwin::detail::file_system().flush(f->path, f->fd);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI CloseHandle(HANDLE object) {
  int fd = -1;
  {
    HandleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.files.find(reinterpret_cast<uintptr_t>(object));
    if (it == t.files.end()) {
      if (zwin::detail::close_process_handle(object)) return TRUE;
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    fd = it->second->fd;
    if (!it->second->delete_on_close.empty()) remove_if_still_named(fd, it->second->delete_on_close);
    if (it->second->lock_fd >= 0) ::close(it->second->lock_fd);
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

extern "C" BOOL WINAPI MoveFileExW(LPCWSTR existing_file, LPCWSTR new_file, DWORD flags) {
  if (!new_file || (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH | MOVEFILE_COPY_ALLOWED))) {
    SetLastError(ERROR_INVALID_PARAMETER);  // delayed moves and deleting through a move are not offered
    return FALSE;
  }
  std::wstring from, to;
  std::string unix_from, unix_to;
  if (!resolve(existing_file, &from, &unix_from) || !resolve(new_file, &to, &unix_to)) return FALSE;
  HandleTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  struct stat source, target;
  if (::lstat(unix_from.c_str(), &source) != 0) {
    SetLastError(errno == ENOENT ? zwin::detail::not_found_error(unix_from) : zwin::detail::error_from_errno(errno));
    return FALSE;
  }
  const bool target_exists = ::lstat(unix_to.c_str(), &target) == 0;
  const bool same_file = target_exists && source.st_dev == target.st_dev && source.st_ino == target.st_ino;
  if (same_file) flags |= MOVEFILE_REPLACE_EXISTING;  // a move onto itself changes nothing and succeeds
  if (target_exists && !same_file) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // A folder, or a read-only file (no write bit at all), is not replaced, as Windows refuses it.
    if (S_ISDIR(target.st_mode) || (S_ISREG(target.st_mode) && (target.st_mode & 0222) == 0)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  for (const auto& [h, f] : t.files) {
    if (f->share & FILE_SHARE_DELETE) continue;
    if (f->dev == source.st_dev && f->ino == source.st_ino) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
    if (target_exists && f->dev == target.st_dev && f->ino == target.st_ino) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  const DWORD error = zwin::detail::file_system().replace(from, to, unix_from, unix_to, flags);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL WINAPI ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID,
                                    LPVOID) {
  if (backup || !replaced || !replacement || (flags & ~REPLACEFILE_WRITE_THROUGH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring to, from;
  std::string unix_to, unix_from;
  if (!resolve(replaced, &to, &unix_to) || !resolve(replacement, &from, &unix_from)) return FALSE;
  HandleTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  struct stat target {
  }, source{};
  if (::lstat(unix_to.c_str(), &target) != 0 || ::lstat(unix_from.c_str(), &source) != 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : zwin::detail::error_from_errno(errno));
    return FALSE;
  }
  if (!S_ISREG(source.st_mode) || S_ISDIR(target.st_mode) ||
      (S_ISREG(target.st_mode) && (target.st_mode & 0222) == 0)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  for (const auto& [h, f] : t.files) {
    if (f->share & FILE_SHARE_DELETE) continue;
    if ((f->dev == source.st_dev && f->ino == source.st_ino) || (f->dev == target.st_dev && f->ino == target.st_ino)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  // The permission bits of the file replaced (a link at its name has none of its own to give).
  if (S_ISREG(target.st_mode)) {
    const int fd = ::open(unix_from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool kept = fd >= 0 && ::fchmod(fd, target.st_mode & 0777) == 0;
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!kept) {
      SetLastError(zwin::detail::error_from_errno(err));
      return FALSE;
    }
  }
  const DWORD move = MOVEFILE_REPLACE_EXISTING | ((flags & REPLACEFILE_WRITE_THROUGH) ? MOVEFILE_WRITE_THROUGH : 0u);
  const DWORD error = zwin::detail::file_system().replace(from, to, unix_from, unix_to, move);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetFileAttributesW(LPCWSTR file_name) {
  std::wstring full;
  std::string unix_file;
  if (!resolve(file_name, &full, &unix_file)) return INVALID_FILE_ATTRIBUTES;
  struct stat named {
  }, st{};
  if (::lstat(unix_file.c_str(), &named) != 0) {
    SetLastError(errno == ENOENT ? zwin::detail::not_found_error(unix_file) : zwin::detail::error_from_errno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (::stat(unix_file.c_str(), &st) != 0) st = named;  // a dangling link: the link's own
  DWORD attributes = 0;
  if (S_ISLNK(named.st_mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

namespace zwin::detail {

bool stat_of_handle(HANDLE handle, struct stat* st) {
  const auto f = lookup(handle);
  return f && ::fstat(f->fd, st) == 0;
}

}  // namespace zwin::detail

extern "C" DWORD WINAPI GetFileType(HANDLE file) {
  const auto f = lookup(file);
  struct stat st;
  if (!f || ::fstat(f->fd, &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(NO_ERROR);
  if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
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
    if (f->dev == st.st_dev && f->ino == st.st_ino && !(f->share & FILE_SHARE_DELETE)) {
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

namespace {

// The stream of _wfopen: its reads and writes go through the platform's file layer.
struct Stream_Cookie {
  int fd;
  int lock_fd;  // -1 when `fd` holds the share locks itself
  std::wstring path;
};

ssize_t stream_read(void* cookie, char* buffer, size_t size) {
  auto* c = static_cast<Stream_Cookie*>(cookie);
  std::size_t done = 0;
  const DWORD error = zwin::detail::file_system().read(c->path, c->fd, buffer, size, &done);
  if (error != ERROR_SUCCESS) {
    errno = errno_from_error(error);
    return -1;
  }
  return static_cast<ssize_t>(done);
}

// A short count marks the stream as failed (stdio does not retry it).
ssize_t stream_write(void* cookie, const char* buffer, size_t size) {
  auto* c = static_cast<Stream_Cookie*>(cookie);
  std::size_t done = 0;
  const DWORD error = zwin::detail::file_system().write(c->path, c->fd, buffer, size, &done);
  if (error != ERROR_SUCCESS) {
    errno = errno_from_error(error);
    return done > 0 ? static_cast<ssize_t>(done) : -1;
  }
  return static_cast<ssize_t>(done);
}

int stream_seek(void* cookie, off64_t* offset, int whence) {
  const off64_t at = ::lseek64(static_cast<Stream_Cookie*>(cookie)->fd, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int stream_close(void* cookie) {
  auto* c = static_cast<Stream_Cookie*>(cookie);
  if (c->lock_fd >= 0) ::close(c->lock_fd);
  const int result = ::close(c->fd);
  delete c;
  return result == 0 || errno == EINTR ? 0 : -1;
}

}  // namespace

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
  DWORD access = 0;
  switch (mode[0]) {
    case L'r': flags = plus ? O_RDWR : O_RDONLY; stdio_mode = "r"; access = GENERIC_READ; break;
    case L'w':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
      stdio_mode = "w";
      access = GENERIC_WRITE;
      break;
    case L'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; stdio_mode = "a"; access = GENERIC_WRITE; break;
    default: errno = EINVAL; return nullptr;
  }
  if (plus) {
    stdio_mode += '+';
    access = GENERIC_READ | GENERIC_WRITE;
  }
  struct stat st;
  const bool existed = ::stat(unix_file.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    errno = EACCES;
    return nullptr;
  }
  // The C runtime's streams share everything; a handle that refuses their access still stops them.
  DWORD error = ERROR_SUCCESS;
  int lock_fd = -1;
  const int fd =
      open_with_share(full, unix_file, flags | O_NONBLOCK, existed, access,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, std::nullopt, &lock_fd, &error);
  if (fd < 0) {
    errno = errno_from_error(error);
    return nullptr;
  }
  auto* cookie = new Stream_Cookie{fd, lock_fd, full};
  FILE* stream = ::fopencookie(cookie, stdio_mode.c_str(), {stream_read, stream_write, stream_seek, stream_close});
  if (!stream) {
    const int err = errno;
    stream_close(cookie);
    errno = err;
  }
  return stream;
}

extern "C" DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
