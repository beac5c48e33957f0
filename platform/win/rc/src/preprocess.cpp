// The resource-script tokenizer, the #if expression parser and the preprocessor.
#include "preprocess.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zrc {

namespace {

// Cap on #include nesting; the top file runs at depth 0, so at most 32 levels of #include below it
// are allowed.
constexpr int kMaxIncludeDepth = 32;
// Cap on the total number of tokens passed through expand by one preprocessor, so macros that
// multiply each other stop with an error.
constexpr size_t kMaxExpandedTokens = 10'000'000;
// Cap on how deeply unary operators and parentheses may nest in one expression, which bounds the
// parser's recursion.
constexpr int kMaxExprDepth = 256;

// One logical line: its text after joining and comment removal, and the number of the physical
// line it begins on, used for error locations.
struct Line {
  int number;
  std::string text;
};

// Joins continued lines and removes comments; string literals are kept as they are.
// A logical line carries the number of the physical line it starts on.
std::vector<Line> logical_lines(std::string_view text) {
  // A UTF-8 byte order mark is dropped so it does not become text on the first line.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Line> lines;
  std::string cur;
  int line_no = 1, start_no = 1;
  bool in_block_comment = false;
  size_t i = 0;
  auto flush = [&] {
    lines.push_back({start_no, cur});
    cur.clear();
  };
  while (i < text.size()) {
    const char c = text[i];
    if (in_block_comment) {
      if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
        in_block_comment = false;
        i += 2;
      } else {
        if (c == '\n') ++line_no;
        ++i;
      }
      if (!in_block_comment) cur += ' ';
      continue;
    }
    // Carriage returns outside literals are dropped, so CRLF and LF files give the same lines.
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c == '\n') {
      ++line_no;
      flush();
      start_no = line_no;
      ++i;
      continue;
    }
    // Backslash-newline, LF or CRLF, joins the next physical line to this one; line_no advances
    // but start_no keeps the first line's number.
    if (c == '\\' && (i + 1 < text.size()) &&
        (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n'))) {
      i += text[i + 1] == '\n' ? 2 : 3;
      ++line_no;
      continue;
    }
    // The comment runs up to, not past, the newline, so the newline is still seen and ends the
    // line.
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      in_block_comment = true;
      i += 2;
      continue;
    }
    if (c == '"') {
      // Copy the literal through, so "//" or "/*" inside it stay text.
      cur += c;
      ++i;
      while (i < text.size() && text[i] != '\n') {
        const char d = text[i];
        // A backslash and the character after it are copied as a pair, so an escaped quote does
        // not end the literal; read_string decodes the escape later.
        if (d == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
          cur += d;
          cur += text[i + 1];
          i += 2;
          continue;
        }
        if (d == '"') {
          // A doubled quote stands for a quote inside the literal, not its end; both characters
          // are kept for read_string.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            cur += "\"\"";
            i += 2;
            continue;
          }
          cur += d;
          ++i;
          break;
        }
        if (d != '\r') cur += d;
        ++i;
      }
      continue;
    }
    cur += c;
    ++i;
  }
  // The last line is flushed even without a trailing newline; a blank last line is skipped later
  // by process.
  flush();
  return lines;
}

bool is_ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Appends the UTF-8 sequence starting at s[i] as one wide character; advances i.
void decode_utf8(std::string_view s, size_t& i, std::wstring& out, const Location& loc) {
  // The lead byte fixes the sequence length and its payload bits; e.g. 0xE2 matches 1110xxxx, so
  // len is 3 and cp starts at 0x2.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len;
  uint32_t cp;
  if (b0 < 0x80) {
    len = 1;
    cp = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    throw Error(loc, "text is not valid UTF-8");
  }
  if (i + len > s.size()) throw Error(loc, "text is not valid UTF-8");
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) throw Error(loc, "text is not valid UTF-8");
    cp = (cp << 6) | (b & 0x3F);
  }
  // Smallest code point each length may encode; e.g. C0 80 decodes to 0, below 0x80, and is
  // rejected as overlong. Surrogates and values past 0x10FFFF are rejected too.
  static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    throw Error(loc, "text is not valid UTF-8");
  }
  out += static_cast<wchar_t>(cp);
  i += len;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a string literal starting at the opening quote; returns the index after the closing one.
