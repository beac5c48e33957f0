// Reading a drawing file.
//
// The file is read line by line. The first line that is not empty or a comment must be the header
// "zerna-drawing 1"; every further line is a statement: its first word is looked up in the table of
// statements (kStatements below), whose row says which call the line becomes (none for "units" and
// "page", which change how the lines that follow are read) and which reader takes the rest of the
// line. A reader fills the call and appends what the call holds in variable length (points, data,
// contour lengths, a PNG file name) to the drawing's arenas; the loop then checks that nothing is
// left on the line and adds the call to the current page. A new statement is a row of the table and
// its reader (and, when it makes a new kind of call, a case in page_player.cpp).
#include "host/plothost/drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <forward_list>
#include <fstream>

#include "host/plothost/host_error.h"
#include "host/plothost/plotter_config.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;

static_assert(sizeof(Drawing_Call) == 24, "a call is the record the drawing's size rests on");

constexpr std::string_view kHeader = "zerna-drawing";
constexpr std::size_t kMaxDrawingBytes = std::size_t{256} << 20;
constexpr std::size_t kMaxPoints = 1'000'000;
constexpr double kMaxMillimetres = 1e6;
constexpr int32_t kMaxImageSide = 65536;
constexpr int64_t kMaxImagePixels = int64_t{1} << 28;
constexpr int64_t kMaxDataBytes = int64_t{1} << 28;

struct Token {
  std::string_view text;
  bool quoted = false;
};

// One line taken apart into words, read word by word; every failure names the file and the line.
// One parser reads every line of a file, so its buffers are had once.
class Line_Parser {
 public:
  explicit Line_Parser(const std::string& name) : name_(name) {}

