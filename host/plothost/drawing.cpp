/*
 * Parses the text of a drawing file, line by line, into a Drawing of pages and their calls.
 * parse_drawing splits the text at newlines and builds a fresh Line_Parser for each line. The
 * parser tokenizes the line and hands out typed values (integers, coordinates, colours, point
 * lists, hex data), and throws a Host_Error naming the file and line on any fault. The first line
 * with tokens must be the header. A 'units' line sets the units for the lines after it, 'page'
 * starts a page, and every other keyword becomes one call on the current page; parse_rows and
 * parse_image check that the hex data covers the declared rectangle or image. read_drawing loads
 * the file under a size limit and resolves relative PNG paths against its folder.
 */
#include "host/plothost/drawing.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include "host/plothost/host_error.h"
#include "host/plothost/plotter_config.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;

// The first token of the first line that has tokens; parse_drawing also requires the word 1 after
// it.
constexpr std::string_view kHeader = "zerna-drawing";
// 256 MiB, the largest drawing file read_drawing accepts; the limits below bound what one line may
// ask for, each checked with an error naming the line.
constexpr std::size_t kMaxDrawingBytes = std::size_t{256} << 20;
constexpr std::size_t kMaxPoints = 1'000'000;
constexpr double kMaxMillimetres = 1e6;
constexpr int32_t kMaxImageSide = 65536;
// An image holds at most 2^28 pixels, and one call may need at most 2^28 bytes of data, so no line
// can ask for more than 256 MiB.
constexpr int64_t kMaxImagePixels = int64_t{1} << 28;
constexpr int64_t kMaxDataBytes = int64_t{1} << 28;

// A word or a quoted text of a line; quoted keeps a quoted "px" apart from the word px, so word()
// can refuse the quoted one.
struct Token {
  std::string text;
  bool quoted = false;
};

// Reads one line of a drawing and is built anew for each line, with the units in force there. It
// keeps references to the file name and the base folder, so both must outlive it, as they do in
// parse_drawing. After tokenize and skip_keyword, each reader takes tokens in order from next_.
class Line_Parser {
 public:
  Line_Parser(const std::string& name, int line, Units units, const fs::path& base)
      : name_(name), line_(line), units_(units), base_(base) {}

  // Returns the error rather than throwing it, so callers write throw fail(...); the message is
  // NAME:LINE: reason, passed through one_line.
  Host_Error fail(const std::string& reason) const {
    return Host_Error(one_line(name_ + ":" + std::to_string(line_) + ": " + reason));
  }