size_t read_string(std::string_view s, size_t i, std::wstring& out, const Location& loc) {
  ++i;  // opening quote
  while (true) {
    // s is one logical line, so reaching its end means the closing quote is missing.
    if (i >= s.size()) throw Error(loc, "string not closed before the end of the line");
    const char c = s[i];
    if (c == '"') {
      if (i + 1 < s.size() && s[i + 1] == '"') {
        out += L'"';
        i += 2;
        continue;
      }
      return i + 1;
    }
    if (c == '\\') {
      if (i + 1 >= s.size()) throw Error(loc, "string not closed before the end of the line");
      const char e = s[i + 1];
      i += 2;
      switch (e) {
        case 'n': out += L'\n'; break;
        case 't': out += L'\t'; break;
        case 'r': out += L'\r'; break;
        case 'a': out += L'\a'; break;
        case '0': out += L'\0'; break;
        case '\\': out += L'\\'; break;
        case '"': out += L'"'; break;
        case '\'': out += L'\''; break;
        // At most four hex digits are taken, so "\x41BC5" gives one character 0x41BC followed by
        // '5'.
        case 'x': {
          uint32_t v = 0;
          int digits = 0;
          while (digits < 4 && i < s.size() && hex_value(s[i]) >= 0) {
            v = v * 16 + static_cast<uint32_t>(hex_value(s[i]));
            ++i;
            ++digits;
          }
          if (digits == 0) throw Error(loc, "\\x in a string needs hexadecimal digits");
          out += static_cast<wchar_t>(v);
          break;
        }
        default:
          throw Error(loc, std::string("unknown escape \\") + e + " in a string");
      }
      continue;
    }
    decode_utf8(s, i, out, loc);
  }
}

}  // namespace

Error::Error(const Location& where, const std::string& reason)
    : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": " + reason),
      where_(where),
      reason_(reason) {}

// Splits one logical line into tokens, each stamped with loc; whitespace only separates tokens,
// and a bad character or literal throws instead of being skipped.
std::vector<Token> tokenize(std::string_view s, const Location& loc) {
  std::vector<Token> toks;
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    Token t;
    t.loc = loc;
    // An L or l directly before a quote marks a wide literal; the prefix is consumed and the
    // literal is read like any other.
    if ((c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"') {
      t.kind = Tok::String;
      i = read_string(s, i + 1, t.str, loc);
    } else if (c == '"') {
      t.kind = Tok::String;
      i = read_string(s, i, t.str, loc);
    } else if (is_ident_start(c)) {
      t.kind = Tok::Ident;
      const size_t b = i;
      while (i < s.size() && is_ident_char(s[i])) ++i;
      t.text = std::string(s.substr(b, i - b));
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      t.kind = Tok::Number;
      const size_t b = i;
      uint64_t v = 0;
      // Digits accumulate in 64 bits and are checked after each step, so the first digit taking
      // the value past 0xFFFFFFFF throws; e.g. "4294967296" fails on its last digit.
      if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        const size_t digits = i;
        while (i < s.size() && hex_value(s[i]) >= 0) {
          v = v * 16 + static_cast<uint64_t>(hex_value(s[i]));
          if (v > 0xFFFFFFFFull) throw Error(loc, "number does not fit in 32 bits");
          ++i;
        }
        if (i == digits) throw Error(loc, "0x needs hexadecimal digits");
      } else {
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
          v = v * 10 + static_cast<uint64_t>(s[i] - '0');
          if (v > 0xFFFFFFFFull) throw Error(loc, "number does not fit in 32 bits");
          ++i;
        }
      }
      // Suffixes in any number and order are skipped; only L or l is recorded, as is_long.
      while (i < s.size() && (s[i] == 'u' || s[i] == 'U' || s[i] == 'l' || s[i] == 'L')) {
        if (s[i] == 'l' || s[i] == 'L') t.is_long = true;
        ++i;
      }
      // A letter or underscore right after the number, as in "12ab" or "0x1g", makes it malformed
      // rather than a number followed by a name.
      if (i < s.size() && is_ident_char(s[i])) {
        throw Error(loc, "malformed number '" + std::string(s.substr(b, i - b + 1)) + "'");
      }
      t.number = static_cast<int64_t>(v);
      t.text = std::string(s.substr(b, i - b));
    } else {
      // Two-character operators are tried first, so "<=" is one token rather than "<" and "=".
      static const char* const kTwo[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
      t.kind = Tok::Punct;
      for (const char* two : kTwo) {
        if (s.substr(i, 2) == two) t.text = two;
      }
      if (t.text.empty()) {
        // Only these single characters are accepted; anything else, such as '.' or ';', throws,
        // showing the character or its byte value.
        if (std::string_view(",|&()+-*/%~!^<>{}=#").find(c) == std::string_view::npos) {
          const auto u = static_cast<unsigned char>(c);
          char buf[48];
          if (u >= 0x20 && u < 0x7F) {
            std::snprintf(buf, sizeof buf, "unexpected character '%c'", c);
          } else {
            std::snprintf(buf, sizeof buf, "unexpected byte 0x%02X", u);
          }
          throw Error(loc, buf);
        }
        t.text = std::string(1, c);
      }
      i += t.text.size();
    }
    toks.push_back(std::move(t));
  }
  return toks;
}

