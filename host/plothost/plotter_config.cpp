#include "host/plothost/plotter_config.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>

#include "host/plothost/atomic_file.h"
#include "host/plothost/host_error.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "zerna-plotter-config 1";
constexpr std::string_view kCustomPrefix = "custom ";
constexpr std::size_t kMaxConfigBytes = 1 << 20;
constexpr int32_t kMaxCopies = 9999;
constexpr double kMaxSheetMm = 10000.0;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// A "key = value" line taken apart. The comment runs from the blanks before a '#' that follows a
// blank to the end of the line, so that a rewritten value keeps it.
struct Line_Parts {
  std::string_view indent;   // blanks before the key
  std::string_view key;
  std::string_view value;    // trimmed
  std::string_view comment;  // "  # note", or empty
};

// The parts of a line, or nothing for a blank or comment line. `equals` tells whether it has one.
std::optional<Line_Parts> split_line(std::string_view raw, bool& equals) {
  equals = false;
  std::string_view line = raw;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string_view content = trim(line);
  if (content.empty() || content.front() == '#') return std::nullopt;
  Line_Parts parts;
  parts.indent = line.substr(0, static_cast<std::size_t>(content.data() - line.data()));
  // A comment after the value: '#' after a blank.
  std::string_view body = content;
  for (std::size_t i = 1; i < content.size(); ++i) {
    if (content[i] == '#' && is_blank(content[i - 1])) {
      std::size_t start = i;
      while (start > 0 && is_blank(content[start - 1])) --start;
      body = content.substr(0, start);
      parts.comment = content.substr(start);
      break;
    }
  }
  const std::size_t at = body.find('=');
  if (at == std::string_view::npos) {
    parts.key = body;
    return parts;
  }
  equals = true;
  parts.key = trim(body.substr(0, at));
  parts.value = trim(body.substr(at + 1));
  return parts;
}

// The name a line's key is known by: "custom KEY" with single blanks, other keys as they stand.
std::string key_name(std::string_view key) {
  if (key.rfind(kCustomPrefix, 0) != 0) return std::string(key);
  return std::string(kCustomPrefix) + std::string(trim(key.substr(kCustomPrefix.size())));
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

// Every line a configuration has, key and value, in the order a new file lists them.
std::vector<std::pair<std::string, std::string>> config_lines(const Plotter_Config& config) {
  std::vector<std::pair<std::string, std::string>> lines = {
      {"model", config.model}, {"media_source", config.media_source}, {"media_size", config.media_size}};
  if (config.media_width_mm) lines.emplace_back("media_width", number_text(*config.media_width_mm));
  if (config.media_height_mm) lines.emplace_back("media_height", number_text(*config.media_height_mm));
  lines.emplace_back("res_color_mem", config.res_color_mem);
  lines.emplace_back("copies", std::to_string(config.copies));
  lines.emplace_back("port", config.port);
  lines.emplace_back("output", config.output.string());
  if (config.background) lines.emplace_back("background", hex_colour(*config.background));
  for (const Custom_Setting& setting : config.custom) {
    lines.emplace_back(std::string(kCustomPrefix) + setting.key, setting.value);
  }
  return lines;
}

// What goes between a key and its value: a value that begins with '#' follows the '=' without a
// blank, where it cannot be taken for a comment.
const char* separator(std::string_view value) { return !value.empty() && value.front() == '#' ? " =" : " = "; }

// Why a value would not read back as it stands, or nothing.
std::optional<std::string> unwritable(const std::string& value) {
  const bool control = std::any_of(value.begin(), value.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (control || value.empty() || is_blank(value.front()) || is_blank(value.back())) return "does not fit on one line";
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '#' && is_blank(value[i - 1])) return "holds a '#' after a blank, which would start a comment";
  }
  return std::nullopt;
}

}  // namespace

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
  for (Custom_Setting& setting : config.custom) {
    if (setting.key == key) {
      setting.value = value;
      setting.line = 0;
      return;
    }
  }
  config.custom.push_back(Custom_Setting{std::string(key), std::string(value), 0});
}

const Custom_Setting* find_custom_item(const Plotter_Config& config, std::string_view key) {
  for (const Custom_Setting& setting : config.custom) {
    if (setting.key == key) return &setting;
  }
  return nullptr;
}

Plotter_Config parse_config(std::string_view text, const std::string& name, const fs::path& base) {
  Plotter_Config config;
  config.origin = name;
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
    bool equals = false;
    const std::optional<Line_Parts> parts = split_line(raw, equals);
    if (!parts) continue;
    if (!header) {
      if (equals || parts->key != kHeader) {
        throw fail("not a plotter configuration (the first line must be '" + std::string(kHeader) + "')");
      }
      header = true;
      continue;
    }
    if (!equals) throw fail("expected 'key = value'");
    const std::string key = key_name(parts->key);
    const std::string_view value = parts->value;
    if (!seen.insert(key).second) throw fail(excerpt(key) + " is given twice");
    if (value.empty()) throw fail(excerpt(key) + " has no value");
    if (key.rfind(kCustomPrefix, 0) == 0) {
      config.custom.push_back(Custom_Setting{key.substr(kCustomPrefix.size()), std::string(value), line_number});
    } else if (key == "model") {
      config.model = value;
    } else if (key == "media_source") {
      config.media_source = value;
    } else if (key == "media_size") {
      config.media_size = value;
      has_size = true;
    } else if (key == "media_width" || key == "media_height") {
      const auto mm = parse_number(value);
      if (!mm || *mm <= 0.0 || *mm > kMaxSheetMm)
        throw fail(key + " must be a size in millimetres above 0 up to 10000");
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
      if (!colour || static_cast<uint32_t>(*colour) > 0xFFFFFFu)
        throw fail("background must be a colour 0x000000 to 0xFFFFFF");
      config.background = static_cast<uint32_t>(*colour);
    } else if (std::any_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      // The file's own keys are lower case; the plug-in's custom keys are written after "custom".
      throw fail("unknown key '" + excerpt(key) + "': a custom key of the plug-in is written 'custom " + excerpt(key) +
                 " = " + excerpt(std::string(value)) + "'");
    } else {
      throw fail("unknown key '" + excerpt(key) +
                 "' (the keys are model, media_source, media_size, media_width, "
                 "media_height, res_color_mem, copies, port, output, background and 'custom KEY')");
    }
  }
  if (!header) throw Host_Error(one_line(name + ": empty, not a plotter configuration"));
  if (!has_size) throw Host_Error(one_line(name + ": no media_size"));
  if (!has_entry) throw Host_Error(one_line(name + ": no res_color_mem"));
  if (config.output.empty()) throw Host_Error(one_line(name + ": no output"));
  if (config.media_width_mm.has_value() != config.media_height_mm.has_value()) {
    throw Host_Error(one_line(name + ": media_width and media_height go together"));
  }
  if (config.media_width_mm && config.media_size.rfind("User-", 0) != 0) {
    throw Host_Error(one_line(name + ": media_width and media_height belong to a \"User-\" size only"));
  }
  return config;
}