  // Starts the next line: its number, the units its coordinates are in, and its words.
  void start(int line, Units units, std::string_view text) {
    line_ = line;
    units_ = units;
    tokens_.clear();
    quoted_.clear();
    next_ = 0;
    tokenize(text);
  }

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
        std::string& quoted = quoted_.emplace_front();
        ++i;
        bool closed = false;
        while (i < text.size()) {
          if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            quoted += text[i + 1];
            i += 2;
          } else if (text[i] == '"') {
            ++i;
            closed = true;
            break;
          } else {
            quoted += text[i++];
          }
        }
        if (!closed) throw fail("a quoted text is not closed");
        tokens_.push_back(Token{quoted, true});
      } else {
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '#') {
          if (text[i] == '"') throw fail("a quote inside a word");
          ++i;
        }
        tokens_.push_back(Token{text.substr(start, i - start), false});
      }
    }
  }

  bool empty() const { return tokens_.empty(); }
  std::size_t left() const { return tokens_.size() - next_; }
  std::string_view keyword() const { return tokens_[0].text; }
  void skip_keyword() { next_ = 1; }
  bool at_end() const { return next_ >= tokens_.size(); }
  const Token& peek() const { return tokens_[next_]; }

  const Token& take(const char* what) {
    if (at_end()) throw fail(std::string("missing ") + what);
    return tokens_[next_++];
  }
  std::string_view word(const char* what) {
    const Token& t = take(what);
    if (t.quoted) throw fail(std::string(what) + " is a word, not a quoted text");
    return t.text;
  }
  void expect_end() const {
    if (!at_end()) throw fail("unexpected '" + excerpt(tokens_[next_].text) + "' at the end of the line");
  }

  int32_t integer(const char* what, int64_t min, int64_t max) {
    const std::string_view text = word(what);
    const auto value = parse_int32(text);
    if (!value || text.rfind("0x", 0) == 0 || *value < min || *value > max) {
      throw fail(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
                 std::to_string(max) + ", not '" + excerpt(text) + "'");
    }
    return *value;
  }
  double number(const char* what) {
    const std::string_view text = word(what);
    const auto value = parse_number(text);
    if (!value) throw fail(std::string(what) + " must be a number, not '" + excerpt(text) + "'");
    return *value;
  }
  uint32_t colour(const char* what) {
    const std::string_view text = word(what);
    const auto value = text.rfind("0x", 0) == 0 ? parse_int32(text) : std::nullopt;
    if (!value) {
      throw fail(std::string(what) + " must be a colour 0xRRGGBB (up to 8 hex digits), not '" + excerpt(text) + "'");
    }
    return static_cast<uint32_t>(*value);
  }
  // A coordinate in the line's units: whole pixels, or millimetres.
  double coordinate(const char* what) {
    const std::string_view text = word(what);
    if (units_ == Units::pixels) {
      const auto value = parse_int32(text);
      if (!value || text.rfind("0x", 0) == 0) {
        throw fail(std::string(what) + " must be a whole number of pixels, not '" + excerpt(text) + "'");
      }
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
  // Points up to the end of the line or a "/" token, appended to `points`; answers their count.
  uint32_t points(const char* what, std::vector<Drawing_Point>& points) {
    uint32_t count = 0;
    while (!at_end() && peek().text != "/") {
      if (left() < 2) throw fail(std::string(what) + ": a point needs x and y");
      if (count >= kMaxPoints) throw fail(std::string(what) + ": more than 1000000 points");
      points.push_back(point());
      ++count;
    }
    if (count == 0) throw fail(std::string(what) + " needs at least one point");
    return count;
  }
  // The rest of the line as hexadecimal bytes, appended to `bytes`; answers their count.
  uint32_t hex_data(std::vector<uint8_t>& bytes) {
    std::size_t count = 0;
    while (!at_end()) {
      const Token& t = take("data");
      if (t.quoted || t.text.size() % 2 != 0) throw fail("data must be hexadecimal bytes (pairs of digits)");
      for (std::size_t i = 0; i < t.text.size(); i += 2) {
        uint8_t byte = 0;
        const auto [end, ec] = std::from_chars(t.text.data() + i, t.text.data() + i + 2, byte, 16);
        if (ec != std::errc() || end != t.text.data() + i + 2) {
          throw fail("data must be hexadecimal bytes, not '" + excerpt(t.text) + "'");
        }
        bytes.push_back(byte);
      }
      count += t.text.size() / 2;
    }
    return static_cast<uint32_t>(count);
  }
  VT_Bitonal_Format bitonal_format() {
    const int32_t f = integer("bitonal format", 1, 3);
    if (f != 1 && f != 3) throw fail("bitonal format must be 1 (set bit not black) or 3 (set bit black)");
    return static_cast<VT_Bitonal_Format>(f);
  }

  Units units() const { return units_; }
  int line() const { return line_; }

 private:
  const std::string& name_;
  int line_ = 0;
  Units units_ = Units::pixels;
  std::vector<Token> tokens_;
  std::forward_list<std::string> quoted_;  // the texts of quoted tokens, unescaped (kept in place)
  std::size_t next_ = 0;
};

// What the statements read into and change as the file goes on.
struct Parse_State {
  Drawing& drawing;
  const fs::path& base;  // resolves relative PNG paths
  Units units = Units::pixels;
  std::vector<Drawing_Point> points;  // the points of the line being read
};

using Reader = void (*)(Line_Parser&, Parse_State&, Drawing_Call&);

// Keeps the points the line gave with the call: as integers when every coordinate is a whole
// number, else as doubles.
void store_points(Parse_State& s, Drawing_Call& call) {
  const bool whole = std::all_of(s.points.begin(), s.points.end(), [](const Drawing_Point& p) {
    return p.x == std::trunc(p.x) && p.y == std::trunc(p.y) && std::fabs(p.x) <= INT32_MAX &&
           std::fabs(p.y) <= INT32_MAX;
  });
  if (whole) {
    call.flags |= Drawing_Call::kWholePoints;
    call.first_point = static_cast<uint32_t>(s.drawing.whole_points.size() / 2);
    for (const Drawing_Point& p : s.points) {
      s.drawing.whole_points.push_back(static_cast<int32_t>(p.x));
      s.drawing.whole_points.push_back(static_cast<int32_t>(p.y));
    }
  } else {
    call.first_point = static_cast<uint32_t>(s.drawing.points.size());
    s.drawing.points.insert(s.drawing.points.end(), s.points.begin(), s.points.end());
  }
}

void set_format(Drawing_Call& call, VT_Bitonal_Format format) {
  call.flags = static_cast<uint8_t>((call.flags & ~0x0C) | (static_cast<uint8_t>(format) & 3) << 2);
}

void read_data(Line_Parser& p, Parse_State& s, Drawing_Call& call) {
  call.first_item = static_cast<uint32_t>(s.drawing.bytes.size());
  call.item_count = p.hex_data(s.drawing.bytes);
}

void check_data(Line_Parser& p, const Drawing_Call& call, int64_t needed) {
  if (needed > kMaxDataBytes) throw p.fail("the data would be larger than 256 MiB");
  if (static_cast<int64_t>(call.item_count) < needed) {
    throw p.fail("needs " + std::to_string(needed) + " bytes of data, has " + std::to_string(call.item_count));
  }
}

// Width and height of a pixel rectangle given by two corners.
std::pair<int64_t, int64_t> extent(const Drawing_Point& a, const Drawing_Point& b) {
  return {static_cast<int64_t>(std::llabs(static_cast<long long>(a.x - b.x))) + 1,
          static_cast<int64_t>(std::llabs(static_cast<long long>(a.y - b.y))) + 1};
}

// ---- The readers, one per kind of statement ---------------------------------------------------------

void read_nothing(Line_Parser&, Parse_State&, Drawing_Call&) {}

void read_units(Line_Parser& p, Parse_State& s, Drawing_Call&) {
  const std::string_view u = p.word("units");
  if (u == "px") {
    s.units = Units::pixels;
  } else if (u == "mm") {
    s.units = Units::millimetres;
  } else {
    throw p.fail("units are 'px' or 'mm', not '" + excerpt(u) + "'");
  }
}

void read_page(Line_Parser& p, Parse_State& s, Drawing_Call&) {
  s.drawing.pages.push_back(Drawing_Page{p.line(), static_cast<uint32_t>(s.drawing.calls.size()), 0});
}

void read_dot(Line_Parser& p, Parse_State& s, Drawing_Call& call) {
  s.points.push_back(p.point());
  if (!p.at_end()) {
    call.a = p.colour("dot colour");
    call.flags |= Drawing_Call::kOwnColour;
  }
}

void read_points(Line_Parser& p, Parse_State& s, Drawing_Call& call) {
  call.a = p.points(p.keyword() == "polygon" ? "polygon" : "polytriangle", s.points);
}

void read_rows(Line_Parser& p, Parse_State& s, Drawing_Call& call) {
  if (p.units() != Units::pixels) throw p.fail(std::string(p.keyword()) + " takes device pixels ('units px')");
  s.points.push_back(p.point());
  s.points.push_back(p.point());
  const auto [w, h] = extent(s.points[0], s.points[1]);
  if (w > kMaxImageSide || h > kMaxImageSide) throw p.fail("a row rectangle is at most 65536 pixels a side");
  switch (call.kind) {
    case Call_Kind::rows8:
      call.a = static_cast<uint32_t>(p.integer("stride", 1, 1 << 24));
      read_data(p, s, call);
      check_data(p, call, (h - 1) * call.value() + w);
      break;
    case Call_Kind::rows32: {
      call.a = static_cast<uint32_t>(p.integer("row length", 0, 1 << 24));
      read_data(p, s, call);
      const int64_t per_row = call.value() > 0 ? call.value() / 4 : w;
      check_data(p, call, h * per_row * 4);
      break;
    }
    default: {
      call.a = static_cast<uint32_t>(p.integer("row bytes", 1, 1 << 24));
      set_format(call, p.bitonal_format());
      read_data(p, s, call);
      if (call.value() < (w + 7) / 8) throw p.fail("row bytes must hold the rectangle's width in bits");
      check_data(p, call, h * call.value());
      break;
    }
  }
}

void read_image(Line_Parser& p, Parse_State& s, Drawing_Call& call) {
  s.points.push_back(p.point());
  const std::string_view form = p.word("image form (bits, index, rgb, png or pattern)");
  int32_t height = 0;
  auto size = [&] {
    call.a = static_cast<uint32_t>(p.integer("image width", 1, kMaxImageSide));
    height = p.integer("image height", 1, kMaxImageSide);
    if (int64_t{call.width()} * height > kMaxImagePixels) throw p.fail("an image is at most 2^28 pixels");
  };
  auto transparent = [&] {
    if (!p.at_end()) {
      if (p.word("'transparent'") != "transparent") throw p.fail("expected 'transparent' or the end of the line");
      call.flags |= Drawing_Call::kTransparent;
    }
  };
  if (form == "bits" || form == "index" || form == "rgb") {
    size();
    int64_t stride = call.width();
    if (form == "bits") {
      call.image_form = Image_Form::bitonal;
      set_format(call, p.bitonal_format());
      stride = (call.width() + 7) / 8;
    } else if (form == "index") {
      call.image_form = Image_Form::index8;
    } else {
      call.image_form = Image_Form::rgb32;
      stride = int64_t{call.width()} * 4;
    }
    read_data(p, s, call);
    check_data(p, call, stride * height);
    if (static_cast<int64_t>(call.item_count) != stride * height) {
      throw p.fail("needs exactly " + std::to_string(stride * height) + " bytes of data, has " +
                   std::to_string(call.item_count));
    }
  } else if (form == "png") {
    const Token& file = p.take("PNG file");
    call.image_form = Image_Form::png;
    fs::path png = fs::path(std::string(file.text));
    if (png.is_relative()) png = s.base / png;
    png = png.lexically_normal();
    std::vector<fs::path>& files = s.drawing.files;
    std::size_t index = 0;
    while (index < files.size() && files[index] != png) ++index;
    if (index == files.size()) files.push_back(std::move(png));
    call.a = static_cast<uint32_t>(index);
    transparent();
  } else if (form == "pattern") {
    call.image_form = Image_Form::pattern;
    const std::string_view name = p.word("pattern name");
    const auto pattern = pattern_of(name);
    if (!pattern) throw p.fail("unknown pattern '" + excerpt(name) + "' (checker, gradient, rings)");
    call.flags = static_cast<uint8_t>(call.flags | static_cast<uint8_t>(*pattern) << 4);
    size();
    call.item_count = static_cast<uint32_t>(height);
    transparent();
  } else {
    throw p.fail("unknown image form '" + excerpt(form) + "' (bits, index, rgb, png, pattern)");
  }
}

void read_colour(Line_Parser& p, Parse_State&, Drawing_Call& call) { call.a = p.colour("colour"); }

void read_index(Line_Parser& p, Parse_State&, Drawing_Call& call) {
  call.a = static_cast<uint32_t>(p.integer("colour index", 0, 255));
}

void read_scale(Line_Parser& p, Parse_State&, Drawing_Call& call) {
  const double s = p.number("scale");
  if (std::fabs(s) > 1e6) throw p.fail("scale must lie within -1000000 to 1000000");
  const auto scale = static_cast<float>(s);
  std::memcpy(&call.a, &scale, sizeof scale);
}

void read_mode(Line_Parser& p, Parse_State&, Drawing_Call& call) {
  call.a = static_cast<uint32_t>(p.integer("mode", INT32_MIN, INT32_MAX));
}

void read_clip(Line_Parser& p, Parse_State& s, Drawing_Call& call) {
  if (!p.at_end() && p.peek().text == "none") {
    call.kind = Call_Kind::clip_none;
    p.word("none");
    return;
  }
  call.first_item = static_cast<uint32_t>(s.drawing.contours.size());
  while (true) {
    const uint32_t count = p.points("clip contour", s.points);
    s.drawing.contours.push_back(static_cast<int32_t>(count));
    call.a += count;
    ++call.item_count;
    if (call.a > kMaxPoints) throw p.fail("clip: more than 1000000 points");
    if (p.at_end()) break;
    p.word("'/'");
  }
}

struct Statement {
  std::string_view keyword;
  std::optional<Call_Kind> call;  // none: the statement changes how the lines that follow are read
  Reader read;
};

// Every statement after the header (docs/drawing-file.md), as the file spells it.
constexpr Statement kStatements[] = {
    {"units", std::nullopt, read_units},
    {"page", std::nullopt, read_page},
    {"clear", Call_Kind::clear, read_nothing},
    {"dot", Call_Kind::dot, read_dot},
    {"polytriangle", Call_Kind::polytriangle, read_points},
    {"polygon", Call_Kind::polygon, read_points},
    {"rows8", Call_Kind::rows8, read_rows},
    {"rows32", Call_Kind::rows32, read_rows},
    {"bitonal", Call_Kind::bitonal_rows, read_rows},
    {"image", Call_Kind::image, read_image},
    {"color", Call_Kind::color, read_colour},
    {"colour", Call_Kind::color, read_colour},
    {"index", Call_Kind::color_index, read_index},
    {"scale", Call_Kind::scale, read_scale},
    {"mode", Call_Kind::mode, read_mode},
    {"clip", Call_Kind::clip, read_clip},
};

const Statement* find_statement(std::string_view keyword) {
  for (const Statement& statement : kStatements) {
    if (statement.keyword == keyword) return &statement;
  }
  return nullptr;
}

}  // namespace

