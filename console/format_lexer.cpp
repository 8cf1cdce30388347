/*
 * Cuts a format string into tokens on demand, with one token of lookahead. scan reads forward from
 * at_, and peek keeps its result until next hands it out, so at_ may already stand past a token
 * not yet consumed. Whether digits are a number or the count of an H text is settled here, because
 * the characters after the H must not be read as tokens. The source is only viewed and must
 * outlive the lexer.
 */
#include "console/format_lexer.hpp"

#include <cctype>

namespace quillo {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void FormatLexer::fail(std::size_t offset, std::string_view what) const {
  throw FormatError("format \"" + std::string(source_) + "\", column " + std::to_string(offset + 1) + ": " +
                    std::string(what));
}

void FormatLexer::skip_blanks() {
  while (at_ < source_.size() && (source_[at_] == ' ' || source_[at_] == '\t')) ++at_;
}

Token FormatLexer::peek() {
  if (!peeked_) {
    lookahead_ = scan();
    peeked_ = true;
  }
  return lookahead_;
}

Token FormatLexer::next() {
  if (peeked_) {
    peeked_ = false;
    return std::move(lookahead_);
  }
  return scan();
}

Token FormatLexer::scan() {
  skip_blanks();
  Token token;
  token.offset = at_;
  if (at_ >= source_.size()) return token;
  const char c = source_[at_];
  if (is_digit(c)) {
    std::int64_t value = 0;
    while (at_ < source_.size() && is_digit(source_[at_])) {
      // Later digits are consumed but dropped, so a long run cannot overflow and still ends up too
      // large for the parser.
      if (value < 1'000'000'000) value = value * 10 + (source_[at_] - '0');
      ++at_;
    }
    token.kind = TokenKind::number;
    token.number = value;
    // nH: the n characters after the H are text, blanks included.
    skip_blanks();
    if (at_ < source_.size() && (source_[at_] == 'H' || source_[at_] == 'h')) {
      ++at_;
      // The count is compared with what is left, not added to at_. In 3HA B,I2 the text is "A B";
      // 0H fails.
      if (value < 1 || static_cast<std::size_t>(value) > source_.size() - at_) {
        fail(token.offset, "the count of an H text does not match the characters after it");
      }
      token.kind = TokenKind::text;
      token.text.assign(source_.substr(at_, static_cast<std::size_t>(value)));
      at_ += static_cast<std::size_t>(value);
    }
    return token;
  }
  if (c == '\'' || c == '"') {
    ++at_;
    token.kind = TokenKind::text;
    for (;;) {
      if (at_ >= source_.size()) fail(token.offset, "unterminated text");
      if (source_[at_] == c) {
        // 'it''s' gives it's, and '' alone gives an empty text. The other kind of quote is an
        // ordinary character inside.
        if (at_ + 1 < source_.size() && source_[at_ + 1] == c) {
          token.text += c;  // a doubled delimiter stands for one
          at_ += 2;
          continue;
        }
        ++at_;
        return token;
      }
      token.text += source_[at_++];
    }
  }
  ++at_;
  switch (c) {
    case '(': token.kind = TokenKind::open; return token;
    case ')': token.kind = TokenKind::close; return token;
    case ',': token.kind = TokenKind::comma; return token;
    case '/': token.kind = TokenKind::slash; return token;
    case ':': token.kind = TokenKind::colon; return token;
    case '.': token.kind = TokenKind::point; return token;
    default: break;
  }
  // The casts matter because isalpha and toupper are undefined for negative char values. Unknown
  // letters pass here and are rejected by the parser.
  if (std::isalpha(static_cast<unsigned char>(c))) {
    token.kind = TokenKind::letter;
    token.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return token;
  }
  fail(token.offset, std::string("unexpected character '") + c + "'");
}

}  // namespace quillo
