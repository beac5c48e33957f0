// Fault setting parser.
#include "modules/output/fault_setting.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace output_module {
namespace {

constexpr std::string_view kEntryNames[] = {"InitJob", "InitPage", "BandOut", "TerminatePage", "DestroyJob"};
static_assert(std::size(kEntryNames) == static_cast<std::size_t>(Entry_Point::Count));

template <typename T>
bool parse_number(std::string_view text, T& value) {
  if (text.empty()) {
    return false;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<Fault> parse_fault(const std::string& setting) {
  const std::string_view text(setting);
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view call = text.substr(0, eq);
  const std::string_view what = text.substr(eq + 1);

  Fault fault;
  if (const std::size_t hash = call.find('#'); hash != std::string_view::npos) {
    if (!parse_number(call.substr(hash + 1), fault.occurrence) || fault.occurrence == 0) {
      return std::nullopt;
    }
    call = call.substr(0, hash);
  }
  bool known = false;
  for (std::size_t i = 0; i < std::size(kEntryNames); ++i) {
    if (call == kEntryNames[i]) {
      fault.entry = static_cast<Entry_Point>(i);
      known = true;
    }
  }
  // InitJob starts the job that counts the calls, so only its first call can be chosen.
  if (!known || (fault.entry == Entry_Point::InitJob && fault.occurrence != 1)) {
    return std::nullopt;
  }
  if (what == "short") {
    fault.shortWrite = true;
  } else if (!parse_number(what, fault.result) || fault.result == 0) {
    return std::nullopt;
  }
  return fault;
}

std::optional<Fault> read_fault_setting() {
  const char* value = std::getenv(kFaultVariable);
  if (value == nullptr || *value == 0) {
    return std::nullopt;
  }
  std::optional<Fault> fault = parse_fault(value);
  if (!fault) {
    std::fprintf(stderr, "Z_KQRT31.DLL: %s=\"%s\" is not <call>[#<n>]=<code>|short; no fault injected\n",
                 kFaultVariable, value);
  }
  return fault;
}

}  // namespace output_module