  // Splits the line into tokens; '#' outside quotes starts a comment.
  void tokenize(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        break;
      } else if (c == '"') {
        Token token{"", true};
        ++i;
        bool closed = false;
        while (i < text.size()) {
          if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            token.text += text[i + 1];
            i += 2;
          } else if (text[i] == '"') {
            ++i;
            closed = true;
            break;
          } else {
            token.text += text[i++];
          }
        }
        // A quote still open at the end of the line is an error rather than running on into the
        // next line.
        if (!closed) throw fail("a quoted text is not closed");
        tokens_.push_back(std::move(token));
      } else {
        Token token;
        // A word ends at a blank or a '#', so 12#x gives the word 12 followed by a comment; a
        // quote within a word is refused.
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '#') {
          if (text[i] == '"') throw fail("a quote inside a word");
          token.text += text[i++];
        }
        tokens_.push_back(std::move(token));
      }
    }
  }

  bool empty() const { return tokens_.empty(); }
  std::size_t left() const { return tokens_.size() - next_; }
  // Valid only when the line has tokens; parse_drawing checks empty() before calling it.
  const std::string& keyword() const { return tokens_[0].text; }
  void skip_keyword() { next_ = 1; }
  bool at_end() const { return next_ >= tokens_.size(); }
  const Token& peek() const { return tokens_[next_]; }

  const Token& take(const char* what) {
    if (at_end()) throw fail(std::string("missing ") + what);
    return tokens_[next_++];
  }
  std::string word(const char* what) {
    const Token& t = take(what);
    if (t.quoted) throw fail(std::string(what) + " is a word, not a quoted text");
    return t.text;
  }
  void expect_end() const {
    if (!at_end()) throw fail("unexpected '" + excerpt(tokens_[next_].text) + "' at the end of the line");
  }

  // Text with the 0x prefix is refused here, so whole numbers are decimal and hex is kept for
  // colours. min and max are int64 so that the full int32 range, as for mode, can be given.
  int32_t integer(const char* what, int64_t min, int64_t max) {
    const std::string text = word(what);
    const auto value = parse_int32(text);
    if (!value || text.rfind("0x", 0) == 0 || *value < min || *value > max) {
      throw fail(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
                 std::to_string(max) + ", not '" + excerpt(text) + "'");
    }
    return *value;
  }
  double number(const char* what) {
    const std::string text = word(what);
    const auto value = parse_number(text);
    if (!value) throw fail(std::string(what) + " must be a number, not '" + excerpt(text) + "'");
    return *value;
  }
  uint32_t colour(const char* what) {
    const std::string text = word(what);
    // Only tokens starting with 0x are taken as colours, and the cast keeps their bits as read,
    // e.g. 0xFF0000.
    const auto value = text.rfind("0x", 0) == 0 ? parse_int32(text) : std::nullopt;
    if (!value) throw fail(std::string(what) + " must be a colour 0xRRGGBB (up to 8 hex digits), not '" + excerpt(text) + "'");
    return static_cast<uint32_t>(*value);
  }
  // A coordinate in the line's units: whole pixels, or millimetres.
  double coordinate(const char* what) {
    const std::string text = word(what);
    // In pixels a coordinate is a decimal whole number; in millimetres it may be any number up to
    // 1e6 in magnitude either way.
    if (units_ == Units::pixels) {
      const auto value = parse_int32(text);
      if (!value || text.rfind("0x", 0) == 0) throw fail(std::string(what) + " must be a whole number of pixels, not '" + excerpt(text) + "'");
      return *value;
    }
    const auto value = parse_number(text);
    if (!value || std::fabs(*value) > kMaxMillimetres) {
      throw fail(std::string(what) + " must be a number of millimetres, not '" + excerpt(text) + "'");
    }
    return *value;
  }
  Drawing_Point point() {
    Drawing_Point p;
    p.x = coordinate("x");
    p.y = coordinate("y");
    return p;
  }
  // Points up to the end of the line or a "/" token.
  std::vector<Drawing_Point> points(const char* what) {
    std::vector<Drawing_Point> list;
    // A "/" ends the list, which is how clip contours are separated, and it is left for the caller
    // to take.
    while (!at_end() && peek().text != "/") {
      // A lone x at the end of the line is reported here, as a point without its y.
      if (left() < 2) throw fail(std::string(what) + ": a point needs x and y");
      // Checked before each point, so a list never holds more than kMaxPoints.
      if (list.size() >= kMaxPoints) throw fail(std::string(what) + ": more than 1000000 points");
      list.push_back(point());
    }
    if (list.empty()) throw fail(std::string(what) + " needs at least one point");
    return list;
  }
  // The rest of the line as hexadecimal bytes.
  std::vector<uint8_t> hex_data() {
    std::vector<uint8_t> bytes;
    while (!at_end()) {
      const Token& t = take("data");
      // Bytes may be split across tokens at any even length: ff00 11 and ff0011 give the same
      // three bytes.
      if (t.quoted || t.text.size() % 2 != 0) throw fail("data must be hexadecimal bytes (pairs of digits)");
      for (std::size_t i = 0; i < t.text.size(); i += 2) {
        uint8_t byte = 0;
        // from_chars reads exactly the two characters; the end check refuses a pair such as fg,
        // where the parse stops after f.
        const auto [end, ec] = std::from_chars(t.text.data() + i, t.text.data() + i + 2, byte, 16);
        if (ec != std::errc() || end != t.text.data() + i + 2) throw fail("data must be hexadecimal bytes, not '" + excerpt(t.text) + "'");
        bytes.push_back(byte);
      }
    }
    return bytes;
  }
  VT_Bitonal_Format bitonal_format() {
    const int32_t f = integer("bitonal format", 1, 3);
    // The range check allows 1 to 3, and 2 is then refused, so only formats 1 and 3 remain.
    if (f != 1 && f != 3) throw fail("bitonal format must be 1 (set bit not black) or 3 (set bit black)");
    return static_cast<VT_Bitonal_Format>(f);
  }

  Units units() const { return units_; }
  const fs::path& base() const { return base_; }

 private:
  const std::string& name_;
  int line_;
  Units units_;
  const fs::path& base_;
  std::vector<Token> tokens_;
  std::size_t next_ = 0;
};

