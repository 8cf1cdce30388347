#include "console/list_input.hpp"

#include <charconv>
#include <cstddef>
#include <limits>
#include <utility>

namespace quillo {
namespace {

// Blanks between values. A tab and a carriage return (the end of a line typed
// on Windows) separate values like a blank.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The token as it may appear in a diagnostic: short, printable ASCII only, so
// that a megabyte of digits or binary bytes in an answer cannot flood the
// error stream.
std::string shown(std::string_view token) {
  constexpr std::size_t kMax = 24;
  std::string out = "'";
  for (std::size_t i = 0; i < token.size() && i < kMax; ++i) {
    const char c = token[i];
    out += (c >= ' ' && c <= '~') ? c : '?';
  }
  if (token.size() > kMax) out += "...";
  out += "'";
  return out;
}

enum class Parse { ok, malformed, out_of_range };

// An integer value: an optional sign and decimal digits, within int32.
Parse parse_integer(std::string_view token, std::int32_t& value) {
  std::size_t i = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) i = 1;
  if (i == token.size()) return Parse::malformed;
  // Magnitudes up to 2^31 fit below this bound while digits are collected;
  // anything beyond it is out of range whatever digits follow.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  bool too_large = false;
  for (; i < token.size(); ++i) {
    if (!is_digit(token[i])) return Parse::malformed;
    if (!too_large) {
      magnitude = magnitude * 10 + (token[i] - '0');
      too_large = magnitude > kLimit;
    }
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (too_large || signed_value > std::numeric_limits<std::int32_t>::max()) return Parse::out_of_range;
  value = static_cast<std::int32_t>(signed_value);
  return Parse::ok;
}

// A real value: an optional sign, digits with an optional decimal point (at
// least one digit), and an optional exponent of E or D in either case with an
// optional sign and at least one digit. Values beyond the double range
// become infinities, values below it zeros, as a correctly rounded
// conversion gives them.
Parse parse_real(std::string_view token, double& value) {
  std::size_t i = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) i = 1;
  const std::size_t mantissa_begin = i;

