// Tokens and the preprocessor of resource scripts: comments, line continuations, #include,
// #define of object-like macros, #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma (ignored).
// Included headers (.h, .hpp, .c, .cpp) contribute only their directives, as with the Windows
// resource compiler; other included files contribute their statements too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zrc.h"

namespace zrc {

enum class Tok { Ident, Number, String, Punct, End };

struct Token {
  Tok kind = Tok::End;
  std::string text;       // identifier, punctuation, or the number's spelling
  int64_t number = 0;     // Number: its value (0 to 0xFFFFFFFF)
  bool is_long = false;   // Number: an L suffix
  std::wstring str;       // String: the decoded text
  Location loc;
};

// Splits one logical line into tokens. Throws Error on a bad character, number or string.
std::vector<Token> tokenize(std::string_view line, const Location& loc);

// Integer expressions with C precedence over tokens. `resolve` gives the value of an identifier
// (or throws). Stops at the first token that cannot continue the expression.
class ExprParser {
 public:
  using Resolver = std::function<int64_t(const Token&)>;
  ExprParser(const std::vector<Token>& tokens, size_t& pos, Resolver resolve);
  int64_t parse();                  // a whole expression
  int64_t parse_above_bitor();      // an operand of '|' (for style lists with NOT)

 private:
  int64_t binary(int min_prec);
  int64_t unary();
  const Token& peek() const;
  const std::vector<Token>& tokens_;
  size_t& pos_;
  Resolver resolve_;
  int depth_ = 0;
};

class Preprocessor {
 public:
  explicit Preprocessor(const Options& options);
  // The statement tokens of a script, macros expanded, ending with one End token.
  std::vector<Token> run_file(const std::string& path);
  std::vector<Token> run_text(std::string_view text, const std::string& name);
  const std::vector<std::string>& files_read() const { return files_; }
  // Finds a file named in the script: relative to `from_dir` first, then the include folders.
  std::string find_file(const std::string& name, const std::string& from_dir, bool quoted) const;

 private:
  struct Macro {
    std::vector<Token> body;
    Location loc;
    bool function_like = false;
  };
  struct Cond {
    bool active;      // this branch is being read
    bool taken;       // some branch of this #if was taken
    bool parent;      // the enclosing text is being read
    bool seen_else;
    Location loc;
  };

  void process(std::string_view text, const std::string& name, bool statements, int depth,
               std::vector<Token>& out);
  void directive(const std::vector<Token>& toks, const Location& loc, const std::string& name,
                 bool function_like, std::vector<Cond>& conds);
  int64_t eval_condition(const std::vector<Token>& toks, size_t pos, const Location& loc);
  void expand(const Token& tok, std::vector<Token>& out, std::set<std::string>& active, int depth);
  std::string read_file(const std::string& path, const Location& loc);

  Options options_;
  std::map<std::string, Macro> macros_;
  std::vector<std::string> files_;
  std::set<std::string> once_;  // files that said #pragma once
  size_t expanded_tokens_ = 0;
};

}  // namespace zrc