void check_data(Line_Parser& p, const std::vector<uint8_t>& data, int64_t needed) {
  // The size limit is checked first, so a huge declared rectangle is reported as too large rather
  // than as short of data; more data than needed passes.
  if (needed > kMaxDataBytes) throw p.fail("the data would be larger than 256 MiB");
  if (static_cast<int64_t>(data.size()) < needed) {
    throw p.fail("needs " + std::to_string(needed) + " bytes of data, has " + std::to_string(data.size()));
  }
}

// Width and height of a pixel rectangle given by two corners.
std::pair<int64_t, int64_t> extent(const Drawing_Point& a, const Drawing_Point& b) {
  // The corners are inclusive: (0,0) and (9,2) give 10 by 3.
  return {static_cast<int64_t>(std::llabs(static_cast<long long>(a.x - b.x))) + 1,
          static_cast<int64_t>(std::llabs(static_cast<long long>(a.y - b.y))) + 1};
}

void parse_rows(Line_Parser& p, Drawing_Call& call) {
  // Rows take pixel units only, so both corners are whole numbers.
  if (p.units() != Units::pixels) throw p.fail(p.keyword() + " takes device pixels ('units px')");
  call.points = {p.point(), p.point()};
  const auto [w, h] = extent(call.points[0], call.points[1]);
  if (w > kMaxImageSide || h > kMaxImageSide) throw p.fail("a row rectangle is at most 65536 pixels a side");
  switch (call.kind) {
    case Call_Kind::rows8:
      call.value = p.integer("stride", 1, 1 << 24);
      call.data = p.hex_data();
      // The last row needs only w bytes, not a full stride: w 10, h 3 and stride 16 need 2*16+10 =
      // 42 bytes.
      check_data(p, call.data, (h - 1) * call.value + w);
      break;
    case Call_Kind::rows32: {
      call.value = p.integer("row length", 0, 1 << 24);
      call.data = p.hex_data();
      // A row length of 0 means rows of exactly w pixels; otherwise the length in bytes is divided
      // down to whole pixels, so 40 gives 10 pixels a row, and every one of the h rows needs 4
      // bytes a pixel.
      const int64_t per_row = call.value > 0 ? call.value / 4 : w;
      check_data(p, call.data, h * per_row * 4);
      break;
    }
    default: {
      call.value = p.integer("row bytes", 1, 1 << 24);
      call.format = p.bitonal_format();
      call.data = p.hex_data();
      // Each row must hold w bits: a width of 10 needs at least (10+7)/8 = 2 row bytes.
      if (call.value < (w + 7) / 8) throw p.fail("row bytes must hold the rectangle's width in bits");
      check_data(p, call.data, h * call.value);
      break;
    }
  }
}

