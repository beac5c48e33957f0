#include "host/plothost/host_error.h"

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

}  // namespace plothost
