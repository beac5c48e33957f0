// The system's file calls, and the fault-injecting variant in front of them that the platform uses.
// With no rule armed, a call costs the fault layer one atomic load: no lock, no scan of the rules.
#include "file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "kernel_internal.h"
#include "win/kernel.h"

namespace {

class PosixFileSystem : public zwin::detail::FileSystem {
 public:
  int open(const std::wstring&, const std::string& unix_file, int flags, unsigned mode, DWORD* error) override {
    int fd;
    do {
      fd = ::open(unix_file.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int err = errno;
      *error = err == ENOENT ? zwin::detail::not_found_error(unix_file) : zwin::detail::error_from_errno(err);
    }
    return fd;
  }

  DWORD read(const std::wstring&, int fd, void* buffer, std::size_t n, std::size_t* done) override {
    *done = 0;
    while (*done < n) {
      const ssize_t got = ::read(fd, static_cast<char*>(buffer) + *done, n - *done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return zwin::detail::error_from_errno(errno);
      if (got == 0) break;
      *done += static_cast<std::size_t>(got);
    }
    return ERROR_SUCCESS;
  }

  DWORD write(const std::wstring&, int fd, const void* buffer, std::size_t n, std::size_t* done) override {
    *done = 0;
    while (*done < n) {
      const ssize_t put = ::write(fd, static_cast<const char*>(buffer) + *done, n - *done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return zwin::detail::error_from_errno(errno);
      *done += static_cast<std::size_t>(put);
    }
    return ERROR_SUCCESS;
  }

  DWORD flush(const std::wstring&, int fd) override {
    return ::fsync(fd) == 0 ? ERROR_SUCCESS : zwin::detail::error_from_errno(errno);
  }

  DWORD replace(const std::wstring&, const std::wstring&, const std::string& unix_from, const std::string& unix_to,
                DWORD flags) override {
    const unsigned how = (flags & MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, unix_from.c_str(), AT_FDCWD, unix_to.c_str(), how) != 0) {
      const int err = errno;
      if (err == EEXIST) return ERROR_ALREADY_EXISTS;
      if (err == EXDEV) return ERROR_NOT_SAME_DEVICE;
      if (err == ENOENT) {
        struct stat st;
        return ::lstat(unix_from.c_str(), &st) == 0 ? ERROR_PATH_NOT_FOUND : zwin::detail::not_found_error(unix_from);
      }
      return zwin::detail::error_from_errno(err);
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
      const std::size_t slash = unix_to.rfind('/');
      const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : unix_to.substr(0, slash);
      const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0) return zwin::detail::error_from_errno(errno);
      // Some file systems cannot sync a folder (EINVAL); their renames are as durable as they get.
      const int err = ::fsync(dir) == 0 ? 0 : errno;
      ::close(dir);
      if (err != 0 && err != EINVAL) return zwin::detail::error_from_errno(err);
    }
    return ERROR_SUCCESS;
  }
};

bool contains(const std::wstring& path, const std::wstring& part) {
  return part.empty() || path.find(part) != std::wstring::npos;
}

// Passes every call to the system unless an armed rule matches it.
class FaultyFileSystem : public zwin::detail::FileSystem {
 public:
  void arm(const zwin::fault::Rule& rule) {
    std::lock_guard<std::mutex> guard(lock_);
    rules_.push_back({rule, rule.nth > 0 ? rule.nth : 1});
    armed_.store(rules_.size(), std::memory_order_release);
  }
  void reset() {
    std::lock_guard<std::mutex> guard(lock_);
    rules_.clear();
    armed_.store(0, std::memory_order_release);
    fired_ = 0;
  }
  int fired() {
    std::lock_guard<std::mutex> guard(lock_);
    return fired_;
  }

  int open(const std::wstring& path, const std::string& unix_file, int flags, unsigned mode, DWORD* error) override {
    if (auto rule = take(zwin::fault::Op::open, path)) {
      *error = rule->error ? rule->error : ERROR_ACCESS_DENIED;
      return -1;
    }
    return system_.open(path, unix_file, flags, mode, error);
  }

  DWORD read(const std::wstring& path, int fd, void* buffer, std::size_t n, std::size_t* done) override {
    if (auto rule = take(zwin::fault::Op::read, path)) {
      if (rule->short_bytes < 0) {
        *done = 0;
        return rule->error ? rule->error : ERROR_READ_FAULT;
      }
      n = std::min<std::size_t>(n, static_cast<std::size_t>(rule->short_bytes));
    }
    return system_.read(path, fd, buffer, n, done);
  }

  DWORD write(const std::wstring& path, int fd, const void* buffer, std::size_t n, std::size_t* done) override {
    if (auto rule = take(zwin::fault::Op::write, path)) {
      if (rule->short_bytes < 0) {
        *done = 0;
        return rule->error ? rule->error : ERROR_DISK_FULL;
      }
      n = std::min<std::size_t>(n, static_cast<std::size_t>(rule->short_bytes));
    }
    return system_.write(path, fd, buffer, n, done);
  }

  DWORD flush(const std::wstring& path, int fd) override {
    if (auto rule = take(zwin::fault::Op::flush, path)) return rule->error ? rule->error : ERROR_WRITE_FAULT;
    return system_.flush(path, fd);
  }

  DWORD replace(const std::wstring& from, const std::wstring& to, const std::string& unix_from,
                const std::string& unix_to, DWORD flags) override {
    if (auto rule = take(zwin::fault::Op::replace, from, &to)) return rule->error ? rule->error : ERROR_ACCESS_DENIED;
    return system_.replace(from, to, unix_from, unix_to, flags);
  }

 private:
  struct Armed {
    zwin::fault::Rule rule;
    int countdown;
  };

  // Counts this call against every matching rule; answers the first rule that fires (and disarms it).
  // A call matches a rule when `path` (or `other_path`) contains the rule's text.
  std::optional<zwin::fault::Rule> take(zwin::fault::Op op, const std::wstring& path,
                                        const std::wstring* other_path = nullptr) {
    if (armed_.load(std::memory_order_acquire) == 0) return std::nullopt;
    std::lock_guard<std::mutex> guard(lock_);
    std::optional<zwin::fault::Rule> hit;
    for (auto it = rules_.begin(); it != rules_.end();) {
      const bool matches = it->rule.op == op && (contains(path, it->rule.path_contains) ||
                                                 (other_path && contains(*other_path, it->rule.path_contains)));
      if (matches && it->countdown > 1) {
        --it->countdown;
      } else if (matches && !hit) {
        hit = it->rule;
        ++fired_;
        it = rules_.erase(it);
        continue;
      }  // a rule due on the same call as another fires at the next matching call
      ++it;
    }
    armed_.store(rules_.size(), std::memory_order_release);
    return hit;
  }

  PosixFileSystem system_;
  std::atomic<std::size_t> armed_{0};  // rules_.size(), read without the lock
  std::mutex lock_;
  std::vector<Armed> rules_;
  int fired_ = 0;
};

FaultyFileSystem& faulty() {
  static FaultyFileSystem* fs = new FaultyFileSystem;  // outlives static destructors that write files
  return *fs;
}

}  // namespace

namespace zwin::detail {
FileSystem& file_system() { return faulty(); }
}  // namespace zwin::detail

namespace zwin::fault {
void arm(const Rule& rule) { faulty().arm(rule); }
void reset() { faulty().reset(); }
int fired() { return faulty().fired(); }
}  // namespace zwin::fault