// ---- Expressions -------------------------------------------------------------------------------

namespace {

std::string canonical(const std::string& path) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

// Keeps the low 32 bits and reads them as signed; e.g. 0xFFFFFFFF gives -1 and 0x80000000 gives
// -2147483648.
int64_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Binding strength of binary operators, higher binding tighter; 0 means the token is no binary
// operator and ends the expression.
int precedence(const Token& t) {
  if (t.kind != Tok::Punct) return 0;
  static const std::map<std::string, int> kPrec = {
      {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6},
      {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},
      {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
  const auto it = kPrec.find(t.text);
  return it == kPrec.end() ? 0 : it->second;
}

}  // namespace

// pos is held by reference, so the caller sees how far parsing got; tokens must not be empty and
// should end with an End token.
ExprParser::ExprParser(const std::vector<Token>& tokens, size_t& pos, Resolver resolve)
    : tokens_(tokens), pos_(pos), resolve_(std::move(resolve)) {}

// Reads past the end are clamped to the last token, normally End, so lookahead never indexes out
// of range.
const Token& ExprParser::peek() const { return tokens_[pos_ < tokens_.size() ? pos_ : tokens_.size() - 1]; }

int64_t ExprParser::parse() { return binary(1); }
// Starts above '|', so '|', '&&' and '||' are left unparsed for the caller.
int64_t ExprParser::parse_above_bitor() { return binary(4); }

// Precedence climbing: the right operand is parsed with prec + 1, so equal-strength operators
// group left; e.g. 1-2-3 gives (1-2)-3 = -4.
int64_t ExprParser::binary(int min_prec) {
  int64_t lhs = unary();
  while (true) {
    const Token& op = peek();
    const int prec = precedence(op);
    if (prec == 0 || prec < min_prec) return lhs;
    const std::string o = op.text;
    const Location loc = op.loc;
    ++pos_;
    // Both operands are always parsed and evaluated, for && and || too, so a division by zero
    // right of || still throws.
    const int64_t rhs = binary(prec + 1);
    // Bitwise operators and shifts use the unsigned 32-bit forms; comparisons and arithmetic use
    // the signed values.
    const auto ul = static_cast<uint32_t>(lhs), ur = static_cast<uint32_t>(rhs);
    int64_t r = 0;
    if (o == "||") r = (lhs || rhs) ? 1 : 0;
    else if (o == "&&") r = (lhs && rhs) ? 1 : 0;
    else if (o == "|") r = ul | ur;
    else if (o == "^") r = ul ^ ur;
    else if (o == "&") r = ul & ur;
    else if (o == "==") r = lhs == rhs;
    else if (o == "!=") r = lhs != rhs;
    else if (o == "<") r = lhs < rhs;
    else if (o == ">") r = lhs > rhs;
    else if (o == "<=") r = lhs <= rhs;
    else if (o == ">=") r = lhs >= rhs;
    else if (o == "<<") r = static_cast<uint32_t>(ul << (ur & 31));
    else if (o == ">>") r = ul >> (ur & 31);
    else if (o == "+") r = lhs + rhs;
    else if (o == "-") r = lhs - rhs;
    else if (o == "*") r = lhs * rhs;
    else if (o == "/" || o == "%") {
      if (rhs == 0) throw Error(loc, "division by zero");
      r = o == "/" ? lhs / rhs : lhs % rhs;
    }
    // Every result is wrapped to signed 32 bits; e.g. -2147483648 / -1 gives 2147483648 in 64 bits
    // and wraps to -2147483648.
    lhs = wrap32(r);
  }
}

int64_t ExprParser::unary() {
  const Token& t = peek();
  // The Leave guard lowers the depth when unary returns or throws, so only the current nesting
  // counts.
  if (++depth_ > kMaxExprDepth) throw Error(t.loc, "expression nested too deeply");
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{depth_};
  // Prefix operators apply right to left by recursion; '!' gives 0 or 1 and unary '+' returns the
  // value unchanged.
  if (t.kind == Tok::Punct && (t.text == "-" || t.text == "+" || t.text == "~" || t.text == "!")) {
    const std::string o = t.text;
    ++pos_;
    const int64_t v = unary();
    if (o == "-") return wrap32(-v);
    if (o == "~") return wrap32(~v);
    if (o == "!") return v == 0 ? 1 : 0;
    return v;
  }
  if (t.kind == Tok::Number) {
    ++pos_;
    return wrap32(t.number);
  }
  if (t.kind == Tok::Punct && t.text == "(") {
    ++pos_;
    const int64_t v = binary(1);
    if (peek().kind != Tok::Punct || peek().text != ")") throw Error(peek().loc, "expected ')'");
    ++pos_;
    return v;
  }
  if (t.kind == Tok::Ident) {
    ++pos_;
    return wrap32(resolve_(t));
  }
  // An End token here means the expression stopped early, as in "#if 1 +".
  if (t.kind == Tok::End) throw Error(t.loc, "expected a number before the end of the script");
  const std::string what = t.kind == Tok::String ? "a string" : "'" + t.text + "'";
  throw Error(t.loc, "expected a number, found " + what);
}

// ---- Preprocessor --------------------------------------------------------------------------------

Preprocessor::Preprocessor(const Options& options) : options_(options) {
  Location cmd{"<command line>", 0};
  macros_["RC_INVOKED"] = {{Token{Tok::Number, "1", 1, false, {}, cmd}}, cmd};
  for (const auto& [name, value] : options.defines) {
    if (name.empty() || !is_ident_start(name[0])) throw Error(cmd, "bad -D name '" + name + "'");
    for (char c : name) {
      if (!is_ident_char(c)) throw Error(cmd, "bad -D name '" + name + "'");
    }
    // A -D with no value defines the name as 1; the value is tokenized, so it may hold several
    // tokens.
    macros_[name] = {tokenize(value.empty() ? "1" : value, cmd), cmd};
  }
}

std::string Preprocessor::read_file(const std::string& path, const Location& loc) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(loc, "cannot open '" + path + "'");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw Error(loc, "cannot read '" + path + "'");
  // Every successful read is recorded in files_, a repeated read of the same file included.
  files_.push_back(path);
  return ss.str();
}

// Returns the path found, or an empty string. Absolute names are checked only as given; quoted
// names try the including file's folder first, then each include directory in order. Filesystem
// errors count as not found.
std::string Preprocessor::find_file(const std::string& name, const std::string& from_dir, bool quoted) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::path(name).is_absolute()) return fs::is_regular_file(name, ec) ? name : std::string();
  if (quoted) {
    const fs::path p = fs::path(from_dir.empty() ? "." : from_dir) / name;
    if (fs::is_regular_file(p, ec)) return p.lexically_normal().string();
  }
  for (const auto& dir : options_.include_dirs) {
    const fs::path p = fs::path(dir) / name;
    if (fs::is_regular_file(p, ec)) return p.lexically_normal().string();
  }
  return {};
}