std::optional<Pattern> pattern_of(std::string_view name) {
  if (name == "checker") return Pattern::checker;
  if (name == "gradient") return Pattern::gradient;
  if (name == "rings") return Pattern::rings;
  return std::nullopt;
}

const char* pattern_name(Pattern pattern) {
  switch (pattern) {
    case Pattern::checker: return "checker";
    case Pattern::gradient: return "gradient";
    default: return "rings";
  }
}

std::size_t Drawing::memory_bytes() const {
  std::size_t bytes_held = sizeof *this + pages.capacity() * sizeof(Drawing_Page) +
                           calls.capacity() * sizeof(Drawing_Call) + points.capacity() * sizeof(Drawing_Point) +
                           whole_points.capacity() * sizeof(int32_t) + bytes.capacity() +
                           contours.capacity() * sizeof(int32_t) + files.capacity() * sizeof(fs::path);
  for (const fs::path& f : files) bytes_held += f.native().capacity();
  return bytes_held;
}

Drawing parse_drawing(std::string_view text, const std::string& name, const fs::path& base) {
  Drawing drawing;
  Parse_State state{drawing, base, Units::pixels, {}};
  bool header = false;
  int line_number = 0;

  Line_Parser p(name);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    p.start(line_number, state.units, line);
    if (p.empty()) continue;
    const std::string_view keyword = p.keyword();
    p.skip_keyword();

    if (!header) {
      if (keyword != kHeader || p.word("version") != "1") {
        throw p.fail("not a drawing file (the first line must be 'zerna-drawing 1')");
      }
      p.expect_end();
      header = true;
      continue;
    }
    const Statement* statement = find_statement(keyword);
    if (!statement) throw p.fail("unknown statement '" + excerpt(keyword) + "'");
    Drawing_Call call;
    call.kind = statement->call.value_or(Call_Kind::clear);
    call.line = line_number;
    call.units = state.units;
    state.points.clear();
    statement->read(p, state, call);
    p.expect_end();
    if (!statement->call) continue;
    store_points(state, call);
    // The first drawing statement before any "page" starts page 1 on its own.
    if (drawing.pages.empty()) {
      drawing.pages.push_back(Drawing_Page{line_number, static_cast<uint32_t>(drawing.calls.size()), 0});
    }
    drawing.calls.push_back(call);
    ++drawing.pages.back().call_count;
  }
  if (!header) throw Host_Error(one_line(name + ": empty, not a drawing file"));
  if (drawing.pages.empty()) throw Host_Error(one_line(name + ": the drawing has no page"));
  // Growth leaves room to spare in every arena: what stays is what the drawing holds.
  drawing.pages.shrink_to_fit();
  drawing.calls.shrink_to_fit();
  drawing.points.shrink_to_fit();
  drawing.whole_points.shrink_to_fit();
  drawing.bytes.shrink_to_fit();
  drawing.contours.shrink_to_fit();
  return drawing;
}

Drawing read_drawing(const fs::path& file) {
  require_regular_file(file, "drawing");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Host_Error("cannot read the drawing " + quoted_path(file));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) throw Host_Error("cannot read the drawing " + quoted_path(file));
  if (static_cast<std::size_t>(size) > kMaxDrawingBytes) throw Host_Error(quoted_path(file) + ": larger than 256 MiB");
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), size)) throw Host_Error("cannot read the drawing " + quoted_path(file));
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  Drawing drawing = parse_drawing(text, quoted_path(file), absolute.parent_path());
  drawing.file = absolute;
  return drawing;
}

}  // namespace plothost
