// Fuzz target of the plotter configuration parser: any text parses or is refused with one line
// "NAME:LINE: reason" (or "NAME: reason") of bounded length, and a parsed configuration's text
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/plothost/host_error.h"
#include "host/plothost/plotter_config.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// The longest message a line can give (docs/plothost.md): the message's own words and the line's
// number, and at most three words quoted from the line (an unknown key with a capital letter is
// quoted twice, with its value), each held to its first 60 bytes and "...", where a control byte
// is shown as \xNN, four bytes for one.
constexpr std::size_t kOwnWords = 300;
constexpr std::size_t kQuotedWords = 3;
constexpr std::size_t kLongestQuote = 60 * 4 + 3;
constexpr std::size_t kLongestMessage = kOwnWords + kQuotedWords * kLongestQuote;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const plothost::Plotter_Config config = plothost::parse_config(text, "fuzz.cfg", "/plots");
    const plothost::Plotter_Config back = plothost::parse_config(plothost::config_text(config), "back.cfg", "/other");
    require(back.model == config.model && back.media_source == config.media_source);
    require(back.media_size == config.media_size && back.res_color_mem == config.res_color_mem);
    require(back.media_width_mm == config.media_width_mm && back.media_height_mm == config.media_height_mm);
    require(back.copies == config.copies && back.port == config.port && back.output == config.output);
    require(back.background == config.background && back.custom == config.custom);
  } catch (const plothost::Host_Error& e) {
    const std::string message = e.what();
    require(message.rfind("fuzz.cfg:", 0) == 0);
    require(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos);
    require(message.size() <= kLongestMessage);  // a quoted word is cut short, whatever the line holds
  }
  return 0;
}