namespace {

// The end of the statements, placed at the last statement's line so "no END" errors point there.
Token end_token(const std::vector<Token>& toks, const std::string& name) {
  Token end;
  end.loc = toks.empty() ? Location{name, 1} : toks.back().loc;
  return end;
}

}  // namespace

std::vector<Token> Preprocessor::run_file(const std::string& path) {
  const std::string text = read_file(path, Location{path, 0});
  std::vector<Token> out;
  process(text, path, true, 0, out);
  out.push_back(end_token(out, path));
  return out;
}

std::vector<Token> Preprocessor::run_text(std::string_view text, const std::string& name) {
  std::vector<Token> out;
  process(text, name, true, 0, out);
  out.push_back(end_token(out, name));
  return out;
}

// Writes tok to out, or, if it names an object-like macro, the macro body expanded in turn. active
// holds macros being expanded, so with "#define A A+1", A becomes A + 1 and the inner A stays a
// name.
void Preprocessor::expand(const Token& tok, std::vector<Token>& out, std::set<std::string>& active, int depth) {
  if (++expanded_tokens_ > kMaxExpandedTokens) throw Error(tok.loc, "macro expansion too large");
  if (tok.kind == Tok::Ident && !active.count(tok.text)) {
    const auto it = macros_.find(tok.text);
    if (it != macros_.end()) {
      if (it->second.function_like) {
        throw Error(tok.loc, "macro " + tok.text + " takes arguments; such macros are not supported");
      }
      if (depth > 64) throw Error(tok.loc, "macros nested too deeply");
      active.insert(tok.text);
      for (Token t : it->second.body) {
        // Body tokens take the location of the use, so errors point at the line that used the
        // macro.
        t.loc = tok.loc;
        expand(t, out, active, depth + 1);
      }
      active.erase(tok.text);
      return;
    }
  }
  out.push_back(tok);
}

