// The property file parser: a small tokenizer over UTF-8 bytes and a recursive descent over
// groups. Every fault ends the parse with the line where it stands and a reason; the limits of
// pm_limits keep the work and the memory bounded whatever the input.
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "pm/pm_tree.h"

const PM_Node* PM_Node::find(std::wstring_view child_name) const {
  for (const PM_Node& child : children) {
    if (child.name == child_name) return &child;
  }
  return nullptr;
}

namespace {

enum class Tok { End, Newline, Semicolon, Open, Close, Equals, Word, Text };

struct Token {
  Tok kind = Tok::End;
  int line = 0;
  std::wstring text;  // Word and Text
};

bool is_word_char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '+' || c == ':';
}

// A character for a message: itself when printable ASCII, else its code.
std::wstring shown(char32_t c) {
  if (c >= 0x21 && c < 0x7F) return std::wstring(1, static_cast<wchar_t>(c));
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"U+%04X", static_cast<unsigned>(c));
  return buffer;
}

std::wstring quoted(const std::wstring& name) { return L"'" + name + L"'"; }

class Parser {
 public:
  Parser(std::string_view text, PM_Parse_Error& error) : m_text(text), m_error(error) {
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
  }

  bool parse(PM_Node& root) {
    root = PM_Node{};
    return parse_group(root, 0);
  }

 private:
  bool fail(int line, std::wstring reason) {
    m_error.line = line;
    m_error.reason = std::move(reason);
    return false;
  }

  // ---- Tokens --------------------------------------------------------------------------------

