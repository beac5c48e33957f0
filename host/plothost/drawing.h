// The drawing file (docs/drawing-file.md): pages, and on each page the host's drawing calls that
// the device answers, one per line, with the rendition settings they are drawn with. Coordinates are
// device pixels (y upwards) or millimetres on the sheet (origin at its bottom left corner).
//
// A parsed drawing is held compactly, a few times the size of its file at most: each call is a
// record of 24 bytes, and what it has in variable length (points, row and image data, clip contour
// lengths, PNG file names) lies in arenas of the drawing that the call indexes.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <vorla/vt_image.h>

namespace plothost {

enum class Units : uint8_t { pixels, millimetres };

enum class Call_Kind : uint8_t {
  clear,         // clear the drawing buffer
  dot,           // one dot, in the rendition's colour or its own
  polytriangle,  // a triangle strip
  polygon,       // a filled polygon (the host's fill routine)
  rows8,         // rows of 8-bit palette indexes
  rows32,        // rows of 32-bit pixels
  bitonal_rows,  // rows of packed bits
  image,         // a shared image
  color,         // rendition: current colour (and the colour index nearest to it)
  color_index,   // rendition: colour index
  scale,         // rendition: scale value
  mode,          // rendition: mode value
  clip,          // rendition: clip region (contours)
  clip_none,     // rendition: no clip region
};

enum class Image_Form : uint8_t {
  bitonal,  // kind 0: packed bits in a bitonal format
  index8,   // kind 1: palette indexes
  rgb32,    // kind 3: four bytes blue, green, red, top byte
  png,      // kind 8: from a PNG file through an image source
  pattern,  // kind 8: a generated pattern through an image source
};

enum class Pattern : uint8_t { checker, gradient, rings };

struct Drawing_Point {
  double x = 0;
  double y = 0;
};

// A call's points, as values: read from whole numbers (two 32-bit integers a point) or from
// numbers with fractions (two doubles a point).
class Point_View {
 public:
  Point_View() = default;
  Point_View(const Drawing_Point* points, std::size_t count) : points_(points), count_(count) {}
  Point_View(const int32_t* whole, std::size_t count) : whole_(whole), count_(count) {}
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Drawing_Point operator[](std::size_t i) const {
    if (points_) return points_[i];
    return Drawing_Point{static_cast<double>(whole_[2 * i]), static_cast<double>(whole_[2 * i + 1])};
  }

 private:
  const Drawing_Point* points_ = nullptr;
  const int32_t* whole_ = nullptr;
  std::size_t count_ = 0;
};

// One drawing call, 24 bytes. Which fields mean something depends on the kind; the accessors name
// them.
struct Drawing_Call {
  Call_Kind kind = Call_Kind::clear;
  Units units = Units::pixels;     // of the points
  Image_Form image_form = Image_Form::rgb32;
  uint8_t flags = 0;               // kOwnColour, kTransparent, kWholePoints, the bitonal format, the pattern
  int32_t line = 0;                // line in the drawing file
  uint32_t a = 0;                  // colour, value, scale bits, image width, PNG file index, or the
                                   // points of a polytriangle, polygon or clip
  uint32_t first_point = 0;        // points: dot 1; rows 2; image 1; polytriangle, polygon, clip a
  uint32_t first_item = 0;         // row and image data (bytes), or clip contours (lengths)
  uint32_t item_count = 0;         // so many; a pattern's height

  static constexpr uint8_t kOwnColour = 1;    // a dot in its own colour
  static constexpr uint8_t kTransparent = 2;  // an image source honours transparent pixels
  static constexpr uint8_t kWholePoints = 64; // the points are whole numbers, kept as integers