int64_t Preprocessor::eval_condition(const std::vector<Token>& toks, size_t pos, const Location& loc) {
  // Replace defined(X) / defined X first, then expand macros; names left over are 0.
  std::vector<Token> pre;
  for (size_t i = pos; i < toks.size(); ++i) {
    if (toks[i].kind == Tok::Ident && toks[i].text == "defined") {
      size_t j = i + 1;
      const bool paren = j < toks.size() && toks[j].text == "(";
      if (paren) ++j;
      // Both "defined NAME" and "defined(NAME)" become 1 or 0 before expansion, so the name itself
      // is never expanded.
      if (j >= toks.size() || toks[j].kind != Tok::Ident) throw Error(loc, "defined needs a name");
      Token n{Tok::Number, "", macros_.count(toks[j].text) ? 1 : 0, false, {}, loc};
      ++j;
      if (paren) {
        if (j >= toks.size() || toks[j].text != ")") throw Error(loc, "expected ')' after defined(name");
        ++j;
      }
      pre.push_back(n);
      i = j - 1;
      continue;
    }
    pre.push_back(toks[i]);
  }
  std::vector<Token> expanded;
  std::set<std::string> active;
  for (const auto& t : pre) expand(t, expanded, active, 0);
  Token end;
  end.loc = loc;
  expanded.push_back(end);
  size_t p = 0;
  // Names left after expansion resolve to 0; e.g. with FOO undefined and BAR defined as 3,
  // "defined(FOO) || BAR > 2" becomes 0 || 3 > 2, giving 1.
  ExprParser ep(expanded, p, [](const Token&) -> int64_t { return 0; });
  const int64_t v = ep.parse();
  // The whole line must be one expression; "#if 1 2" stops at the 2 and is rejected.
  if (expanded[p].kind != Tok::End) throw Error(loc, "unexpected '" + expanded[p].text + "' in #if");
  return v;
}

