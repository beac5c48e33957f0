// The configuration's lock between plothost processes, and the refusal of a read-only configuration.
#include "host/plothost/config_lock.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "host/plothost/host_error.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;

constexpr int kTries = 1200;  // with pauses of 10 to 40 ms: about half a minute

// Who holds a flock on the file behind `fd`, where the system tells it (/proc/locks names the
// process of every flock): "process 4242 (plothost)", or "" when it cannot be told.
std::string flock_holder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "";
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, place;
    if (!(fields >> number >> kind >> mode >> access >> pid >> place) || kind != "FLOCK") continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(place.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (inode != st.st_ino || major != ::major(st.st_dev) || minor != ::minor(st.st_dev)) continue;
    std::string program;
    std::ifstream comm("/proc/" + pid + "/comm");
    std::getline(comm, program);
    return "process " + pid + (program.empty() ? "" : " (" + one_line(excerpt(program)) + ")");
  }
  return "";
}

}  // namespace

bool Config_Lock::acquire(std::string* why) {
  if (held()) return true;
  thread_local std::minstd_rand pause(std::random_device{}());
  std::string holder;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      const std::string reason = not_a_file_reason(file_);
      *why = reason.empty() ? std::strerror(errno) : reason;
      return false;
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
      ::close(fd);
      *why = "not a file";
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (::stat(file_.c_str(), &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
        fd_ = fd;
        return true;
      }
      ::close(fd);  // replaced while this process waited: the new file is the one to lock
      continue;
    }
    const int error = errno;
    if (error != EWOULDBLOCK && error != EINTR) {
      ::close(fd);
      *why = std::strerror(error);
      return false;
    }
    if (attempt + 1 == kTries) holder = flock_holder(fd);
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + pause() % 31));
  }
  *why = (holder.empty() ? "another process" : holder) + " held it for half a minute";
  return false;
}

void Config_Lock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void require_writable_config(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;  // nothing there to keep
  bool read_only = (st.st_mode & 0222) == 0;
  const int fd = read_only ? -1 : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL))) read_only = true;
    ::close(fd);
  }
  if (read_only) {
    throw Host_Error("cannot change the configuration " + quoted_path(file) + ": it is read-only; it is left as it is");
  }
}

}  // namespace plothost