void parse_image(Line_Parser& p, Drawing_Call& call) {
  call.points = {p.point()};
  // The form word decides what follows: a size and data for bits, index and rgb, a file for png,
  // and a name and size for pattern.
  const std::string form = p.word("image form (bits, index, rgb, png or pattern)");
  auto size = [&] {
    call.width = p.integer("image width", 1, kMaxImageSide);
    call.height = p.integer("image height", 1, kMaxImageSide);
    // The product is taken in int64, since 65536 by 65536 overflows int32, and is then held to
    // 2^28 pixels.
    if (int64_t{call.width} * call.height > kMaxImagePixels) throw p.fail("an image is at most 2^28 pixels");
  };
  // Accepts an optional final word, transparent, and then requires the end of the line.
  auto transparent = [&] {
    if (!p.at_end()) {
      if (p.word("'transparent'") != "transparent") throw p.fail("expected 'transparent' or the end of the line");
      call.transparent = true;
    }
    p.expect_end();
  };
  if (form == "bits" || form == "index" || form == "rgb") {
    size();
    // Bytes per row: one per pixel for index, (width+7)/8 for packed bits, four per pixel for rgb.
    int64_t stride = call.width;
    if (form == "bits") {
      call.image_form = Image_Form::bitonal;
      call.format = p.bitonal_format();
      stride = (call.width + 7) / 8;
    } else if (form == "index") {
      call.image_form = Image_Form::index8;
    } else {
      call.image_form = Image_Form::rgb32;
      stride = int64_t{call.width} * 4;
    }
    call.data = p.hex_data();
    check_data(p, call.data, stride * call.height);
    // check_data gives the too-large and too-short messages; unlike rows, extra bytes are refused
    // here as well.
    if (static_cast<int64_t>(call.data.size()) != stride * call.height) {
      throw p.fail("needs exactly " + std::to_string(stride * call.height) + " bytes of data, has " +
                   std::to_string(call.data.size()));
    }
  } else if (form == "png") {
    // Uses take rather than word, so the file name may be quoted and can then hold spaces.
    const Token& file = p.take("PNG file");
    call.image_form = Image_Form::png;
    call.png = fs::path(file.text);
    // A relative name is resolved against base (the drawing's folder when read through
    // read_drawing) and then normalised lexically, without touching the file system.
    if (call.png.is_relative()) call.png = p.base() / call.png;
    call.png = call.png.lexically_normal();
    transparent();
  } else if (form == "pattern") {
    call.image_form = Image_Form::pattern;
    call.pattern = p.word("pattern name");
    if (!is_pattern_name(call.pattern)) throw p.fail("unknown pattern '" + excerpt(call.pattern) + "' (checker, gradient, rings)");
    size();
    transparent();
  } else {
    throw p.fail("unknown image form '" + excerpt(form) + "' (bits, index, rgb, png, pattern)");
  }
}

}  // namespace

bool is_pattern_name(std::string_view name) { return name == "checker" || name == "gradient" || name == "rings"; }

