#include "host/plothost/host_error.h"

#include "host/plothost/text.h"

namespace plothost {

Plugin_Error::Plugin_Error(Details details)
    : std::runtime_error(details.message.empty() ? "message " + std::to_string(details.message_id) : details.message),
      details_(std::move(details)) {}

std::string Plugin_Error::report() const {
  std::string text = details_.severe ? "Serious error " : "Error ";
  text += std::to_string(details_.message_id) + ": " + what() + "\n";
  if (!details_.location.empty()) text += "  location: " + details_.location + "\n";
  if (!details_.detail.empty()) text += "  detail:   " + details_.detail + "\n";
  if (!details_.trace.empty()) {
    text += "  trace:    ";
    for (std::size_t i = 0; i < details_.trace.size(); ++i) {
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
  std::size_t cut = text.size() - kLimit;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  return "..." + one_line(text.substr(cut));
}

std::string not_a_file_reason(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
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

}  // namespace plothost
