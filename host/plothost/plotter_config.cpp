#include "host/plothost/plotter_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "host/plothost/host_error.h"
#include "host/plothost/text.h"
#include "properties/vocabulary_build.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "zerna-plotter-config 1";
constexpr std::size_t kMaxConfigBytes = 1 << 20;
constexpr int32_t kMaxCopies = 9999;
constexpr double kMaxSheetMm = 10000.0;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool is_boolean_key(std::size_t index) { return custom_key_kind(index) == Custom_Key_Kind::Boolean; }

std::optional<int32_t> parse_boolean(std::string_view text) {
  if (text == "true" || text == "1") return 1;
  if (text == "false" || text == "0") return 0;
  return std::nullopt;
}

// Shortest text that reads back as the same number.
std::string number_text(double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

std::string hex_colour(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", value);
  return text;
}

}  // namespace

const std::array<const wchar_t*, kCustomKeyCount>& custom_keys() { return vocabulary_build::kCustomKeys; }

std::optional<std::size_t> custom_key_index(std::string_view name) {
  const std::wstring wide = widen(name);
  for (std::size_t i = 0; i < kCustomKeyCount; ++i) {
    if (wide == custom_keys()[i]) return i;
  }
  return std::nullopt;
}

std::optional<int32_t> parse_int32(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const std::string_view digits = text.substr(2);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return static_cast<int32_t>(value);
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_number(std::string_view text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  for (const char c : text) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+')) return std::nullopt;
  }
  double value = 0;
  const char* first = text.data();
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

void set_custom_item(Plotter_Config& config, std::string_view key, std::string_view value) {
  const auto index = custom_key_index(key);
  if (!index) {
    throw Host_Error("'" + excerpt(key) + "' is not a custom key (plothost info lists them)");
  }
  const auto parsed = is_boolean_key(*index) ? parse_boolean(value) : parse_int32(value);
  if (!parsed) {
    throw Host_Error(std::string(key) + " takes " + (is_boolean_key(*index) ? "true or false" : "a 32-bit integer") +
                     ", not '" + excerpt(value) + "'");
  }
  config.custom[*index] = *parsed;
}

Plotter_Config parse_config(std::string_view text, const std::string& name, const fs::path& base) {
  Plotter_Config config;
  std::set<std::string> seen;
  bool header = false;
  bool has_size = false;
  bool has_entry = false;
  int line_number = 0;
  auto fail = [&](const std::string& reason) -> Host_Error {
    return Host_Error(one_line(name + ":" + std::to_string(line_number) + ": " + reason));
  };

  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (!header) {
      if (line != kHeader) throw fail("not a plotter configuration (the first line must be '" + std::string(kHeader) + "')");
      header = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) throw fail("expected 'key = value'");
    std::string key(trim(line.substr(0, equals)));
    const std::string_view value = trim(line.substr(equals + 1));
    if (key.rfind("custom ", 0) == 0) {
      const std::string custom_name(trim(std::string_view(key).substr(7)));
      if (!seen.insert("custom " + custom_name).second) throw fail("custom " + excerpt(custom_name) + " is given twice");
      try {
        set_custom_item(config, custom_name, value);
      } catch (const Host_Error& e) {
        throw fail(e.what());
      }
      continue;
    }
    if (!seen.insert(key).second) throw fail(excerpt(key) + " is given twice");
    if (value.empty()) throw fail(excerpt(key) + " has no value");
    if (key == "model") {
      config.model = value;
    } else if (key == "media_source") {
      config.media_source = value;
    } else if (key == "media_size") {
      config.media_size = value;
      has_size = true;
    } else if (key == "media_width" || key == "media_height") {
      const auto mm = parse_number(value);
      if (!mm || *mm <= 0.0 || *mm > kMaxSheetMm) throw fail(key + " must be a size in millimetres above 0 up to 10000");
      (key == "media_width" ? config.media_width_mm : config.media_height_mm) = *mm;
    } else if (key == "res_color_mem") {
      config.res_color_mem = value;
      has_entry = true;
    } else if (key == "copies") {
      const auto copies = parse_int32(value);
      if (!copies || *copies < 1 || *copies > kMaxCopies) throw fail("copies must be 1 to 9999");
      config.copies = *copies;
    } else if (key == "port") {
      config.port = value;
    } else if (key == "output") {
      config.output = fs::path(std::string(value));
      if (config.output.is_relative()) config.output = base / config.output;
      config.output = config.output.lexically_normal();
    } else if (key == "background") {
      const auto colour = parse_int32(value);
      if (!colour || static_cast<uint32_t>(*colour) > 0xFFFFFFu) throw fail("background must be a colour 0x000000 to 0xFFFFFF");
      config.background = static_cast<uint32_t>(*colour);
    } else {
      throw fail("unknown key '" + excerpt(key) + "'");
    }
  }
  if (!header) throw Host_Error(name + ": empty, not a plotter configuration");
  if (!has_size) throw Host_Error(name + ": no media_size");
  if (!has_entry) throw Host_Error(name + ": no res_color_mem");
  if (config.output.empty()) throw Host_Error(name + ": no output");
  if (config.media_width_mm.has_value() != config.media_height_mm.has_value()) {
    throw Host_Error(name + ": media_width and media_height go together");
  }
  if (config.media_width_mm && config.media_size.rfind("User-", 0) != 0) {
    throw Host_Error(name + ": media_width and media_height belong to a \"User-\" size only");
  }
  return config;
}

