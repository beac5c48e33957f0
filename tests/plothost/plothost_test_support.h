// Shared pieces of the plothost integration tests: a fresh folder per test, the built plug-in
// loaded through plothost's library, plots of drawing text, the printer data decoded back, and an
// independent rendering of the drawing calls that a decoded page must equal.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <hcreg/hcreg.h>
#include <zerna_build_config.h>
#include <plotcfg/vt_fault.h>
#include <win/automation.h>
#include <windows.h>

#include "host/decoder/printer_stream.h"
#include "host/plothost/drawing.h"
#include "host/plothost/host_image.h"
#include "host/plothost/plot.h"
#include "host/plothost/plotter.h"
#include "host/plothost/plugin.h"
#include <zerna_test/plugin_copy.h>
#include <zerna_test/temp_folder.h>

namespace plothost_test {

namespace fs = std::filesystem;

using zerna_test::Temp_Folder;

inline void write_text(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

// The temporary files beside `file` that writers make for it: "<name>.<process>-<random>.partial"
// for a plot's output, ".tmp" for the files plothost writes itself.
inline std::vector<fs::path> temporary_files_of(const fs::path& file) {
  std::vector<fs::path> found;
  const std::string head = file.filename().string() + ".";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(head) && name.find('-', head.size()) != std::string::npos &&
        (name.ends_with(".partial") || name.ends_with(".tmp"))) {
      found.push_back(entry.path());
    }
  }
  return found;
}

inline std::vector<uint8_t> read_bytes(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  std::vector<uint8_t> bytes(ec ? 0 : static_cast<std::size_t>(size));
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

#ifdef ZERNA_TEST_PLOTHOST
struct Command_Run {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs plothost with the plug-in `plugin` and the arguments (each quoted) in `folder`, after the
// shell commands `before` (in the same shell process, so a limit or variable they set holds for
// plothost). In a sanitizer build the leak checker keeps its note of
// the suppressed text-library blocks off standard error.
inline Command_Run run_plothost(const fs::path& folder, const fs::path& plugin, const std::vector<std::string>& args,
                                const std::string& before = "") {
  std::string command = "cd '" + folder.string() +
                        "' && (export LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0\"; " + before +
                        " exec '" ZERNA_TEST_PLOTHOST "' --plugin '" + plugin.string() + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += ") > out.txt 2> err.txt";
  Command_Run run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const auto out = read_bytes(folder / "out.txt");
  const auto err = read_bytes(folder / "err.txt");
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}
#endif

using zerna_test::copy_test_plugin;

// A configuration of the tests' own: model 24 or 44, source, size (a custom User- size when the
// width is given), entry, copies, port.
struct Plot_Setup {
  int model = 44;
  std::string source = "P0";
  std::string size = "User-Test";
  double width_mm = 30;   // 0: a listed size
  double height_mm = 24;
  std::string entry = "360 x 360 dpi, Colour (256)";
  int copies = 1;
  std::string port = "FILE:";
  std::optional<uint32_t> background;
  std::map<std::string, std::string> custom;  // key -> value as the configuration file writes it
};

inline plothost::Plotter_Config make_config(const Plot_Setup& s, const fs::path& output) {
  plothost::Plotter_Config config;
  config.model = s.model == 24 ? "QZ46X86X-24" : "QZ46X86X-44";
  config.media_source = s.source;
  config.media_size = s.size;
  if (s.width_mm > 0) {
    config.media_width_mm = s.width_mm;
    config.media_height_mm = s.height_mm;
  }
  config.res_color_mem = s.entry;
  config.copies = s.copies;
  config.port = s.port;
  config.output = output;
  config.background = s.background;
  for (const auto& [key, value] : s.custom) plothost::set_custom_item(config, key, value);
  return config;
}

// The platform as every plot test wants it: the English language folder, fixed user and computer
// names (they go into the printer data), quiet message boxes, no faults armed, and the test's own
// copy of the plug-in loaded.
class Plot_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    zwin::reset_platform_settings();
    zwin::reset_automation();
    zwin::set_message_box_echo(false);
    zwin::set_user_name(std::wstring(L"plothost"));
    zwin::set_computer_name(std::wstring(L"ZERNA-TEST"));
    hcreg::set_language(PLOTHOST_LANGUAGE);
    vt_fault::reset();
    ::unsetenv("ZERNA_OUTPUT_FAULT");
    plugin_file_ = copy_test_plugin(folder_.path());
    load_plugin();
  }
  void TearDown() override {
    plugin_.reset();
    ::unsetenv("ZERNA_OUTPUT_FAULT");
    zwin::reset_platform_settings();
    zwin::reset_automation();
  }

  // Unloads the plug-in so that a test can change the files of its copy before it loads it again
  // (load_plugin). Answers the folder of the copy's description files.
  fs::path unload_plugin() {
    plugin_.reset();
    return zerna_test::language_folder_of(plugin_file_);
  }
  void load_plugin() { plugin_ = std::make_unique<plothost::Plugin>(plugin_file_); }

  // Writes the drawing text to <folder>/<name> and reads it back as the host does.
  plothost::Drawing drawing(const std::string& text, const std::string& name = "sheet.drawing") {
    const fs::path file = folder_.path() / name;
    write_text(file, text);
    return plothost::read_drawing(file);
  }
  fs::path output(const std::string& name = "plot.prn") const { return folder_.path() / name; }

  Temp_Folder folder_;
  fs::path plugin_file_;  // the test's copy
  std::unique_ptr<plothost::Plugin> plugin_;
};