std::string read_config_text(const fs::path& file) {
  const std::string text = read_regular_file(file, "configuration", kMaxConfigBytes);
  if (text.size() > kMaxConfigBytes)
    throw Host_Error(quoted_path(file) + ": larger than 1 MiB, not a plotter configuration");
  return text;
}

Plotter_Config read_config(const fs::path& file) {
  const std::string text = read_config_text(file);
  std::error_code ec;
  const fs::path base = fs::absolute(file, ec).parent_path();
  return parse_config(text, quoted_path(file), base);
}

std::string config_text(const Plotter_Config& config, std::string_view previous, const fs::path& base) {
  const auto lines = config_lines(config);
  std::string out;
  if (previous.empty()) {
    out = "# plothost plotter configuration (docs/plothost.md)\n" + std::string(kHeader) + "\n";
    for (const auto& [key, value] : lines) out += key + separator(value) + value + "\n";
    return out;
  }
  // What the previous text meant, line by line, to tell a changed value from one written otherwise.
  std::vector<std::pair<std::string, std::string>> before;
  try {
    before = config_lines(parse_config(previous, "previous", base));
  } catch (const Host_Error&) {
  }
  auto value_of = [](const std::vector<std::pair<std::string, std::string>>& list, const std::string& key) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& line) { return line.first == key; });
    return it == list.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
  };
  std::set<std::string> written;
  bool header = false;
  while (!previous.empty()) {
    const std::size_t end = previous.find('\n');
    const std::string_view raw = previous.substr(0, end);
    previous.remove_prefix(end == std::string_view::npos ? previous.size() : end + 1);
    bool equals = false;
    const std::optional<Line_Parts> parts = split_line(raw, equals);
    if (!parts || !header || !equals) {
      header = header || parts.has_value();
      out.append(raw).append("\n");
      continue;
    }
    const std::string key = key_name(parts->key);
    const auto now = value_of(lines, key);
    if (!now || !written.insert(key).second) continue;  // gone from the configuration
    if (value_of(before, key) == now) {
      out.append(raw).append("\n");
    } else {
      out.append(parts->indent).append(parts->key).append(separator(*now)).append(*now).append(parts->comment);
      if (!raw.empty() && raw.back() == '\r') out += '\r';
      out += "\n";
    }
  }
  // New lines; a key the text left to its default stays left out while that is its value.
  for (const auto& [key, value] : lines) {
    if (!written.count(key) && value_of(before, key) != value) out += key + separator(value) + value + "\n";
  }
  return out;
}

std::vector<std::string> changed_lines(const Plotter_Config& before, const Plotter_Config& after) {
  const auto old_lines = config_lines(before);
  const auto new_lines = config_lines(after);
  auto find = [](const auto& lines, const std::string& key) {
    return std::find_if(lines.begin(), lines.end(), [&](const auto& line) { return line.first == key; });
  };
  std::vector<std::string> changes;
  for (const auto& [key, value] : new_lines) {
    const auto was = find(old_lines, key);
    if (was == old_lines.end() || was->second != value) changes.push_back(key + separator(value) + value);
  }
  for (const auto& [key, value] : old_lines) {
    if (find(new_lines, key) == new_lines.end()) changes.push_back(key + " (removed)");
  }
  return changes;
}

void write_config(const Plotter_Config& config, const fs::path& file, std::string_view previous) {
  // Every value must read back as it stands: on its own line, without blanks that reading trims,
  // without a '#' that would start a comment.
  for (const auto& [key, value] : config_lines(config)) {
    if (const auto why = unwritable(value)) {
      throw Host_Error("cannot write the configuration " + quoted_path(file) + ": its " + key + " '" +
                       one_line(excerpt(value)) + "' " + *why);
    }
  }
  std::error_code ec;
  write_file_atomically(file, config_text(config, previous, fs::absolute(file, ec).parent_path()));
}

std::optional<std::string> output_problem(const fs::path& output) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(output, ec).lexically_normal();
  const fs::path folder = absolute.parent_path();
  const fs::file_status folder_status = fs::status(folder, ec);
  if (!fs::exists(folder_status)) return "the folder " + quoted_path(folder) + " does not exist";
  if (!fs::is_directory(folder_status)) return quoted_path(folder) + " is not a folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "the folder " + quoted_path(folder) + " cannot be written (" + std::strerror(errno) + ")";
  }
  return std::nullopt;
}

}  // namespace plothost