Plotter_Config read_config(const fs::path& file) {
  require_regular_file(file, "configuration");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Host_Error("cannot read the configuration " + file.string());
  std::string text;
  text.resize(kMaxConfigBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw Host_Error("cannot read the configuration " + file.string());
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxConfigBytes) throw Host_Error(file.string() + ": larger than 1 MiB, not a plotter configuration");
  std::error_code ec;
  const fs::path base = fs::absolute(file, ec).parent_path();
  return parse_config(text, file.string(), base);
}

std::string config_text(const Plotter_Config& config) {
  std::ostringstream out;
  out << "# plothost plotter configuration (docs/plothost.md)\n" << kHeader << "\n";
  out << "model = " << config.model << "\n";
  out << "media_source = " << config.media_source << "\n";
  out << "media_size = " << config.media_size << "\n";
  if (config.media_width_mm) out << "media_width = " << number_text(*config.media_width_mm) << "\n";
  if (config.media_height_mm) out << "media_height = " << number_text(*config.media_height_mm) << "\n";
  out << "res_color_mem = " << config.res_color_mem << "\n";
  out << "copies = " << config.copies << "\n";
  out << "port = " << config.port << "\n";
  out << "output = " << config.output.string() << "\n";
  if (config.background) out << "background = " << hex_colour(*config.background) << "\n";
  for (std::size_t i = 0; i < kCustomKeyCount; ++i) {
    if (!config.custom[i]) continue;
    out << "custom " << narrow(custom_keys()[i]) << " = ";
    if (is_boolean_key(i)) {
      out << (*config.custom[i] ? "true" : "false");
    } else if (i >= kKeyCompareColor1 && i < kKeyDeviceId) {
      out << hex_colour(static_cast<uint32_t>(*config.custom[i]));
    } else {
      out << *config.custom[i];
    }
    out << "\n";
  }
  return out.str();
}

void write_config(const Plotter_Config& config, const fs::path& file) {
  // Every value must read back as it stands: on its own line, without blanks that reading trims.
  const std::pair<const char*, std::string> values[] = {
      {"model", config.model},         {"media_source", config.media_source},   {"media_size", config.media_size},
      {"res_color_mem", config.res_color_mem}, {"port", config.port}, {"output", config.output.string()}};
  for (const auto& [key, value] : values) {
    const bool control = std::any_of(value.begin(), value.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (control || value.empty() || value.front() == ' ' || value.back() == ' ') {
      throw Host_Error(one_line(std::string("cannot write the configuration ") + file.string() + ": its " + key +
                                " '" + excerpt(value) + "' does not fit on one line"));
    }
  }
  const std::string text = config_text(config);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
    throw Host_Error("cannot write the configuration " + file.string());
  }
}

}  // namespace plothost