// ---- The printer data, decoded --------------------------------------------------------------------

struct Decoded {
  std::vector<uint8_t> bytes;
  printer_stream::Stream stream;

  // Value of an entry of job j (0-based): "info.paper_width" in the job block, "page1.gamma" in
  // page 1's block. Null when absent.
  const printer_stream::Entry* entry(std::size_t job, const std::string& name) const {
    if (job >= stream.jobs.size()) return nullptr;
    const auto& j = stream.jobs[job];
    if (name.rfind("page", 0) == 0) {
      const std::size_t dot = name.find('.');
      const std::size_t number = std::stoul(name.substr(4, dot - 4));
      for (const auto& page : j.pages) {
        if (page.number != number) continue;
        for (const auto& e : page.entries) {
          if (e.name == name.substr(dot + 1)) return &e;
        }
      }
      return nullptr;
    }
    for (const auto& e : j.entries) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }
};

// The bytes of each job of a stream (a job runs from its "ZJOB" block to the next one).
inline std::vector<std::vector<uint8_t>> job_bytes(const std::vector<uint8_t>& bytes) {
  std::vector<std::vector<uint8_t>> jobs;
  std::size_t at = 0;
  while (at + 8 <= bytes.size()) {
    const uint32_t length = uint32_t{bytes[at + 4]} | uint32_t{bytes[at + 5]} << 8 | uint32_t{bytes[at + 6]} << 16 |
                            uint32_t{bytes[at + 7]} << 24;
    const std::size_t end = std::min(bytes.size(), at + 8 + length);
    if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                   "ZJOB")) {
      jobs.emplace_back();
    }
    if (!jobs.empty()) jobs.back().insert(jobs.back().end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  return jobs;
}

inline Decoded decode_file(const fs::path& file) {
  Decoded d;
  d.bytes = read_bytes(file);
  d.stream = printer_stream::parse(d.bytes);
  return d;
}

// ---- The independent rendering ----------------------------------------------------------------------
//
// A model of what the device prints for a subset of drawing calls, written from the rules the
// device follows (not from its code): dots (one pixel up to 400 dpi, 4 x 4 blocks above 600 dpi),
// axis-aligned rectangles given as 4-point strips and rectilinear polygons (each covered pixel a
// dot of the rendition's colour), clip regions made of axis-aligned rectangles with whole-pixel
// corners, image sources of the host's patterns, rows of the page's own kind, and the colour of
// every colour system as the printer receives it.

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline Rgb rgb_of(uint32_t color) {
  return Rgb{static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color)};
}
inline Rgb grey_of(Rgb c) {
  if (c.r == c.g && c.g == c.b) return c;
  const auto g = static_cast<uint8_t>((30 * c.r + 59 * c.g + 11 * c.b) / 100);
  return Rgb{g, g, g};
}

