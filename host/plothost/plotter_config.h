// A plotter configuration as plothost keeps it in a file of its own (docs/plothost.md): the model's
// description file, media source and size (a listed identifier, or a "User-..." size with its
// dimensions), the resolution/colour/memory entry, copies, port, output and the custom data items
// that the Custom Properties dialog writes. The custom keys are the plug-in's (custom_keys.h): the
// file keeps each setting as written, and the plug-in's keys decide when it is applied.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plothost {

// One "custom KEY = VALUE" setting, as written.
struct Custom_Setting {
  std::string key;
  std::string value;  // "true"/"false", or a 32-bit integer in decimal or 0x-hexadecimal
  int line = 0;       // where the file gave it (0: not from a file); not part of the value
  friend bool operator==(const Custom_Setting& a, const Custom_Setting& b) {
    return a.key == b.key && a.value == b.value;
  }
};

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
  std::vector<Custom_Setting> custom; // in file order, one per key
  std::string origin;                 // the file it was read from, for messages (empty otherwise)
};

// Reads a configuration file. Relative output paths are taken relative to the file's folder.
// Raises Host_Error "FILE:LINE: reason" for malformed text, or "cannot read FILE".
Plotter_Config read_config(const std::filesystem::path& file);
// The text of a configuration file (at most 1 MiB). Raises Host_Error as read_config does.
std::string read_config_text(const std::filesystem::path& file);
// Parses configuration text; `name` names it in errors, `base` resolves a relative output.
// A '#' that starts a line, or follows a blank or a tab, starts a comment.
Plotter_Config parse_config(std::string_view text, const std::string& name, const std::filesystem::path& base);
// The text of a configuration, every value present written, custom items in their order. With the
// text the configuration was read from, that text's lines are kept as they stand (comments, blank
// lines, order, a comment after a value) and only values that changed are rewritten; keys that are
// gone are left out and new ones follow at the end. `base` is the folder the previous text's
// relative output is taken from.
std::string config_text(const Plotter_Config& config, std::string_view previous = {},
                        const std::filesystem::path& base = {});
// What `after` changes of `before`, one line each in the order a new file lists them: "key = value"
// for a value that is new or changed, then "key (removed)" for a key that `after` leaves out.
std::vector<std::string> changed_lines(const Plotter_Config& before, const Plotter_Config& after);
// Writes config_text to the file, under a temporary name renamed when complete. Raises Host_Error
// when it cannot be written (the previous file stays whole), or when a text value would not read
// back (a control character, a blank at an end, a '#' after a blank, or empty).
void write_config(const Plotter_Config& config, const std::filesystem::path& file, std::string_view previous = {});

// Sets one custom item, as the command line gives it ("KEY=VALUE" split): replaces the setting of
// the same key or adds one. The plug-in's keys check it when the configuration is applied.
void set_custom_item(Plotter_Config& config, std::string_view key, std::string_view value);
// The setting of a key; null when the configuration has none.
const Custom_Setting* find_custom_item(const Plotter_Config& config, std::string_view key);

// What keeps a plot from writing its output file into its folder, in plain words ("the folder /x
// does not exist"), or nothing when the folder is there and writable. (What the output name itself
// is, a folder for instance, the plot checks: check_output_name.)
std::optional<std::string> output_problem(const std::filesystem::path& output);

// Number parsing shared by the configuration and the command line: a 32-bit integer in decimal
// (optional sign) or 0x-hexadecimal (up to 8 digits, taken as the 32-bit pattern); nothing when
// the text is not such a number.
std::optional<int32_t> parse_int32(std::string_view text);
// A finite decimal number; nothing otherwise.
std::optional<double> parse_number(std::string_view text);

}  // namespace plothost