  // Decimal position of the leading significant digit relative to the point,
  // for telling overflow from underflow.
  std::int64_t lead = 0;
  bool significant = false;
  std::size_t digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i, ++digits) {
    if (token[i] != '0') significant = true;
    if (significant) ++lead;
  }
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && is_digit(token[i]); ++i, ++digits) {
      if (significant) continue;
      if (token[i] != '0') significant = true;
      else --lead;
    }
  }
  if (digits == 0) return Parse::malformed;
  const std::size_t mantissa_end = i;

  std::int64_t exponent = 0;
  if (i < token.size()) {
    const char letter = token[i];
    if (letter != 'e' && letter != 'E' && letter != 'd' && letter != 'D') return Parse::malformed;
    ++i;
    bool exponent_negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) exponent_negative = token[i++] == '-';
    if (i == token.size()) return Parse::malformed;
    for (; i < token.size(); ++i) {
      if (!is_digit(token[i])) return Parse::malformed;
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (token[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  // The converter takes no sign and no D exponent: hand it the unsigned
  // mantissa and a plain exponent.
  std::string text(token.substr(mantissa_begin, mantissa_end - mantissa_begin));
  text += 'e';
  text += std::to_string(exponent);
  double magnitude = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (result.ec == std::errc::result_out_of_range) {
    magnitude = (lead + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return Parse::malformed;
  }
  value = negative ? -magnitude : magnitude;
  return Parse::ok;
}

// The repeat count of r*v: a positive decimal integer within int32.
bool parse_repeat(std::string_view digits, std::int32_t& count) {
  if (digits.empty() || digits[0] == '+' || digits[0] == '-') return false;
  return parse_integer(digits, count) == Parse::ok && count > 0;
}

// Stores one value into its item, or explains why the item cannot take it.
std::optional<std::string> store(const ReadTarget& target, std::string_view value) {
  if (auto* const* integer = std::get_if<std::int32_t*>(&target)) {
    std::int32_t parsed = 0;
    switch (parse_integer(value, parsed)) {
      case Parse::ok:
        **integer = parsed;
        return std::nullopt;
      case Parse::out_of_range:
        return shown(value) + " is out of the integer range";
      case Parse::malformed:
        break;
    }
    return shown(value) + " is not an integer";
  }
  double parsed = 0.0;
  if (parse_real(value, parsed) != Parse::ok) return shown(value) + " is not a real number";
  **std::get_if<double*>(&target) = parsed;
  return std::nullopt;
}

}  // namespace

ListReader::ListReader(std::istream& in)
    : owned_(std::make_unique<StreamLineSource>(in)), source_(*owned_) {}

ListReader::ListReader(LineSource& source) : source_(source) {}

bool ListReader::next_line() {
  pos_ = 0;
  if (has_carry_) {
    line_ = std::move(carry_);
    carry_.clear();
    has_carry_ = false;
    return true;
  }
  return source_.next_line(line_);
}

// Moves to the next character that is not a blank, across line ends; false
// at the end of input.
bool ListReader::skip_blanks(bool* crossed_line) {
  for (;;) {
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    if (pos_ < line_.size()) return true;
    if (!next_line()) return false;
    if (crossed_line != nullptr) *crossed_line = true;
  }
}

std::string_view ListReader::take_token() {
  const std::size_t begin = pos_;
  while (pos_ < line_.size() && !ends_token(line_[pos_])) ++pos_;
  return std::string_view(line_).substr(begin, pos_ - begin);
}

// Ends a read: the rest of the current line is discarded in every case.
ReadOutcome ListReader::finish(ReadStatus status, std::string reason) {
  line_.clear();
  pos_ = 0;
  return {status, std::move(reason)};
}

ReadOutcome ListReader::read(std::span<const ReadTarget> targets) {
  if (!next_line()) return finish(ReadStatus::end_of_input, "end of input");
  if (targets.empty()) return finish(ReadStatus::ok, {});  // a read of nothing passes over one line

  // A comma right after a value (blanks and line ends around it) only
  // separates; a comma after a separator marks a null value. Blank lines
  // before the first value count as a separator that a comma joins, like
  // the line end after a value.
  bool crossed_line = false;
  if (!skip_blanks(&crossed_line)) return finish(ReadStatus::end_of_input, "end of input");
  bool after_value = crossed_line;
  std::size_t item = 0;
  while (item < targets.size()) {
    if (!skip_blanks()) return finish(ReadStatus::end_of_input, "end of input");
    if (line_[pos_] == ',' && after_value) {
      ++pos_;
      after_value = false;
      if (!skip_blanks()) return finish(ReadStatus::end_of_input, "end of input");
    }
    const char c = line_[pos_];
    if (c == ',') {  // null value: the item keeps its value
      ++pos_;
      ++item;
      continue;
    }
    if (c == '/') break;  // the remaining items keep their values

    const std::string_view token = take_token();
    after_value = true;
    std::int32_t copies = 1;
    std::string_view value = token;
    if (const std::size_t star = token.find('*'); star != std::string_view::npos) {
      if (!parse_repeat(token.substr(0, star), copies)) {
        return finish(ReadStatus::unreadable, shown(token) + " has no valid repeat count");
      }
      value = token.substr(star + 1);
    }
    // r* alone stands for r null values.
    for (; copies > 0 && item < targets.size(); --copies, ++item) {
      if (value.empty()) continue;
      if (auto problem = store(targets[item], value)) return finish(ReadStatus::unreadable, std::move(*problem));
    }
  }
  return finish(ReadStatus::ok, {});
}

std::optional<std::string> ListReader::read_text(int width) {
  if (!next_line()) return std::nullopt;
  std::string text = std::move(line_);
  finish(ReadStatus::ok, {});
  const std::size_t field = static_cast<std::size_t>(width > 0 ? width : 0);
  // A carriage return within the field ends the line (with the line feed
  // after it, if any); text after a lone one is the next line. One beyond
  // the field goes with the rest of the line.
  if (const std::size_t cr = text.find('\r'); cr < field) {
    if (cr + 1 < text.size()) {
      carry_ = text.substr(cr + 1);
      has_carry_ = true;
    }
    text.resize(cr);
  }
  text.resize(field, ' ');
  return text;
}

}  // namespace quillo