class Reference_Page {
 public:
  // `band_width` and `rows` are the printed size; `borderless` pages print one row less than the
  // window is high.
  Reference_Page(int band_width, int rows, bool borderless, int dpi, int color_system, bool mono, uint32_t background)
      : band_width_(band_width),
        rows_(rows),
        W_(band_width + 9),
        H_(borderless ? rows + 1 : rows),
        dpi_(dpi),
        system_(color_system),
        mono_(mono),
        background_(background & 0xFFFFFF) {
    // The device palette: the background, a 6 x 6 x 6 cube from index 1, a grey ramp from 217.
    static constexpr uint8_t levels[6] = {0, 51, 102, 153, 204, 255};
    palette_[0] = Rgb{static_cast<uint8_t>(background_ & 0xFF), static_cast<uint8_t>(background_ >> 8 & 0xFF),
                      static_cast<uint8_t>(background_ >> 16)};
    for (int k = 0; k < 216; ++k) palette_[1 + k] = Rgb{levels[k / 36], levels[(k / 6) % 6], levels[k % 6]};
    for (int k = 0; 217 + k <= 255; ++k) {
      const auto v = static_cast<uint8_t>(std::min(7 * k, 255));
      palette_[217 + k] = Rgb{v, v, v};
    }
    // The drawings stay near the bottom left corner: only that region is held, the rest of the page
    // is blank paper.
    region_width_ = std::min(W_ + 1, kRegion);
    region_top_ = std::max(0, H_ + 1 - kRegion);
    pixels_.assign(static_cast<std::size_t>(region_width_) * (H_ + 1 - region_top_), blank());
  }

  int window_width() const { return W_; }
  int window_height() const { return H_; }

  // ---- Rendition --------------------------------------------------------------------------------
  void set_color(uint32_t color) {
    color_ = color;
    if (system_ == 0) index_ = nearest_index(rgb_of(color));
  }
  void set_index(int index) { index_ = index; }
  // A clip region of axis-aligned rectangles (x0, y0, x1, y1 inclusive corners), even-odd.
  void set_clip(std::vector<std::array<int, 4>> rects) { clip_ = std::move(rects); }
  void clear_clip() { clip_.clear(); }

  // ---- Calls ------------------------------------------------------------------------------------
  void clear() { std::fill(pixels_.begin(), pixels_.end(), blank()); }

  void dot(int x, int y, std::optional<uint32_t> own) {
    const Rgb ink = ink_of(own);
    if (dpi_ <= 400) {
      if (y < 0 || y > H_ || x < 0 || x > W_) return;
      if (!inside_clip(x, y)) return;
      put(x, H_ - y, ink);
      return;
    }
    ASSERT_GT(dpi_, 600) << "the model covers 4 x 4 dots only";
    const int c0 = x > W_ - 3 ? W_ - 3 : x > 0 ? x - 1 : x;
    const int r0 = std::clamp(H_ - y - 2, 0, H_ - 3);
    for (int c = c0; c < c0 + 4; ++c) {
      for (int r = r0; r < r0 + 4; ++r) {
        if (!inside_clip(c, H_ - r)) continue;
        put(c, r, ink);
      }
    }
  }