void Preprocessor::process(std::string_view text, const std::string& name, bool statements, int depth,
                           std::vector<Token>& out) {
  // With statements false only directives count: text lines are dropped but #define and the like
  // still take effect.
  if (depth > kMaxIncludeDepth) throw Error(Location{name, 0}, "#include nested too deeply");
  // Conditional state is local to each file, so an #if must be closed by #endif in the same file.
  std::vector<Cond> conds;
  for (const Line& line : logical_lines(text)) {
    const Location loc{name, line.number};
    const size_t first = line.text.find_first_not_of(" \t\f\v");
    if (first == std::string::npos) continue;
    // The innermost Cond already folds in its parents, so checking it alone tells whether every
    // enclosing branch is read.
    const bool reading = conds.empty() || conds.back().active;
    if (line.text[first] == '#') {
      // #include takes its file name from the raw text: <a/b.h> is not made of tokens.
      size_t k = line.text.find_first_not_of(" \t", first + 1);
      // "include" must stand alone, so "#includes" is not an include; in an unread branch the
      // include is skipped without touching the file.
      if (k != std::string::npos && line.text.compare(k, 7, "include") == 0 &&
          (k + 7 >= line.text.size() || !is_ident_char(line.text[k + 7]))) {
        if (!reading) continue;
        k = line.text.find_first_not_of(" \t", k + 7);
        if (k == std::string::npos || (line.text[k] != '"' && line.text[k] != '<')) {
          throw Error(loc, "#include needs \"file\" or <file>");
        }
        const char close = line.text[k] == '"' ? '"' : '>';
        const size_t e = line.text.find(close, k + 1);
        // An empty name such as "" or <> is reported as not closed.
        if (e == std::string::npos || e == k + 1) throw Error(loc, "#include file name not closed");
        if (line.text.find_first_not_of(" \t", e + 1) != std::string::npos) {
          throw Error(loc, "unexpected text after #include");
        }
        const std::string file = line.text.substr(k + 1, e - k - 1);
        const std::string dir = std::filesystem::path(name).parent_path().string();
        const std::string found = find_file(file, dir, close == '"');
        if (found.empty()) throw Error(loc, "cannot find include file '" + file + "'");
        if (once_.count(canonical(found))) continue;
        const std::string body = read_file(found, loc);
        const std::string ext = std::filesystem::path(found).extension().string();
        // Headers and C or C++ sources contribute only their directives, and so does everything
        // they include in turn.
        const bool header = ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".c" || ext == ".cpp";
        process(body, found, statements && !header, depth + 1, out);
        continue;
      }
      std::vector<Token> toks;
      try {
        toks = tokenize(std::string_view(line.text).substr(first), loc);
      } catch (const Error&) {
        if (!reading) continue;  // text in a branch that is not read need not be well formed
        throw;
      }
      // "#define NAME(" with no blank before the parenthesis is a function-like macro.
      bool function_like = false;
      // The name is sought again in the raw text after "define", since tokens lose spacing:
      // "#define F(x) x" is function-like, while "#define F (x)" is a name with body "( x )".
      if (toks.size() >= 3 && toks[1].text == "define" && toks[2].kind == Tok::Ident) {
        const size_t at = line.text.find(toks[2].text, line.text.find("define", first) + 6);
        const size_t after = at == std::string::npos ? at : at + toks[2].text.size();
        function_like = after < line.text.size() && line.text[after] == '(';
      }
      directive(toks, loc, name, function_like, conds);
      continue;
    }
    if (!reading || !statements) continue;
    std::set<std::string> active;
    // Each line starts with an empty active set; expansion state does not carry across lines.
    for (const Token& t : tokenize(line.text, loc)) expand(t, out, active, 0);
  }
  if (!conds.empty()) throw Error(conds.back().loc, "#if without #endif");
}

