// Writing a file whole or not at all: a temporary file made new beside the target, flushed to
// the disk and renamed over the target.
#include "host/plothost/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <plotcfg/vt_temporary_file.h>

#include "host/plothost/host_error.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kExtension[] = L"tmp";

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false (errno set) when closing reports a failed write.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The temporary file beside the target: "<name>.<process>-<random>.tmp", made new (never a file or
// link someone put there) under a name nobody can guess, and removed again unless it was renamed.
// Temporary files of the target that processes which ended left are removed first.
class Temporary_File {
 public:
  explicit Temporary_File(const fs::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const VT_String target_name = widen(target.filename().string()).c_str();
    vt_remove_stale_temporary_files(windows_path(fs::absolute(target)).c_str(), kExtension);
    error_ = EEXIST;
    for (int attempt = 0; attempt < 16 && error_ == EEXIST; ++attempt) {
      const VT_String name = vt_temporary_file_name(target_name, kExtension);
      if (name.empty()) {
        error_ = EIO;
        break;
      }
      path_ = folder / narrow(name.c_str());
      // 0666 less the umask, as a file made in place would have.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        fd_ = fd;
        return;
      }
      error_ = errno;
    }
    path_.clear();
  }
  ~Temporary_File() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  Temporary_File(const Temporary_File&) = delete;
  Temporary_File& operator=(const Temporary_File&) = delete;

  bool made() const { return !path_.empty(); }
  int error() const { return error_; }
  const fs::path& path() const { return path_; }
  // Hands the open descriptor over (the caller closes it).
  int release_descriptor() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // The file now has the target's name: nothing to remove any more.
  void renamed() { path_.clear(); }

 private:
  fs::path path_;
  int fd_ = -1;
  int error_ = 0;
};

[[noreturn]] void fail(const fs::path& file, const std::string& reason) {
  throw Host_Error("cannot write " + quoted_path(file) + ": " + one_line(reason));
}

std::string reason_of(int error) { return std::strerror(error); }

// A symbolic link is followed, so that the file it names is replaced rather than the link.
fs::path real_target(const fs::path& file) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(file, ec))) {
    const fs::path resolved = fs::weakly_canonical(file, ec);
    if (!ec) return resolved;
  }
  return file;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Flushes the temporary file, gives it the mode of the file it replaces and renames it over the
// target; the folder is flushed too, so the new name survives a crash.
void commit(Temporary_File& temporary, const fs::path& target) {
  Descriptor fd(::open(temporary.path().c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail(target, reason_of(errno));
  struct stat previous {};
  if (::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
    ::fchmod(fd.get(), previous.st_mode & 07777);
  }
  if (::fsync(fd.get()) != 0 || !fd.close()) fail(target, reason_of(errno));
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) fail(target, reason_of(errno));
  temporary.renamed();
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace

void write_file_atomically(const fs::path& file, std::string_view bytes) {
  const fs::path target = real_target(file);
  Temporary_File temporary(target);
  if (!temporary.made()) fail(file, reason_of(temporary.error()));
  Descriptor fd(temporary.release_descriptor());
  if (!write_all(fd.get(), bytes) || !fd.close()) fail(file, reason_of(errno));
  commit(temporary, target);
}

void write_file_atomically(const fs::path& file, const std::function<std::string(const fs::path& temporary)>& write) {
  const fs::path target = real_target(file);
  Temporary_File temporary(target);
  if (!temporary.made()) fail(file, reason_of(temporary.error()));
  {
    Descriptor fd(temporary.release_descriptor());
    if (!fd.close()) fail(file, reason_of(errno));
  }
  const std::string failure = write(temporary.path());
  if (!failure.empty()) fail(file, failure);
  commit(temporary, target);
}

}  // namespace plothost
