// plothost's two kinds of failure as messages, and the reading of the files it is given, which
// must be regular files.
#include "host/plothost/host_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/plothost/text.h"

namespace plothost {

// An empty message falls back to message <id> as what(), so report() always has text after the id.
Plugin_Error::Plugin_Error(Details details)
    : std::runtime_error(details.message.empty() ? "message " + std::to_string(details.message_id) : details.message),
      details_(std::move(details)) {}

std::string Plugin_Error::report() const {
  // The first line is Serious error or Error, then the id and the message; each detail that is not
  // empty follows on its own indented line.
  std::string text = details_.severe ? "Serious error " : "Error ";
  text += std::to_string(details_.message_id) + ": " + what() + "\n";
  if (!details_.location.empty()) text += "  location: " + details_.location + "\n";
  if (!details_.detail.empty()) text += "  detail:   " + details_.detail + "\n";
  if (!details_.trace.empty()) {
    text += "  trace:    ";
    for (std::size_t i = 0; i < details_.trace.size(); ++i) {
      // Trace entries are joined with <-, e.g. a <- b <- c.
      if (i > 0) text += " <- ";
      text += details_.trace[i];
    }
    text += "\n";
  }
  if (!details_.revision.empty()) text += "  revision: " + details_.revision + "\n";
  for (const std::string& note : details_.notes) text += "  note:     " + note + "\n";
  return text;
}

std::string quoted_path(const std::filesystem::path& path) {
  constexpr std::size_t kLimit = 60;
  const std::string text = path.string();
  if (text.size() <= kLimit) return one_line(text);
  // A long path keeps its last 60 bytes after "...". The cut moves forward past UTF-8 continuation
  // bytes (10xxxxxx) so the text starts on a whole character, which can leave fewer than 60 bytes.
  std::size_t cut = text.size() - kLimit;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  return "..." + one_line(text.substr(cut));
}

std::string not_a_file_reason(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // fs::status follows symbolic links; with an error code it reports a failure as type none
  // instead of throwing, and the code's message then becomes the reason.
  const fs::file_status status = fs::status(file, ec);
  switch (status.type()) {
    case fs::file_type::regular: return "";
    case fs::file_type::not_found: return "no such file";
    case fs::file_type::directory: return "a folder, not a file";
    case fs::file_type::fifo: return "a FIFO, not a file";
    case fs::file_type::block:
    case fs::file_type::character: return "a device, not a file";
    case fs::file_type::socket: return "a socket, not a file";
    case fs::file_type::none: return ec ? ec.message() : "not a file";
    default: return "not a file";
  }
}

void require_regular_file(const std::filesystem::path& file, const std::string& what) {
  const std::string reason = not_a_file_reason(file);
  if (!reason.empty()) throw Host_Error("cannot read the " + what + " " + quoted_path(file) + ": " + reason);
}

std::string read_open_file(int fd, const std::filesystem::path& file, const std::string& what, std::size_t limit) {
  // Declared to return std::string so that return fail(...) fits the function, but it always
  // throws.
  const auto fail = [&](const std::string& reason) -> std::string {
    throw Host_Error("cannot read the " + what + " " + quoted_path(file) + ": " + reason);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("a folder, not a file");
  if (S_ISFIFO(st.st_mode)) return fail("a FIFO, not a file");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return fail("a device, not a file");
  if (S_ISSOCK(st.st_mode)) return fail("a socket, not a file");
  if (!S_ISREG(st.st_mode)) return fail("not a file");
  // One byte beyond st_size (and beyond limit) is asked for, so a file that grew is noticed and
  // reading goes on; the buffer doubles, up to limit+1.
  std::string text(std::min<std::size_t>(limit + 1, static_cast<std::size_t>(st.st_size) + 1), '\0');
  std::size_t done = 0;
  // Stops at end of file or once limit+1 bytes are in, so a result longer than limit tells the
  // caller the file exceeds it; no error is raised here for that.
  while (done <= limit) {
    if (done == text.size()) text.resize(std::min(limit + 1, 2 * text.size()));
    // pread at offset done reads from the start of the file whatever the descriptor's position; an
    // EINTR read is retried.
    const ssize_t got = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(std::strerror(errno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

std::string read_regular_file(const std::filesystem::path& file, const std::string& what, std::size_t limit) {
  // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; read_open_file then refuses
  // the FIFO.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // For a missing path the status reason is used; if status finds a regular file after all, the
    // errno text is used instead.
    const std::string reason = error == ENOENT || error == ENOTDIR ? not_a_file_reason(file) : std::strerror(error);
    throw Host_Error("cannot read the " + what + " " + quoted_path(file) + ": " +
                     (reason.empty() ? std::strerror(error) : reason));
  }
  // Closer closes the descriptor however read_open_file leaves, by return or by throw.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  return read_open_file(fd, file, what, limit);
}

}  // namespace plothost