// toks[0] is the '#' and toks[1] the directive name. Conditionals are tracked even in unread
// branches so nesting stays right; other directives act only in read branches.
void Preprocessor::directive(const std::vector<Token>& toks, const Location& loc, const std::string& name,
                             bool function_like, std::vector<Cond>& conds) {
  if (toks.size() < 2) return;  // a lone '#' is a null directive
  if (toks[1].kind != Tok::Ident) throw Error(loc, "expected a directive name after '#'");
  const std::string& d = toks[1].text;
  const bool reading = conds.empty() || conds.back().active;

  // In an unread branch the condition is not evaluated, so a bad expression there is not reported.
  if (d == "if" || d == "ifdef" || d == "ifndef") {
    bool value = false;
    if (reading) {
      if (d == "if") {
        value = eval_condition(toks, 2, loc) != 0;
      } else {
        if (toks.size() != 3 || toks[2].kind != Tok::Ident) throw Error(loc, "#" + d + " needs one name");
        value = macros_.count(toks[2].text) != 0;
        if (d == "ifndef") value = !value;
      }
    }
    // A Cond inside an unread branch gets parent false, so none of its #elif or #else branches can
    // become active.
    conds.push_back({reading && value, reading && value, reading, false, loc});
    return;
  }
  if (d == "elif" || d == "else" || d == "endif") {
    if (conds.empty()) throw Error(loc, "#" + d + " without #if");
    Cond& c = conds.back();
    // #endif closes the block whatever tokens follow it.
    if (d == "endif") {
      conds.pop_back();
      return;
    }
    if (c.seen_else) throw Error(loc, "#" + d + " after #else");
    if (d == "else") {
      c.seen_else = true;
      c.active = c.parent && !c.taken;
      c.taken = c.taken || c.active;
      return;
    }
    // The && stops once a branch was taken; e.g. in "#if 0, #elif 1, #elif X, #else" the first
    // #elif is active and the later branches are skipped without evaluating X.
    const bool value = c.parent && !c.taken && eval_condition(toks, 2, loc) != 0;
    c.active = value;
    c.taken = c.taken || value;
    return;
  }
  if (!reading) return;
  if (d == "define") {
    if (toks.size() < 3 || toks[2].kind != Tok::Ident) throw Error(loc, "#define needs a name");
    const std::string& n = toks[2].text;
    Macro m;
    m.loc = loc;
    // The body is every token after the name; for a function-like macro that includes the
    // parameter list, though expand throws on such macros anyway.
    m.body.assign(toks.begin() + 3, toks.end());
    m.function_like = function_like;
    const auto it = macros_.find(n);
    // A macro defined in a file may be defined again only with the same tokens, and the first
    // definition then stays; a line-0 macro is simply replaced.
    if (it != macros_.end() && it->second.loc.line != 0) {
      const auto same = [](const std::vector<Token>& a, const std::vector<Token>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
          // Tokens compare by kind, text and string value, not by location or spacing.
          if (a[i].kind != b[i].kind || a[i].text != b[i].text || a[i].str != b[i].str) return false;
        }
        return true;
      };
      if (!same(it->second.body, m.body)) {
        throw Error(loc, n + " is defined again with another value (first at " + it->second.loc.file + ":" +
                             std::to_string(it->second.loc.line) + ")");
      }
      return;
    }
    macros_[n] = std::move(m);
    return;
  }
  if (d == "undef") {
    if (toks.size() != 3 || toks[2].kind != Tok::Ident) throw Error(loc, "#undef needs one name");
    // Removing a name that is not defined is accepted silently.
    macros_.erase(toks[2].text);
    return;
  }
  if (d == "pragma") {
    if (toks.size() == 3 && toks[2].text == "once") once_.insert(canonical(name));
    return;
  }
  if (d == "error") {
    std::string msg;
    for (size_t i = 2; i < toks.size(); ++i) msg += (i > 2 ? " " : "") + toks[i].text;
    throw Error(loc, "#error " + msg);
  }
  // Any other directive in a read branch stops with an error.
  throw Error(loc, "unsupported directive #" + d);
}

}  // namespace zrc