Drawing parse_drawing(std::string_view text, const std::string& name, const fs::path& base) {
  Drawing drawing;
  Units units = Units::pixels;
  bool header = false;
  int line_number = 0;
  Drawing_Page* page = nullptr;

  // Lines are split at '\n', and a last line without one is read too; tokenize drops '\r' as a
  // blank, so CRLF files parse.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Every line is counted, blank and comment lines included, so errors name the line as it is in
    // the file.
    ++line_number;
    // The parser gets the units in force now, so a units line affects only the lines after it.
    Line_Parser p(name, line_number, units, base);
    p.tokenize(line);
    if (p.empty()) continue;
    const std::string keyword = p.keyword();
    p.skip_keyword();

    // The first line with tokens must be exactly zerna-drawing 1; anything else is rejected before
    // any statement is read.
    if (!header) {
      if (keyword != kHeader || p.word("version") != "1") {
        throw p.fail("not a drawing file (the first line must be 'zerna-drawing 1')");
      }
      p.expect_end();
      header = true;
      continue;
    }
    if (keyword == "units") {
      const std::string u = p.word("units");
      if (u == "px") {
        units = Units::pixels;
      } else if (u == "mm") {
        units = Units::millimetres;
      } else {
        throw p.fail("units are 'px' or 'mm', not '" + excerpt(u) + "'");
      }
      p.expect_end();
      continue;
    }
    if (keyword == "page") {
      p.expect_end();
      drawing.pages.push_back(Drawing_Page{line_number, {}});
      // page is set again after every push_back, so it never points into storage that a
      // reallocation freed.
      page = &drawing.pages.back();
      continue;
    }

    Drawing_Call call;
    call.line = line_number;
    call.units = units;
    if (keyword == "clear") {
      call.kind = Call_Kind::clear;
    } else if (keyword == "dot") {
      call.kind = Call_Kind::dot;
      call.points = {p.point()};
      // A dot without a colour draws in the rendition's colour; one with a colour gives it after
      // its point.
      if (!p.at_end()) call.color = p.colour("dot colour");
    } else if (keyword == "polytriangle" || keyword == "polygon") {
      call.kind = keyword == "polygon" ? Call_Kind::polygon : Call_Kind::polytriangle;
      call.points = p.points(keyword.c_str());
    } else if (keyword == "rows8" || keyword == "rows32" || keyword == "bitonal") {
      call.kind = keyword == "rows8" ? Call_Kind::rows8 : keyword == "rows32" ? Call_Kind::rows32 : Call_Kind::bitonal_rows;
      parse_rows(p, call);
    } else if (keyword == "image") {
      call.kind = Call_Kind::image;
      parse_image(p, call);
    } else if (keyword == "color" || keyword == "colour") {
      call.kind = Call_Kind::color;
      call.color = p.colour("colour");
    } else if (keyword == "index") {
      call.kind = Call_Kind::color_index;
      call.value = p.integer("colour index", 0, 255);
    } else if (keyword == "scale") {
      call.kind = Call_Kind::scale;
      const double s = p.number("scale");
      // The value is bounded before it is narrowed to float.
      if (std::fabs(s) > 1e6) throw p.fail("scale must lie within -1000000 to 1000000");
      call.scale = static_cast<float>(s);
    } else if (keyword == "mode") {
      call.kind = Call_Kind::mode;
      call.value = p.integer("mode", INT32_MIN, INT32_MAX);
    } else if (keyword == "clip") {
      // clip none clears the clip; any other clip line holds one or more contours of points
      // separated by "/".
      if (!p.at_end() && p.peek().text == "none") {
        call.kind = Call_Kind::clip_none;
        p.word("none");
      } else {
        call.kind = Call_Kind::clip;
        while (true) {
          const auto contour = p.points("clip contour");
          // Each contour's length is recorded and its points are appended, so the contours lie
          // back to back in call.points.
          call.contour_lengths.push_back(static_cast<int32_t>(contour.size()));
          call.points.insert(call.points.end(), contour.begin(), contour.end());
          if (call.points.size() > kMaxPoints) throw p.fail("clip: more than 1000000 points");
          if (p.at_end()) break;
          // Takes the "/"; a "/" at the end of the line leaves an empty contour, which points()
          // refuses.
          p.word("'/'");
        }
      }
    } else {
      throw p.fail("unknown statement '" + excerpt(keyword) + "'");
    }
    // Every statement ends here, and any token left over is an error.
    p.expect_end();
    // Calls before any page line open a page that starts at the first call's line.
    if (!page) {
      drawing.pages.push_back(Drawing_Page{line_number, {}});
      page = &drawing.pages.back();
    }
    page->calls.push_back(std::move(call));
  }
  // Text made only of blank or comment lines never reaches the header.
  if (!header) throw Host_Error(name + ": empty, not a drawing file");
  // A header with only units lines after it gives no page and is refused.
  if (drawing.pages.empty()) throw Host_Error(name + ": the drawing has no page");
  return drawing;
}

Drawing read_drawing(const fs::path& file) {
  // Folders, FIFOs and devices are refused by their status before the file is opened.
  require_regular_file(file, "drawing");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Host_Error("cannot read the drawing " + file.string());
  // The size comes from seeking to the end; a negative tellg means the stream could not report it.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) throw Host_Error("cannot read the drawing " + file.string());
  if (static_cast<std::size_t>(size) > kMaxDrawingBytes) throw Host_Error(file.string() + ": larger than 256 MiB");
  std::string text(static_cast<std::size_t>(size), '\0');
  // The read must deliver all size bytes, so a file that shrank after the seek fails here.
  if (!in.read(text.data(), size)) throw Host_Error("cannot read the drawing " + file.string());
  std::error_code ec;
  // The error-code form of fs::absolute does not throw; the absolute path names the drawing, and
  // its folder resolves relative PNG files.
  const fs::path absolute = fs::absolute(file, ec);
  Drawing drawing = parse_drawing(text, file.string(), absolute.parent_path());
  drawing.file = absolute;
  return drawing;
}

}  // namespace plothost
