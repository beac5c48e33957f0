// Settings texts for the dialog tests: the working file's layout (or another one), with chosen
// values in chosen blocks, and the lines of a text.
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace dialog_test {

// The eleven values of a block in field order: gamma, bothway, inkdensity, delaytime, feedoffset,
// vacuum, rolltension, paperthick, gap, mono, pagedrying.
using Block_Values = std::array<int, 11>;
inline constexpr Block_Values kPlainBlock = {1, 1, 0, 0, 0, 0, 0, 1, 0, 3, 0};
inline constexpr std::size_t kDefaultTextSize = 8771;

inline const char* const kTags[] = {"gamma",       "bothway",    "inkdensity", "delaytime", "feedoffset", "vacuum",
                                    "rolltension", "paperthick", "gap",        "mono",      "pagedrying"};
// The custom data keys of the same values without their family's suffix (_360, _720).
inline const char* const kKeyStems[] = {"GammaMode",     "BothSideProcess", "InkDensity",      "PathDelayTime",
                                        "FeedOffset",    "VacuumIndex",     "RollTensionMode", "PaperThick",
                                        "PlatenGapMode", "MonoGammaMode",   "PageDryingTime"};

// A block line of eleven values.
inline std::string block_line(const Block_Values& values) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    line += std::string("<") + kTags[i] + ">" + std::to_string(values[i]) + "</" + kTags[i] + ">";
  }
  return line;
}

// A settings text in the written layout (or another one: `eol` and `indent` vary it) whose blocks
// are kPlainBlock except those named in `blocks` ("paper02/dpi360").
inline std::string settings_text(const std::map<std::string, Block_Values>& blocks, const std::string& eol = "\n",
                                 const std::string& indent = "  ") {
  std::string text = "<zerna>" + eol;
  for (const char* dpi : {"dpi360", "dpi720"}) {
    text += indent + "<" + dpi + ">" + eol;
    for (int n = 1; n <= 16; ++n) {
      char tag[16];
      std::snprintf(tag, sizeof tag, "paper%02d", n);
      const auto named = blocks.find(std::string(tag) + "/" + dpi);
      const Block_Values& values = named == blocks.end() ? kPlainBlock : named->second;
      text += indent + indent + "<" + tag + ">" + eol + indent + indent + indent + block_line(values) + eol + indent +
          indent + "</" + tag + ">" + eol;
    }
    text += indent + "</" + dpi + ">" + eol;
  }
  return text + "</zerna>" + eol;
}

// The same with paper01's blocks at 360 and 720 dpi given.
inline std::string settings_text(const Block_Values& paper01_360, const Block_Values& paper01_720,
                                 const std::string& eol = "\n", const std::string& indent = "  ") {
  return settings_text({{"paper01/dpi360", paper01_360}, {"paper01/dpi720", paper01_720}}, eol, indent);
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The block line of paper `n` at `dpi` (360 or 720) in a text of the written layout.
inline std::string written_block(const std::string& text, int n, int dpi) {
  const std::vector<std::string> lines = lines_of(text);
  const std::size_t at = static_cast<std::size_t>((dpi == 360 ? 3 : 53) + 3 * (n - 1));
  return at < lines.size() ? lines[at].substr(lines[at].find_first_not_of(' ')) : std::string();
}

}  // namespace dialog_test
