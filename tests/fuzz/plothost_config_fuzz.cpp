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
    require(message.size() <= 600);  // a quoted word is cut short, whatever the line holds
  }
  return 0;
}
