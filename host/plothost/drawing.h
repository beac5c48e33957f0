// The drawing file (docs/drawing-file.md): pages, and on each page the host's drawing calls that
// the device answers, one per line, with the rendition settings they are drawn with. Coordinates are
// device pixels (y upwards) or millimetres on the sheet (origin at its bottom left corner).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vorla/vt_image.h>

namespace plothost {

enum class Units { pixels, millimetres };

enum class Call_Kind {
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

enum class Image_Form {
  bitonal,  // kind 0: packed bits in a bitonal format
  index8,   // kind 1: palette indexes
  rgb32,    // kind 3: four bytes blue, green, red, top byte
  png,      // kind 8: from a PNG file through an image source
  pattern,  // kind 8: a generated pattern through an image source
};

struct Drawing_Point {
  double x = 0;
  double y = 0;
};

struct Drawing_Call {
  Call_Kind kind = Call_Kind::clear;
  int line = 0;                          // line in the drawing file
  Units units = Units::pixels;           // of the points
  std::vector<Drawing_Point> points;     // dot 1; polytriangle, polygon n; rows start, end; image top left
  std::vector<int32_t> contour_lengths;  // clip
  std::optional<uint32_t> color;         // color; a dot's own colour
  int32_t value = 0;                     // index, mode; rows: stride, row length or row bytes
  float scale = 1.0f;
  VT_Bitonal_Format format = VT_Bitonal_None;  // bitonal rows and images
  std::vector<uint8_t> data;             // row data; pixels of images of kinds 0, 1, 3
  Image_Form image_form = Image_Form::rgb32;
  int32_t width = 0;                     // images
  int32_t height = 0;
  bool transparent = false;              // image sources: honour transparent pixels
  std::string pattern;                   // pattern images: "checker", "gradient" or "rings"
  std::filesystem::path png;             // PNG images (absolute)
};

struct Drawing_Page {
  int line = 0;  // where the page starts
  std::vector<Drawing_Call> calls;
};

struct Drawing {
  std::filesystem::path file;  // absolute; its name becomes the document name
  std::vector<Drawing_Page> pages;
};

// Pattern names an image may use.
bool is_pattern_name(std::string_view name);

// Reads a drawing file. Raises Host_Error "FILE:LINE: reason" for malformed input, "cannot read
// FILE" when it cannot be read.
Drawing read_drawing(const std::filesystem::path& file);
// Parses drawing text; `name` names it in errors, `base` resolves relative PNG paths.
Drawing parse_drawing(std::string_view text, const std::string& name, const std::filesystem::path& base);

}  // namespace plothost