  // Decodes one UTF-8 sequence starting at m_pos (whose byte is >= 0x80) into c.
  bool decode_utf8(char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(m_text[i]); };
    const unsigned char lead = byte(m_pos);
    int extra = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
      return fail(m_line, L"invalid UTF-8");
    }
    if (m_pos + extra >= m_text.size()) return fail(m_line, L"invalid UTF-8");
    for (int i = 1; i <= extra; ++i) {
      const unsigned char next = byte(m_pos + i);
      if ((next & 0xC0) != 0x80) return fail(m_line, L"invalid UTF-8");
      c = (c << 6) | (next & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return fail(m_line, L"invalid UTF-8");
    m_pos += extra + 1;
    return true;
  }

  bool lex_text(Token& t) {
    ++m_pos;  // opening quote
    std::wstring& out = t.text;
    for (;;) {
      if (m_pos >= m_text.size() || m_text[m_pos] == '\n') return fail(t.line, L"text without its closing '\"'");
      const auto c = static_cast<unsigned char>(m_text[m_pos]);
      if (c == '"') {
        ++m_pos;
        return true;
      }
      char32_t ch = c;
      if (c == '\\') {
        if (m_pos + 1 >= m_text.size() || (m_text[m_pos + 1] != '"' && m_text[m_pos + 1] != '\\')) {
          const char32_t after = m_pos + 1 < m_text.size() ? static_cast<unsigned char>(m_text[m_pos + 1]) : 0;
          return fail(t.line, L"unknown escape '\\" + (after ? shown(after) : std::wstring()) +
                                  L"' in a text (only \\\" and \\\\)");
        }
        ch = static_cast<unsigned char>(m_text[m_pos + 1]);
        m_pos += 2;
      } else if (c >= 0x80) {
        if (!decode_utf8(ch)) return false;
      } else if (c < 0x20 && c != '\t') {
        return fail(t.line, L"control character " + shown(c) + L" in a text");
      } else {
        ++m_pos;
      }
      if (out.size() >= pm_limits::kTextLength) {
        return fail(t.line, L"text longer than " + std::to_wstring(pm_limits::kTextLength) + L" characters");
      }
      out.push_back(static_cast<wchar_t>(ch));
    }
  }

  bool lex(Token& t) {
    t.text.clear();
    for (;;) {
      if (m_pos >= m_text.size()) {
        t.kind = Tok::End;
        t.line = m_line;
        return true;
      }
      const auto c = static_cast<unsigned char>(m_text[m_pos]);
      if (c == ' ' || c == '\t' || c == '\r') {
        ++m_pos;
      } else if (c == '#') {
        while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
      } else {
        break;
      }
    }
    t.line = m_line;
    const auto c = static_cast<unsigned char>(m_text[m_pos]);
    switch (c) {
      case '\n':
        ++m_pos;
        ++m_line;
        t.kind = Tok::Newline;
        return true;
      case ';':
        ++m_pos;
        t.kind = Tok::Semicolon;
        return true;
      case '{':
        ++m_pos;
        t.kind = Tok::Open;
        return true;
      case '}':
        ++m_pos;
        t.kind = Tok::Close;
        return true;
      case '=':
        ++m_pos;
        t.kind = Tok::Equals;
        return true;
      case '"':
        t.kind = Tok::Text;
        return lex_text(t);
      default:
        break;
    }
    if (is_word_char(c)) {
      t.kind = Tok::Word;
      while (m_pos < m_text.size() && is_word_char(static_cast<unsigned char>(m_text[m_pos]))) {
        if (t.text.size() >= pm_limits::kTextLength) return fail(t.line, L"word too long");
        t.text.push_back(static_cast<wchar_t>(m_text[m_pos++]));
      }
      return true;
    }
    char32_t shown_char = c;
    if (c >= 0x80 && !decode_utf8(shown_char)) return false;
    return fail(t.line, L"unexpected character " + shown(shown_char));
  }

  bool next(Token& t) {
    if (m_has_peeked) {
      t = std::move(m_peeked);
      m_has_peeked = false;
      return true;
    }
    return lex(t);
  }

  bool peek(const Token*& t) {
    if (!m_has_peeked) {
      if (!lex(m_peeked)) return false;
      m_has_peeked = true;
    }
    t = &m_peeked;
    return true;
  }

  // ---- Grammar -------------------------------------------------------------------------------

  // After a statement: the end of the line, ';', the end of the file, or the '}' that closes the
  // group (left for the group to take).
  bool end_of_statement(const std::wstring& name) {
    const Token* t = nullptr;
    if (!peek(t)) return false;
    switch (t->kind) {
      case Tok::Newline:
      case Tok::Semicolon:
        m_has_peeked = false;
        return true;
      case Tok::End:
      case Tok::Close:
        return true;
      default:
        return fail(t->line, L"expected the end of the line or ';' after " + quoted(name));
    }
  }

  bool check_name(const Token& t) {
    if (t.text.empty()) return fail(t.line, L"empty name");
    if (t.text.size() > pm_limits::kNameLength) {
      return fail(t.line, L"name longer than " + std::to_wstring(pm_limits::kNameLength) + L" characters");
    }
    for (wchar_t c : t.text) {
      if (c == L'\\') return fail(t.line, L"name " + quoted(t.text) + L" holds the path separator '\\'");
      if (c == L'\t') return fail(t.line, L"name " + quoted(t.text) + L" holds a tab");
    }
    return true;
  }

  static bool is_number(const std::wstring& w) {
    std::size_t i = 0;
    if (w.size() > 2 && w[0] == L'0' && (w[1] == L'x' || w[1] == L'X')) {
      if (w.size() > 10) return false;  // at most 8 hexadecimal digits
      for (i = 2; i < w.size(); ++i) {
        const wchar_t c = w[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'))) return false;
      }
      return true;
    }
    if (i < w.size() && (w[i] == L'+' || w[i] == L'-')) ++i;
    const std::size_t digits = i;
    while (i < w.size() && w[i] >= L'0' && w[i] <= L'9') ++i;
    if (i == digits) return false;
    if (i < w.size() && w[i] == L'.') {
      const std::size_t fraction = ++i;
      while (i < w.size() && w[i] >= L'0' && w[i] <= L'9') ++i;
      if (i == fraction) return false;
    }
    return i == w.size();
  }

  bool count_node(int line) {
    if (++m_nodes > pm_limits::kNodes) {
      return fail(line, L"more than " + std::to_wstring(pm_limits::kNodes) + L" nodes");
    }
    return true;
  }

  bool parse_group(PM_Node& group, int depth) {
    std::unordered_map<std::wstring, int> seen;  // name -> line of its first statement
    Token t;
    for (;;) {
      if (!next(t)) return false;
      switch (t.kind) {
        case Tok::Newline:
        case Tok::Semicolon:
          continue;
        case Tok::End:
          if (depth > 0) {
            return fail(t.line, L"the '{' of " + quoted(group.name) + L" on line " + std::to_wstring(group.line) +
                                    L" is never closed");
          }
          return true;
        case Tok::Close:
          if (depth == 0) return fail(t.line, L"'}' without a matching '{'");
          return true;
        case Tok::Open:
          return fail(t.line, L"'{' without a name before it");
        case Tok::Equals:
          return fail(t.line, L"'=' without a name before it");
        case Tok::Word:
        case Tok::Text:
          break;
      }
      if (!check_name(t)) return false;
      const int line = t.line;
      std::wstring name = std::move(t.text);
      const auto [it, fresh] = seen.emplace(name, line);
      if (!fresh) {
        return fail(line, quoted(name) + L" appears twice in the same node (first on line " +
                              std::to_wstring(it->second) + L")");
      }
      if (!count_node(line)) return false;

      Token op;
      if (!next(op)) return false;
      if (op.kind == Tok::Equals) {
        Token value;
        if (!next(value)) return false;
        PM_Node property;
        property.name = std::move(name);
        property.line = line;
        if (value.kind == Tok::Text) {
          property.type = PM_Node_Text;
        } else if (value.kind == Tok::Word) {
          if (value.text.size() > pm_limits::kNumberLength || !is_number(value.text)) {
            return fail(value.line, quoted(value.text.substr(0, pm_limits::kNumberLength)) +
                                        L" is not a number (a text needs quotes)");
          }
          property.type = PM_Node_Number;
        } else {
          return fail(value.line, L"expected a value after " + quoted(property.name) + L" =");
        }
        property.value = std::move(value.text);
        group.children.push_back(std::move(property));
        if (!end_of_statement(group.children.back().name)) return false;
      } else if (op.kind == Tok::Open) {
        if (depth + 1 > pm_limits::kDepth) {
          return fail(op.line, L"nodes nested deeper than " + std::to_wstring(pm_limits::kDepth) + L" levels");
        }
        PM_Node child;
        child.name = std::move(name);
        child.line = line;
        group.children.push_back(std::move(child));
        if (!parse_group(group.children.back(), depth + 1)) return false;
        if (!end_of_statement(group.children.back().name)) return false;
      } else {
        return fail(op.line, L"expected '=' or '{' after " + quoted(name));
      }
    }
  }

  std::string_view m_text;
  PM_Parse_Error& m_error;
  std::size_t m_pos = 0;
  int m_line = 1;
  std::size_t m_nodes = 0;
  Token m_peeked;
  bool m_has_peeked = false;
};

}  // namespace

bool pm_parse(std::string_view text, PM_Node& root, PM_Parse_Error& error) {
  error = PM_Parse_Error{};
  if (text.size() > pm_limits::kFileBytes) {
    error.line = 1;
    error.reason = L"file larger than " + std::to_wstring(pm_limits::kFileBytes) + L" bytes";
    root = PM_Node{};
    return false;
  }
  Parser parser(text, error);
  if (!parser.parse(root)) {
    root = PM_Node{};
    return false;
  }
  return true;
}