  // A polygon of axis-parallel edges, filled as the host fills it: a pixel belongs when its
  // centre lies inside (left and bottom edges included), each as a dot of the rendition's colour.
  void rectilinear_fill(const std::vector<std::array<int, 2>>& points) {
    int x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (const auto& p : points) {
      x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]), y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
    }
    // The window the host draws in: the device's, cut to the clip region's bounds.
    int wx0 = 0, wx1 = W_, wy0 = 0, wy1 = H_;
    if (!clip_.empty()) {
      int bx0 = INT32_MAX, bx1 = INT32_MIN, by0 = INT32_MAX, by1 = INT32_MIN;
      for (const auto& r : clip_) {
        bx0 = std::min(bx0, r[0]), bx1 = std::max(bx1, r[2]), by0 = std::min(by0, r[1]), by1 = std::max(by1, r[3]);
      }
      wx0 = std::max(wx0, bx0), wx1 = std::min(wx1, bx1), wy0 = std::max(wy0, by0), wy1 = std::min(wy1, by1);
    }
    for (int y = std::max(y0, wy0); y <= std::min(y1, wy1); ++y) {
      for (int x = std::max(x0, wx0); x <= std::min(x1, wx1); ++x) {
        if (centre_inside(points, x, y)) dot(x, y, std::nullopt);
      }
    }
  }
  // A rectangle given as a strip of two triangles (x0, y0) .. (x1, y1).
  void rectangle(int x0, int y0, int x1, int y1) {
    rectilinear_fill({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  }

  // An image of a host pattern placed with its top left pixel at (x, y).
  void pattern_image(const plothost::Host_Image& image, int x, int y, bool transparent) {
    std::vector<uint8_t> row(static_cast<std::size_t>(image.width()) * 4);
    for (int r = 0; r < image.height(); ++r) {
      image.row(r, row.data());
      for (int j = 0; j < image.width(); ++j) {
        const uint8_t* p = &row[static_cast<std::size_t>(j) * 4];
        if (transparent && p[3] == 0) continue;
        if (!clip_.empty() && !inside_clip(x + j, y - r)) continue;
        const Rgb c{p[0], p[1], p[2]};
        Rgb ink;
        if (system_ == 1) {
          ink = mono_ ? grey_of(c) : c;
        } else if (system_ == 0) {
          ink = printed_index(nearest_index(c, true));
        } else {
          ink = bit_of(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b) ? Rgb{} : Rgb{255, 255, 255};
        }
        put(x + j, H_ - (y - r), ink);
      }
    }
  }

  // Rows of the page's own kind over the rectangle (x0, y_top) .. (x1, y_bottom), first row on top.
  void rgb_rows(int x0, int y_top, int width, const std::vector<uint32_t>& colors) {
    const int height = static_cast<int>(colors.size()) / width;
    for (int i = 0; i < height; ++i) {
      for (int j = 0; j < width; ++j) {
        const Rgb c = rgb_of(colors[static_cast<std::size_t>(i * width + j)]);
        put(x0 + j, H_ - y_top + i, mono_ ? grey_of(c) : c);
      }
    }
  }
  void index_rows(int x0, int y_top, int width, const std::vector<uint8_t>& indexes) {
    const int height = static_cast<int>(indexes.size()) / width;
    for (int i = 0; i < height; ++i) {
      for (int j = 0; j < width; ++j)
        put(x0 + j, H_ - y_top + i, printed_index(indexes[static_cast<std::size_t>(i * width + j)]));
    }
  }
  // Bitonal rows: `set[i][j]` is the bit, `format` the rows' own format.
  void bitonal_rows(int x0, int y_top, const std::vector<std::vector<bool>>& bits, int format) {
    for (std::size_t i = 0; i < bits.size(); ++i) {
      for (std::size_t j = 0; j < bits[i].size(); ++j) {
        // The colour the rows' format gives the bit, then the bit the page keeps for that colour.
        const bool black = format == 3 ? bits[i][j] : !bits[i][j];
        const bool set = bit_of(black ? 0u : 0xFFFFFFu);
        put(x0 + static_cast<int>(j), H_ - y_top + static_cast<int>(i), set ? Rgb{} : Rgb{255, 255, 255});
      }
    }
  }

  // The printed pixel (column, row from the top).
  Rgb at(int column, int row) const {
    if (column >= region_width_ || row < region_top_) return blank();
    return pixels_[static_cast<std::size_t>(row - region_top_) * region_width_ + column];
  }
  // Rows above this one hold nothing but blank paper.
  int first_drawn_row() const { return region_top_; }
  Rgb blank() const {
    if (system_ == 0) return printed_index(0);
    return Rgb{255, 255, 255};
  }
  int band_width() const { return band_width_; }
  int rows() const { return rows_; }

  // Palette index the host gives a colour (nearest entry, lowest index on a tie); image sources
  // keep away from 254, their transparency marker.
  int nearest_index(Rgb c, bool image = false) const {
    int best = 0, best_d = INT32_MAX;
    for (int i = 0; i < 256; ++i) {
      if (image && i == 254) continue;
      const int dr = palette_[i].r - c.r, dg = palette_[i].g - c.g, db = palette_[i].b - c.b;
      const int d = dr * dr + dg * dg + db * db;
      if (d < best_d) best_d = d, best = i;
    }
    return best;
  }
  Rgb printed_index(int index) const { return mono_ ? grey_of(palette_[index]) : palette_[index]; }

 private:
  static constexpr int kRegion = 1024;

  // The bit a colour sets on a bitonal page: on a background that is not black only black sets it,
  // on a black background everything but black.
  bool bit_of(uint32_t color) const {
    return background_ != 0 ? (color & 0xFFFFFF) == 0 : (color & 0xFFFFFF) != 0;
  }
  Rgb ink_of(std::optional<uint32_t> own) const {
    const uint32_t color = own.value_or(color_);
    switch (system_) {
      case 1: return mono_ ? grey_of(rgb_of(color)) : rgb_of(color);
      case 0: return printed_index(own ? static_cast<int>(*own & 0xFF) : index_);
      default: return bit_of(color) ? Rgb{} : Rgb{255, 255, 255};
    }
  }
  void put(int column, int row, Rgb c) {
    ASSERT_TRUE(column >= 0 && column < region_width_ && row >= region_top_ && row <= H_)
        << "drawing outside the modelled corner of the page: " << column << ", " << row;
    pixels_[static_cast<std::size_t>(row - region_top_) * region_width_ + column] = c;
  }
  // Even-odd over the rectangles; a point on any edge counts as inside.
  bool inside_clip(int x, int y) const {
    if (clip_.empty()) return true;
    bool inside = false;
    for (const auto& r : clip_) {
      const bool within = x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
      if (within && (x == r[0] || x == r[2] || y == r[1] || y == r[3])) return true;
      if (within) inside = !inside;
    }
    return inside;
  }
  static bool centre_inside(const std::vector<std::array<int, 2>>& points, int x, int y) {
    // Even-odd crossing test at (x + 0.5, y + 0.5), which no edge passes through.
    const double px = x + 0.5, py = y + 0.5;
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const double xi = points[i][0], yi = points[i][1], xj = points[j][0], yj = points[j][1];
      if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  }

  int band_width_, rows_, W_, H_, dpi_, system_;
  int region_width_ = 0, region_top_ = 0;
  bool mono_;
  uint32_t background_;
  std::array<Rgb, 256> palette_{};
  std::vector<Rgb> pixels_;
  uint32_t color_ = 0;
  int index_ = 0;
  std::vector<std::array<int, 4>> clip_;
};

// Compares a decoded page with the reference; the message names the first differences.
inline ::testing::AssertionResult page_matches(const Decoded& d, const printer_stream::Page& page,
                                               const Reference_Page& expected) {
  if (static_cast<int>(page.width) != expected.band_width() || static_cast<int>(page.height) != expected.rows()) {
    return ::testing::AssertionFailure() << "page size: expected " << expected.band_width() << " x "
                                         << expected.rows() << ", got " << page.width << " x " << page.height;
  }
  printer_stream::Row_Decoder rows(d.bytes, page);
  int64_t wrong = 0;
  std::string first;
  const Rgb blank = expected.blank();
  std::vector<uint8_t> blank_row(static_cast<std::size_t>(expected.band_width()) * 3);
  for (std::size_t i = 0; i < blank_row.size(); i += 3)
    blank_row[i] = blank.r, blank_row[i + 1] = blank.g, blank_row[i + 2] = blank.b;
  for (int y = 0; y < expected.rows(); ++y) {
    const uint8_t* row = rows.next();
    if (!row) return ::testing::AssertionFailure() << "the page ends at row " << y;
    if (y < expected.first_drawn_row() && std::memcmp(row, blank_row.data(), blank_row.size()) == 0) continue;
    for (int x = 0; x < expected.band_width(); ++x) {
      const Rgb want = expected.at(x, y);
      const Rgb got{row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
      if (want == got) continue;
      if (++wrong <= 5) {
        first += "\n  pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): expected " +
            std::to_string(want.r) + "," + std::to_string(want.g) + "," + std::to_string(want.b) + ", got " +
            std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b);
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ" << first;
}

// FNV-1a 64 of a byte string, as the golden checksums are kept.
inline uint64_t fnv1a64(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace plothost_test
