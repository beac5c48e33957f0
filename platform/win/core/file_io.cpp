// The system's file calls, and the fault-injecting variant in front of them that the platform uses.
#include "file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "kernel_internal.h"
#include "win/kernel.h"

namespace {

class PosixFileSystem : public zwin::detail::FileSystem {
 public:
  int open(const std::wstring&, const std::string& unix_file, int flags, DWORD* error) override {
    int fd;
    do {
      fd = ::open(unix_file.c_str(), flags | O_CLOEXEC, 0666);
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
};

// Passes every call to the system unless an armed rule matches it.
class FaultyFileSystem : public zwin::detail::FileSystem {
 public:
  void arm(const zwin::fault::Rule& rule) {
    std::lock_guard<std::mutex> guard(lock_);
    rules_.push_back({rule, rule.nth > 0 ? rule.nth : 1});
  }
  void reset() {
    std::lock_guard<std::mutex> guard(lock_);
    rules_.clear();
    fired_ = 0;
  }
  int fired() {
    std::lock_guard<std::mutex> guard(lock_);
    return fired_;
  }

  int open(const std::wstring& path, const std::string& unix_file, int flags, DWORD* error) override {
    if (auto rule = take(zwin::fault::Op::open, path)) {
      *error = rule->error ? rule->error : ERROR_ACCESS_DENIED;
      return -1;
    }
    return system_.open(path, unix_file, flags, error);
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

 private:
  struct Armed {
    zwin::fault::Rule rule;
    int countdown;
  };

  // Counts this call against every matching rule; answers the first rule that fires (and disarms it).
  std::optional<zwin::fault::Rule> take(zwin::fault::Op op, const std::wstring& path) {
    std::lock_guard<std::mutex> guard(lock_);
    std::optional<zwin::fault::Rule> hit;
    for (auto it = rules_.begin(); it != rules_.end();) {
      const bool matches = it->rule.op == op &&
                           (it->rule.path_contains.empty() || path.find(it->rule.path_contains) != std::wstring::npos);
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
    return hit;
  }

  PosixFileSystem system_;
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
