// Reading and writing a plotter configuration file. After the header line every line is
// "key = value": a "custom KEY" is kept as written, any other key is looked up in the table of
// keys (kKeys below), whose row says whether a file must give it, how its value is read into
// the configuration and how a file writes it. A new key is a row of the table (and a line of
// docs/plothost.md).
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

Host_Error line_error(const std::string& name, int line, const std::string& reason) {
  return Host_Error(one_line(name + ":" + std::to_string(line) + ": " + reason));
}

// One "key = value" line of a file being read, with where it is for its messages.
struct Config_Line {
  const std::string& name;  // the file, as messages name it
  int number;
  std::string key;  // as key_name gives it
  std::string_view value;
  const fs::path& base;  // the folder a relative output is taken from

  Host_Error fail(const std::string& reason) const { return line_error(name, number, reason); }
};

// Sets the configuration from a line of its key; raises for a value it refuses.
using Key_Reader = void (*)(const Config_Line& line, Plotter_Config& config);
// The value a file gives the key; none: the file leaves the key out.
using Key_Writer = std::optional<std::string> (*)(const Plotter_Config& config);

enum class Presence { optional, required };

// One of the file's own keys.
struct Config_Key {
  std::string_view key;
  Presence presence;
  Key_Reader read;
  Key_Writer write;
};

template <std::string Plotter_Config::*kText>
void read_text(const Config_Line& line, Plotter_Config& config) {
  config.*kText = line.value;
}
template <std::string Plotter_Config::*kText>
std::optional<std::string> write_text(const Plotter_Config& config) {
  return config.*kText;
}
// A key whose value is the text as it stands.
template <std::string Plotter_Config::*kText>
constexpr Config_Key text_key(std::string_view key, Presence presence) {
  return {key, presence, read_text<kText>, write_text<kText>};
}

template <std::optional<double> Plotter_Config::*kSheet>
void read_sheet(const Config_Line& line, Plotter_Config& config) {
  const auto mm = parse_number(line.value);
  if (!mm || *mm <= 0.0 || *mm > kMaxSheetMm)
    throw line.fail(line.key + " must be a size in millimetres above 0 up to 10000");
  config.*kSheet = *mm;
}
template <std::optional<double> Plotter_Config::*kSheet>
std::optional<std::string> write_sheet(const Plotter_Config& config) {
  if (!(config.*kSheet)) return std::nullopt;
  return number_text(*(config.*kSheet));
}
// A side of a "User-" size's sheet, in millimetres.
template <std::optional<double> Plotter_Config::*kSheet>
constexpr Config_Key sheet_key(std::string_view key) {
  return {key, Presence::optional, read_sheet<kSheet>, write_sheet<kSheet>};
}

void read_copies(const Config_Line& line, Plotter_Config& config) {
  const auto copies = parse_int32(line.value);
  if (!copies || *copies < 1 || *copies > kMaxCopies) throw line.fail("copies must be 1 to 9999");
  config.copies = *copies;
}
std::optional<std::string> write_copies(const Plotter_Config& config) { return std::to_string(config.copies); }

void read_output(const Config_Line& line, Plotter_Config& config) {
  config.output = fs::path(std::string(line.value));
  if (config.output.is_relative()) config.output = line.base / config.output;
  config.output = config.output.lexically_normal();
}
std::optional<std::string> write_output(const Plotter_Config& config) { return config.output.string(); }

void read_background(const Config_Line& line, Plotter_Config& config) {
  const auto colour = parse_int32(line.value);
  if (!colour || static_cast<uint32_t>(*colour) > 0xFFFFFFu)
    throw line.fail("background must be a colour 0x000000 to 0xFFFFFF");
  config.background = static_cast<uint32_t>(*colour);
}
std::optional<std::string> write_background(const Plotter_Config& config) {
  if (!config.background) return std::nullopt;
  return hex_colour(*config.background);
}

// Every key of the file but the custom ones (docs/plothost.md), in the order a new file lists them.
constexpr Config_Key kKeys[] = {
    text_key<&Plotter_Config::model>("model", Presence::optional),
    text_key<&Plotter_Config::media_source>("media_source", Presence::optional),
    text_key<&Plotter_Config::media_size>("media_size", Presence::required),
    sheet_key<&Plotter_Config::media_width_mm>("media_width"),
    sheet_key<&Plotter_Config::media_height_mm>("media_height"),
    text_key<&Plotter_Config::res_color_mem>("res_color_mem", Presence::required),
    {"copies", Presence::optional, read_copies, write_copies},
    text_key<&Plotter_Config::port>("port", Presence::optional),
    {"output", Presence::required, read_output, write_output},
    {"background", Presence::optional, read_background, write_background},
};

const Config_Key* find_key(std::string_view key) {
  for (const Config_Key& row : kKeys) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// Reads a line into the configuration: a custom setting, or one of the file's own keys.
void read_line(const Config_Line& line, Plotter_Config& config) {
  const std::string& key = line.key;
  if (key.rfind(kCustomPrefix, 0) == 0) {
    config.custom.push_back(Custom_Setting{key.substr(kCustomPrefix.size()), std::string(line.value), line.number});
    return;
  }
  if (const Config_Key* row = find_key(key)) return row->read(line, config);
  if (std::any_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    // The file's own keys are lower case; the plug-in's custom keys are written after "custom".
    throw line.fail("unknown key '" + excerpt(key) + "': a custom key of the plug-in is written 'custom " +
                    excerpt(key) + " = " + excerpt(std::string(line.value)) + "'");
  }
  std::string keys;
  for (const Config_Key& row : kKeys) keys += std::string(row.key) + ", ";
  throw line.fail("unknown key '" + excerpt(key) + "' (the keys are " + keys.substr(0, keys.size() - 2) +
                  " and 'custom KEY')");
}

// Every line a configuration has, key and value, in the order a new file lists them.
std::vector<std::pair<std::string, std::string>> config_lines(const Plotter_Config& config) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const Config_Key& row : kKeys) {
    if (std::optional<std::string> value = row.write(config)) lines.emplace_back(row.key, std::move(*value));
  }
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
  int line_number = 0;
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
        throw line_error(name, line_number,
                         "not a plotter configuration (the first line must be '" + std::string(kHeader) + "')");
      }
      header = true;
      continue;
    }
    if (!equals) throw line_error(name, line_number, "expected 'key = value'");
    const Config_Line line{name, line_number, key_name(parts->key), parts->value, base};
    if (!seen.insert(line.key).second) throw line.fail(excerpt(line.key) + " is given twice");
    if (line.value.empty()) throw line.fail(excerpt(line.key) + " has no value");
    read_line(line, config);
  }
  if (!header) throw Host_Error(one_line(name + ": empty, not a plotter configuration"));
  for (const Config_Key& row : kKeys) {
    if (row.presence == Presence::required && !seen.count(std::string(row.key))) {
      throw Host_Error(one_line(name + ": no " + std::string(row.key)));
    }
  }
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
