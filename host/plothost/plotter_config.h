// A plotter configuration as plothost keeps it in a file of its own (docs/plothost.md): the model's
// description file, media source and size (a listed identifier, or a "User-..." size with its
// dimensions), the resolution/colour/memory entry, copies, port, output and the custom data items
// that the Custom Properties dialog writes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "properties/vocabulary.h"

namespace plothost {

// The custom key names, in their fixed order (customKeyNames of the plug-in's vocabulary).
const std::array<const wchar_t*, kCustomKeyCount>& custom_keys();
// Position of a custom key in custom_keys(); nothing when the name is not one of them.
std::optional<std::size_t> custom_key_index(std::string_view name);

struct Plotter_Config {
  std::string model = "QZ46X86X-44";  // description file name without ".DRC"
  std::string media_source = "P0";
  std::string media_size;             // a listed identifier, or a name beginning with "User-"
  std::optional<double> media_width_mm;   // a "User-" size that the model does not list: its sheet
  std::optional<double> media_height_mm;
  std::string res_color_mem;          // entry name, e.g. "720 x 720 dpi, Colour (256)"
  int32_t copies = 1;
  std::string port = "FILE:";         // "FILE:" plots to the output file; other ports to the printer
  std::filesystem::path output;       // where the printer data goes (absolute once read)
  std::optional<uint32_t> background; // the device's background colour item, when the host gives one
  std::array<std::optional<int32_t>, kCustomKeyCount> custom{};  // Boolean items hold 0 or 1
};

// Reads a configuration file. Relative output paths are taken relative to the file's folder.
// Raises Host_Error "FILE:LINE: reason" for malformed text, or "cannot read FILE".
Plotter_Config read_config(const std::filesystem::path& file);
// Parses configuration text; `name` names it in errors, `base` resolves a relative output.
Plotter_Config parse_config(std::string_view text, const std::string& name, const std::filesystem::path& base);
// The text of a configuration, every value present written, custom items in key order.
std::string config_text(const Plotter_Config& config);
// Writes config_text to the file (replacing it). Raises Host_Error when it cannot be written, or
// when a text value would not read back (a control character, a blank at an end, or empty).
void write_config(const Plotter_Config& config, const std::filesystem::path& file);

// Parses one "KEY=VALUE" custom setting (as the command line gives it) into the configuration.
// Raises Host_Error for an unknown key or a value of the wrong kind.
void set_custom_item(Plotter_Config& config, std::string_view key, std::string_view value);

// Number parsing shared by the configuration and the command line: a 32-bit integer in decimal
// (optional sign) or 0x-hexadecimal (up to 8 digits, taken as the 32-bit pattern); nothing when
// the text is not such a number.
std::optional<int32_t> parse_int32(std::string_view text);
// A finite decimal number; nothing otherwise.
std::optional<double> parse_number(std::string_view text);

}  // namespace plothost
