// The resource compiler's library: reads a resource script (the .rc subset documented in
// docs/resources.md) into plain records, writes them as the resource blob a module carries, and
// generates the C++ source that places the blob in the module. Used by the zrc tool at build time
// and by the platform to make in-memory modules from script text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/zres.h"

namespace zrc {

// Where something was read: a file name and a 1-based line.
struct Location {
  std::string file;
  int line = 0;
};

// A malformed script, an unreadable file or a bad bitmap. what() reads "file:line: reason".
class Error : public std::runtime_error {
 public:
  Error(const Location& where, const std::string& reason);
  const Location& where() const { return where_; }
  const std::string& reason() const { return reason_; }

 private:
  Location where_;
  std::string reason_;
};

// One BLOCK or VALUE of a VERSIONINFO resource.
struct VersionNode {
  std::wstring key;
  bool is_text = false;          // VALUE "key", "text"
  std::wstring text;             // its text (without terminator)
  std::vector<uint8_t> binary;   // VALUE "key", numbers: 2 bytes each, 4 with an L suffix
  std::vector<VersionNode> children;  // BLOCK contents
};

// A VERSIONINFO resource: the fixed part and the blocks.
struct VersionInfo {
  int id = 1;
  uint32_t file_version_ms = 0, file_version_ls = 0;
  uint32_t product_version_ms = 0, product_version_ls = 0;
  uint32_t file_flags_mask = 0, file_flags = 0, file_os = 0, file_type = 0, file_subtype = 0;
  std::vector<VersionNode> blocks;
};

// Everything one script defines.
struct Resources {
  std::map<int, std::wstring> strings;
  std::vector<zres::DialogTemplate> dialogs;
  std::vector<zres::Bitmap> bitmaps;
  std::optional<VersionInfo> version;
  std::vector<std::string> files_read;  // the script, its includes and bitmaps (for dependencies)
};

struct Options {
  std::vector<std::string> include_dirs;                     // searched for #include and bitmaps
  std::vector<std::pair<std::string, std::string>> defines;  // -D NAME=VALUE
};

// Reads the script at `path`. Throws Error on the first fault.
Resources compile_file(const std::string& path, const Options& options);
// Reads script text; `name` is used in error messages and as the folder base for relative files.
Resources compile_text(std::string_view text, const std::string& name, const Options& options);

// What a translated script must keep of its reference (the English one): the same dialogs, each with
// the same style and the same controls in the same order (window class, id, style, extended style,
// bitmap), and the same string ids; dialogs named in `sizes` must have exactly that width and
// height (dialog units); and every control lies inside its dialog (a drop-down combo box at its
// closed height, without its list). `reference` may be null: then only the sizes and the placement
// are checked. Answers one line per difference ("dialog 101, control 5 (id 1004): ..."), empty
// when the script keeps everything.
struct DialogSize {
  int cx = 0, cy = 0;
};
std::vector<std::string> check_translation(const Resources& script, const Resources* reference,
                                           const std::map<int, DialogSize>& sizes);

// Serialises the resources into a blob (format in blob.h).
std::vector<uint8_t> write_blob(const Resources& resources);

// A C++ source that places `blob` into an allocated ELF note of the module compiled from it,
// without defining any symbol.
std::string generate_source(const std::vector<uint8_t>& blob, const std::string& script_name);

}  // namespace zrc