  bool has_color() const { return kind == Call_Kind::color || (flags & kOwnColour) != 0; }
  uint32_t color() const { return a; }  // color; a dot's own colour
  int32_t value() const { return static_cast<int32_t>(a); }  // index, mode; rows: stride, row length or row bytes
  float scale() const {
    float s;
    std::memcpy(&s, &a, sizeof s);
    return s;
  }
  int32_t width() const { return static_cast<int32_t>(a); }  // images of kinds 0, 1, 3 and patterns
  int32_t height() const {
    if (image_form == Image_Form::pattern) return static_cast<int32_t>(item_count);
    const uint32_t w = a == 0 ? 1 : a;
    const uint32_t stride = image_form == Image_Form::bitonal  ? (w + 7) / 8
                            : image_form == Image_Form::index8 ? w
                                                               : 4 * w;
    return static_cast<int32_t>(item_count / stride);
  }
  uint32_t point_count() const {
    switch (kind) {
      case Call_Kind::dot:
      case Call_Kind::image: return 1;
      case Call_Kind::rows8:
      case Call_Kind::rows32:
      case Call_Kind::bitonal_rows: return 2;
      case Call_Kind::polytriangle:
      case Call_Kind::polygon:
      case Call_Kind::clip: return a;
      default: return 0;
    }
  }
  bool has_data() const {
    return kind == Call_Kind::rows8 || kind == Call_Kind::rows32 || kind == Call_Kind::bitonal_rows ||
           (kind == Call_Kind::image && image_form != Image_Form::png && image_form != Image_Form::pattern);
  }
  bool transparent() const { return (flags & kTransparent) != 0; }
  VT_Bitonal_Format format() const { return static_cast<VT_Bitonal_Format>(flags >> 2 & 3); }
  Pattern pattern() const { return static_cast<Pattern>(flags >> 4 & 3); }
};

struct Drawing_Page {
  int32_t line = 0;         // where the page starts
  uint32_t first_call = 0;  // its calls in the drawing's calls
  uint32_t call_count = 0;
};

struct Drawing {
  std::filesystem::path file;  // absolute; its name becomes the document name
  std::vector<Drawing_Page> pages;
  std::vector<Drawing_Call> calls;
  std::vector<Drawing_Point> points;         // points of calls with a fraction in a coordinate
  std::vector<int32_t> whole_points;         // x, y of the other calls' points
  std::vector<uint8_t> bytes;                // row and image data
  std::vector<int32_t> contours;             // clip contour lengths
  std::vector<std::filesystem::path> files;  // PNG files (absolute), each once

  std::span<const Drawing_Call> calls_of(const Drawing_Page& page) const {
    return std::span<const Drawing_Call>(calls).subspan(page.first_call, page.call_count);
  }
  Point_View points_of(const Drawing_Call& call) const {
    if (call.flags & Drawing_Call::kWholePoints) {
      return Point_View(whole_points.data() + 2 * std::size_t{call.first_point}, call.point_count());
    }
    return Point_View(points.data() + call.first_point, call.point_count());
  }
  std::span<const uint8_t> data_of(const Drawing_Call& call) const {
    if (!call.has_data()) return {};
    return std::span<const uint8_t>(bytes).subspan(call.first_item, call.item_count);
  }
  std::span<const int32_t> contours_of(const Drawing_Call& call) const {
    if (call.kind != Call_Kind::clip) return {};
    return std::span<const int32_t>(contours).subspan(call.first_item, call.item_count);
  }
  // The PNG file of a png image call.
  const std::filesystem::path& png_of(const Drawing_Call& call) const { return files[call.a]; }
  // What the parsed drawing holds in memory, its containers included.
  std::size_t memory_bytes() const;
};

// The pattern of a name ("checker", "gradient", "rings"); nothing for another name.
std::optional<Pattern> pattern_of(std::string_view name);
// A pattern's name.
const char* pattern_name(Pattern pattern);

// Reads a drawing file. Raises Host_Error "FILE:LINE: reason" for malformed input, "cannot read
// FILE" when it cannot be read.
Drawing read_drawing(const std::filesystem::path& file);
// Parses drawing text; `name` names it in errors, `base` resolves relative PNG paths.
Drawing parse_drawing(std::string_view text, const std::string& name, const std::filesystem::path& base);

}  // namespace plothost
