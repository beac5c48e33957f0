// The two kinds of failure plothost reports: its own (a bad option, a missing or malformed file,
// an unknown media size), always one line, and an error the plug-in raised, shown as the host shows
// it (message text from the plug-in's resource library, location, detail, trace).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace plothost {

// A failure of the host itself; what() is one line without a trailing newline.
class Host_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An exception the plug-in (or a host library it called) raised, with its texts already looked
// up, so it stays readable after the plug-in has been unloaded. what() is the message text.
class Plugin_Error : public std::runtime_error {
 public:
  struct Details {
    int message_id = 0;
    bool severe = false;          // VT_Severe_Error
    std::string message;          // the text of message_id (empty when none was found)
    std::string location;
    std::string detail;
    std::string revision;
    std::vector<std::string> trace;  // catch sites, oldest first
    std::vector<std::string> notes;  // what the host's error handler was told on the way
  };
  explicit Plugin_Error(Details details);
  const Details& details() const { return details_; }
  // Adds a warning that the host's error handler received while the failing call ran.
  void add_note(std::string note) { details_.notes.push_back(std::move(note)); }
  // The report as the host shows it: the message line, then location, detail, trace, revision and
  // the notes on lines of their own (empty fields left out). Ends with a newline.
  std::string report() const;

 private:
  Details details_;
};

// A path as a one-line message shows it: control characters as \xNN, and a path longer than 60
// bytes cut at its start to "..." and its last 60 bytes, so the file's own name stays in view.
std::string quoted_path(const std::filesystem::path& path);

// Why `file` cannot be read as a file, or "" when it is a regular file (a link is followed):
// "no such file", "a folder, not a file", "a FIFO, not a file", "a device, not a file", "a socket,
// not a file", or the system's reason when even that cannot be learnt.
std::string not_a_file_reason(const std::filesystem::path& file);
// Raises Host_Error "cannot read the <what> <path>: <reason>" unless `file` is a regular file.
void require_regular_file(const std::filesystem::path& file, const std::string& what);

// The text of `file`, read whole but at most `limit` + 1 bytes (so the caller sees one too many).
// It is opened without waiting and read only once it is known to be a regular file, so a FIFO or a
// device put at its name never holds the command up. Raises Host_Error "cannot read the <what>
// <path>: <reason>" (not_a_file_reason's words, or the system's reason).
std::string read_regular_file(const std::filesystem::path& file, const std::string& what, std::size_t limit);
// The same for a file already open as `fd`, read from its start.
std::string read_open_file(int fd, const std::filesystem::path& file, const std::string& what, std::size_t limit);

}  // namespace plothost
