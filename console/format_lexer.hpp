// Tokens of a format string. Blanks between tokens are insignificant; the
// characters of quoted texts and of nH texts are taken as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillo {

// A format string that cannot be parsed. The program's format strings are
// constants, so this shows up the first time a test reaches the format.
class FormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

enum class TokenKind : std::uint8_t {
  number,        // unsigned decimal digits
  letter,        // a descriptor letter, upper-cased
  text,          // 'quoted' or "quoted" text, or the characters of nH
  open,          // (
  close,         // )
  comma,         // ,
  slash,         // /
  colon,         // :
  point,         // .
  end,
};

struct Token {
  TokenKind kind = TokenKind::end;
  std::int64_t number = 0;  // saturates far above any width the parser accepts
  char letter = 0;
  std::string text;         // the text with doubled delimiters undone
  std::size_t offset = 0;   // where the token starts, for messages
};

class FormatLexer {
 public:
  explicit FormatLexer(std::string_view source) : source_(source) {}

  Token next();
  Token peek();

  [[noreturn]] void fail(std::size_t offset, std::string_view what) const;

 private:
  Token scan();
  void skip_blanks();

  std::string_view source_;
  std::size_t at_ = 0;
  bool peeked_ = false;
  Token lookahead_;
};

}  // namespace quillo
