// The statements of a resource script: STRINGTABLE, DIALOGEX, BITMAP and VERSIONINFO.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "blob.h"
#include "bmp.h"
#include "preprocess.h"
#include "win/styles.h"
#include "zrc.h"

namespace zrc {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string describe(const Token& t) {
  switch (t.kind) {
    case Tok::End: return "the end of the script";
    case Tok::String: return "a string";
    default: return "'" + t.text + "'";
  }
}

// What a control statement means: its window class, the style it implies and the part of the
// style that names the control's kind (replaced when the script gives a kind of its own).
struct ControlKind {
  const char* keyword;
  const wchar_t* window_class;
  uint32_t style;
  uint32_t kind_mask;
  bool has_text;
};

const ControlKind kControls[] = {
    {"LTEXT", L"Static", SS_LEFT | WS_GROUP, SS_TYPEMASK, true},
    {"RTEXT", L"Static", SS_RIGHT | WS_GROUP, SS_TYPEMASK, true},
    {"CTEXT", L"Static", SS_CENTER | WS_GROUP, SS_TYPEMASK, true},
    {"PUSHBUTTON", L"Button", BS_PUSHBUTTON | WS_TABSTOP, BS_TYPEMASK, true},
    {"DEFPUSHBUTTON", L"Button", BS_DEFPUSHBUTTON | WS_TABSTOP, BS_TYPEMASK, true},
    {"GROUPBOX", L"Button", BS_GROUPBOX, BS_TYPEMASK, true},
    {"CHECKBOX", L"Button", BS_CHECKBOX | WS_TABSTOP, BS_TYPEMASK, true},
    {"AUTOCHECKBOX", L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, BS_TYPEMASK, true},
    {"EDITTEXT", L"Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, 0, false},
    {"COMBOBOX", L"ComboBox", CBS_SIMPLE | WS_TABSTOP, 0x3u, false},
};

// Class names as the window system spells them; CONTROL may name them in any case.
const wchar_t* const kClassNames[] = {L"Button",   L"Edit",      L"Static",           L"ComboBox",
                                      L"ListBox",  L"ScrollBar", L"msctls_trackbar32", L"msctls_progress32"};

std::wstring canonical_class(const std::wstring& name) {
  for (const wchar_t* c : kClassNames) {
    const std::wstring s(c);
    if (s.size() == name.size() &&
        std::equal(s.begin(), s.end(), name.begin(), [](wchar_t a, wchar_t b) { return towlower(a) == towlower(b); })) {
      return s;
    }
  }
  return name;
}

class Parser {
 public:
  Parser(std::vector<Token> toks, Preprocessor& pp, Resources& out) : toks_(std::move(toks)), pp_(pp), out_(out) {}

  void run() {
    while (peek().kind != Tok::End) statement();
  }

 private:
  // ---- tokens ----
  const Token& peek(size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
  const Token& next() {
    const Token& t = peek();
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
  }
  bool is_word(const Token& t, const char* word) const { return t.kind == Tok::Ident && upper(t.text) == word; }
  bool is_punct(const Token& t, const char* p) const { return t.kind == Tok::Punct && t.text == p; }
  bool is_begin(const Token& t) const { return is_word(t, "BEGIN") || is_punct(t, "{"); }
  bool is_end(const Token& t) const { return is_word(t, "END") || is_punct(t, "}"); }
  [[noreturn]] void fail(const Token& at, const std::string& reason) const { throw Error(at.loc, reason); }

  void expect_begin(const char* what) {
    if (!is_begin(peek())) fail(peek(), std::string("expected BEGIN of ") + what + ", found " + describe(peek()));
    next();
  }
  void expect_comma() {
    if (!is_punct(peek(), ",")) fail(peek(), "expected ',', found " + describe(peek()));
    next();
  }
  bool accept_comma() {
    if (!is_punct(peek(), ",")) return false;
    next();
    return true;
  }
  void skip_memory_options() {
    static const std::set<std::string> kOptions = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE",
                                                   "DISCARDABLE", "PURE", "IMPURE", "SHARED", "NONSHARED"};
    while (peek().kind == Tok::Ident && kOptions.count(upper(peek().text))) next();
  }

  // ---- values ----
  int64_t expr() {
    ExprParser ep(toks_, pos_, [this](const Token& t) -> int64_t {
      fail(t, "'" + t.text + "' is not defined (is its header included?)");
    });
    return ep.parse();
  }
  int64_t ranged(const char* what, int64_t lo, int64_t hi) {
    const Token at = peek();
    const int64_t v = expr();
    if (v < lo || v > hi) {
      fail(at, std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + " to " +
                   std::to_string(hi));
    }
    return v;
  }
  int coordinate(const char* what) { return static_cast<int>(ranged(what, -32768, 32767)); }
  int resource_id() {
    if (peek().kind == Tok::String) fail(peek(), "resource names must be numbers, not strings");
    return static_cast<int>(ranged("resource id", 1, 65535));
  }
  std::wstring text(const char* what) {
    if (peek().kind != Tok::String)
      fail(peek(), std::string("expected ") + what + " in quotes, found " + describe(peek()));
    std::wstring s = next().str;
    while (peek().kind == Tok::String) s += next().str;  // adjacent literals join
    return s;
  }
  // A style list: terms joined by '|', each an expression or NOT expression; NOT removes bits.
  // A term that sets bits of `kind_mask` replaces the kind bits the default carried.
  uint32_t style(uint32_t initial, uint32_t kind_mask = 0) {
    uint32_t acc = initial;
    bool kind_replaced = false;
    ExprParser ep(toks_, pos_, [this](const Token& t) -> int64_t {
      fail(t, "'" + t.text + "' is not defined (is its header included?)");
    });
    while (true) {
      const bool negate = is_word(peek(), "NOT");
      if (negate) next();
      const auto v = static_cast<uint32_t>(ep.parse_above_bitor());
      if (negate) {
        acc &= ~v;
      } else {
        if ((v & kind_mask) && !kind_replaced) {
          acc &= ~kind_mask;
          kind_replaced = true;
        }
        acc |= v;
      }
      if (!is_punct(peek(), "|")) return acc;
      next();
    }
  }

  // ---- statements ----
  void statement() {
    const Token& t = peek();
    if (is_word(t, "STRINGTABLE")) {
      next();
      stringtable();
      return;
    }
    if (t.kind == Tok::Ident && (is_word(peek(1), "DIALOGEX") || is_word(peek(1), "BITMAP") ||
                                 is_word(peek(1), "VERSIONINFO") || is_word(peek(1), "DIALOG"))) {
      fail(t, "'" + t.text + "' is not defined; resource names must be numbers (is its header included?)");
    }
    if (t.kind == Tok::Ident) fail(t, "unsupported statement '" + t.text + "'");
    const Token at = t;
    const int id = resource_id();
    const Token& kind = peek();
    if (is_word(kind, "DIALOGEX")) {
      next();
      dialog(id, at);
    } else if (is_word(kind, "BITMAP")) {
      next();
      bitmap(id, at);
    } else if (is_word(kind, "VERSIONINFO")) {
      next();
      version(id, at);
    } else if (kind.kind == Tok::Ident) {
      fail(kind, "unsupported resource type '" + kind.text + "'");
    } else {
      fail(kind, "expected a resource type after the id, found " + describe(kind));
    }
  }

  void stringtable() {
    skip_memory_options();
    expect_begin("STRINGTABLE");
    while (!is_end(peek())) {
      if (peek().kind == Tok::End) fail(peek(), "STRINGTABLE has no END");
      const Token at = peek();
      const int id = static_cast<int>(ranged("string id", 0, 65535));
      accept_comma();
      const std::wstring s = text("the string");
      if (!out_.strings.emplace(id, s).second) fail(at, "string " + std::to_string(id) + " is defined twice");
    }
    next();
  }

  void dialog(int id, const Token& at) {
    for (const auto& d : out_.dialogs) {
      if (d.id == id) fail(at, "dialog " + std::to_string(id) + " is defined twice");
    }
    skip_memory_options();
    zres::DialogTemplate d;
    d.id = id;
    d.x = coordinate("x");
    expect_comma();
    d.y = coordinate("y");
    expect_comma();
    d.cx = coordinate("width");
    expect_comma();
    d.cy = coordinate("height");
    if (accept_comma()) expr();  // help id: not kept
    bool have_style = false, have_caption = false, have_font = false;
    while (!is_begin(peek())) {
      const Token& s = peek();
      if (is_word(s, "STYLE")) {
        next();
        d.style = style(0);
        have_style = true;
      } else if (is_word(s, "EXSTYLE")) {
        next();
        d.ex_style = style(0);
      } else if (is_word(s, "CAPTION")) {
        next();
        d.caption = text("the caption");
        have_caption = true;
      } else if (is_word(s, "FONT")) {
        next();
        d.font_size = static_cast<int>(ranged("font size", 1, 32767));
        expect_comma();
        d.font_face = text("the font name");
        for (int k = 0; k < 3 && accept_comma(); ++k) expr();  // weight, italic, character set
        have_font = true;
      } else if (s.kind == Tok::End) {
        fail(s, "dialog " + std::to_string(id) + " has no BEGIN");
      } else if (s.kind == Tok::Ident) {
        fail(s, "unsupported dialog statement '" + s.text + "'");
      } else {
        fail(s, "expected a dialog statement or BEGIN, found " + describe(s));
      }
    }
    next();
    if (!have_style) d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (have_caption) d.style |= WS_CAPTION;
    if (have_font) d.style |= DS_SETFONT;
    while (!is_end(peek())) {
      if (peek().kind == Tok::End) fail(peek(), "dialog " + std::to_string(id) + " has no END");
      d.items.push_back(control());
    }
    next();
    out_.dialogs.push_back(std::move(d));
  }

  // A control's text: a string, or a number (a resource ordinal, e.g. a bitmap's id).
  void control_text(zres::DialogItem& item) {
    if (peek().kind == Tok::String) {
      item.text = text("the text");
    } else {
      item.text_ordinal = static_cast<int>(ranged("text ordinal", 0, 65535));
    }
  }

  void control_rect(zres::DialogItem& item) {
    item.x = coordinate("x");
    expect_comma();
    item.y = coordinate("y");
    expect_comma();
    item.cx = coordinate("width");
    expect_comma();
    item.cy = coordinate("height");
  }

  zres::DialogItem control() {
    const Token kw = next();
    zres::DialogItem item;
    const uint32_t base = WS_CHILD | WS_VISIBLE;
    if (is_word(kw, "CONTROL")) {
      control_text(item);
      expect_comma();
      item.id = static_cast<int>(ranged("control id", INT32_MIN, INT32_MAX));
      expect_comma();
      if (peek().kind == Tok::String) {
        item.window_class = canonical_class(text("the class"));
      } else if (peek().kind == Tok::Ident) {
        const std::string k = upper(next().text);
        static const std::pair<const char*, const wchar_t*> kKeywords[] = {
            {"BUTTON", L"Button"}, {"EDIT", L"Edit"}, {"STATIC", L"Static"},
            {"COMBOBOX", L"ComboBox"}, {"LISTBOX", L"ListBox"}, {"SCROLLBAR", L"ScrollBar"}};
        for (const auto& [name, cls] : kKeywords) {
          if (k == name) item.window_class = cls;
        }
        if (item.window_class.empty()) fail(peek(), "unknown control class '" + k + "'");
      } else {
        fail(peek(), "expected the control's class, found " + describe(peek()));
      }
      expect_comma();
      item.style = style(base);
      expect_comma();
      control_rect(item);
      if (accept_comma()) item.ex_style = style(0);
      if (accept_comma()) expr();  // help id: not kept
      return item;
    }
    const ControlKind* kind = nullptr;
    for (const auto& k : kControls) {
      if (is_word(kw, k.keyword)) kind = &k;
    }
    if (!kind) {
      if (kw.kind == Tok::End) fail(kw, "dialog has no END");
      fail(kw, "unsupported control statement " + describe(kw));
    }
    item.window_class = kind->window_class;
    if (kind->has_text) {
      control_text(item);
      expect_comma();
    }
    item.id = static_cast<int>(ranged("control id", INT32_MIN, INT32_MAX));
    expect_comma();
    control_rect(item);
    item.style = base | kind->style;
    if (accept_comma()) item.style = style(item.style, kind->kind_mask);
    if (accept_comma()) item.ex_style = style(0);
    if (accept_comma()) expr();  // help id: not kept
    return item;
  }

  void bitmap(int id, const Token& at) {
    for (const auto& b : out_.bitmaps) {
      if (b.id == id) fail(at, "bitmap " + std::to_string(id) + " is defined twice");
    }
    skip_memory_options();
    const Token file_tok = peek();
    const std::wstring wname = text("the bitmap file name");
    std::string name;
    for (wchar_t c : wname) {
      if (static_cast<uint32_t>(c) > 0x7F) fail(file_tok, "bitmap file names must be ASCII");
      name += static_cast<char>(c == L'\\' ? L'/' : c);
    }
    const std::string dir = std::filesystem::path(file_tok.loc.file).parent_path().string();
    const std::string path = pp_.find_file(name, dir, true);
    if (path.empty()) fail(file_tok, "cannot find bitmap file '" + name + "'");
    out_.files_read.push_back(path);
    out_.bitmaps.push_back(load_bmp(path, id, file_tok.loc));
  }

  // FILEVERSION a, b, c, d: four 16-bit parts, missing ones 0.
  void version_numbers(uint32_t* ms, uint32_t* ls) {
    uint32_t part[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      part[k] = static_cast<uint32_t>(ranged("version part", 0, 65535));
      if (!accept_comma()) break;
    }
    *ms = (part[0] << 16) | part[1];
    *ls = (part[2] << 16) | part[3];
  }

  void version(int id, const Token& at) {
    if (out_.version) fail(at, "a script holds one VERSIONINFO only");
    VersionInfo v;
    v.id = id;
    while (!is_begin(peek())) {
      const Token& s = peek();
      const std::string w = s.kind == Tok::Ident ? upper(s.text) : "";
      if (w == "FILEVERSION") {
        next();
        version_numbers(&v.file_version_ms, &v.file_version_ls);
      } else if (w == "PRODUCTVERSION") {
        next();
        version_numbers(&v.product_version_ms, &v.product_version_ls);
      } else if (w == "FILEFLAGSMASK" || w == "FILEFLAGS" || w == "FILEOS" || w == "FILETYPE" ||
                 w == "FILESUBTYPE") {
        next();
        const auto value = static_cast<uint32_t>(expr());
        if (w == "FILEFLAGSMASK") v.file_flags_mask = value;
        else if (w == "FILEFLAGS") v.file_flags = value;
        else if (w == "FILEOS") v.file_os = value;
        else if (w == "FILETYPE") v.file_type = value;
        else v.file_subtype = value;
      } else if (s.kind == Tok::End) {
        fail(s, "VERSIONINFO has no BEGIN");
      } else {
        fail(s, "unsupported VERSIONINFO statement " + describe(s));
      }
    }
    next();
    v.blocks = version_items(0);
    out_.version = std::move(v);
  }

  std::vector<VersionNode> version_items(int depth) {
    if (depth > 8) fail(peek(), "BLOCKs nested too deeply");
    std::vector<VersionNode> items;
    while (!is_end(peek())) {
      const Token& s = peek();
      if (is_word(s, "BLOCK")) {
        next();
        VersionNode n;
        n.key = text("the block name");
        expect_begin("BLOCK");
        n.children = version_items(depth + 1);
        items.push_back(std::move(n));
      } else if (is_word(s, "VALUE")) {
        next();
        items.push_back(version_value());
      } else if (s.kind == Tok::End) {
        fail(s, "VERSIONINFO block has no END");
      } else {
        fail(s, "expected BLOCK, VALUE or END, found " + describe(s));
      }
    }
    next();
    return items;
  }

  // VALUE "key", "text" or VALUE "key", numbers: 16-bit each, 32-bit with an L suffix.
  VersionNode version_value() {
    VersionNode n;
    n.key = text("the value name");
    bool any_text = false, any_number = false;
    while (accept_comma()) {
      const Token value_at = peek();
      if (peek().kind == Tok::String) {
        any_text = true;
        n.text += text("the value");
      } else {
        any_number = true;
        const Token& at = value_at;
        const size_t start = pos_;
        const int64_t v = expr();
        bool is_long = false;
        for (size_t i = start; i < pos_; ++i) is_long = is_long || (toks_[i].kind == Tok::Number && toks_[i].is_long);
        if (!is_long && (v < -32768 || v > 65535)) {
          fail(at, "value " + std::to_string(v) + " does not fit in 16 bits (add an L suffix for 32 bits)");
        }
        const auto u = static_cast<uint32_t>(v);
        for (int b = 0; b < (is_long ? 4 : 2); ++b) n.binary.push_back(static_cast<uint8_t>(u >> (8 * b)));
      }
      if (any_text && any_number) fail(value_at, "a VALUE holds either texts or numbers, not both");
    }
    n.is_text = any_text;
    return n;
  }

  std::vector<Token> toks_;
  size_t pos_ = 0;
  Preprocessor& pp_;
  Resources& out_;
};

Resources finish(Preprocessor& pp, std::vector<Token> toks) {
  Resources r;
  Parser(std::move(toks), pp, r).run();
  std::vector<std::string> files = pp.files_read();
  files.insert(files.end(), r.files_read.begin(), r.files_read.end());
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  r.files_read = std::move(files);
  return r;
}

}  // namespace

Resources compile_file(const std::string& path, const Options& options) {
  Preprocessor pp(options);
  std::vector<Token> toks = pp.run_file(path);
  return finish(pp, std::move(toks));
}

Resources compile_text(std::string_view text, const std::string& name, const Options& options) {
  Preprocessor pp(options);
  std::vector<Token> toks = pp.run_text(text, name);
  return finish(pp, std::move(toks));
}

std::vector<uint8_t> write_blob(const Resources& resources) { return blob::write(resources); }

}  // namespace zrc
