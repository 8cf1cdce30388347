/*
 * Numbers are turned into the characters of one output field. Each formatter first settles the
 * special values, then builds the unsigned digits in a local buffer with std::to_chars, and
 * finally hands them to right_justify, which adds the minus sign and the padding. A number that
 * does not fit becomes a row of asterisks instead of being cut off. The result is `text` together
 * with `length`; no terminating null is written, so callers must use the length.
 */
#include "console/numeric_fields.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace quillo {

namespace {

constexpr int kCapacity = static_cast<int>(sizeof(Field::text));

// `width` is not checked against the buffer. Callers whose own width is 0 pass 1, so that a
// failure still shows one asterisk.
void fill(Field& out, char c, int width) {
  std::memset(out.text, c, static_cast<std::size_t>(width));
  out.length = width;
}

// Right-justifies `body` (optionally preceded by a minus sign) in `width`
// columns; width 0 means exactly as wide as needed.
void right_justify(Field& out, bool minus, std::string_view body, int width) {
  // The sign takes a column of its own. With body "12" and a minus, width 5 gives two blanks and
  // "-12", while width 2 is less than the 3 needed and gives "**".
  const int needed = static_cast<int>(body.size()) + (minus ? 1 : 0);
  if (width == 0) width = needed;
  if (needed > width) return fill(out, '*', width);
  const int pad = width - needed;
  std::memset(out.text, ' ', static_cast<std::size_t>(pad));
  char* p = out.text + pad;
  if (minus) *p++ = '-';
  std::memcpy(p, body.data(), body.size());
  out.length = width;
}

// The significant digits of |value| rounded to `digits` digits, and the
// decimal exponent of the first of them (value = d1.d2d3... * 10^exponent).
// `value` must be finite and non-zero; `digits` is at least 1.
struct Significand {
  // Only as many characters as were asked for are set, without a terminator.
  char digits[kMaxFieldWidth + 2];
  int exponent = 0;
};

void significand(Significand& s, double magnitude, int digits) {
  char buf[kMaxFieldWidth + 16];
  // to_chars rounds the exact binary value correctly (ties to even on the
  // rare exact halves), as the C library's printf does.
  const auto result = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, digits - 1);
  const char* p = buf;
  int n = 0;
  s.digits[n++] = *p++;
  // With a single digit there is no point, and `p` already stands on the 'e'.
  if (p < result.ptr && *p == '.') {
    ++p;
    while (p < result.ptr && *p != 'e') s.digits[n++] = *p++;
  }
  ++p;  // 'e'
  int exponent = 0;
  // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
  std::from_chars(p[0] == '+' ? p + 1 : p, result.ptr, exponent);
  s.exponent = exponent;
}

}  // namespace

void non_finite_field(Field& out, double value, int width) {
  if (std::isnan(value)) {
    if (width != 0 && width < 3) return fill(out, '*', width);
    return right_justify(out, false, "NaN", width);
  }
  const bool minus = value < 0;
  if (width == 0) return right_justify(out, minus, "Infinity", 0);
  // Minus infinity needs 4 columns for its short spelling, so width 3 gives "Inf" for the positive
  // value and "***" for the negative one.
  const int room = width - (minus ? 1 : 0);
  if (room < 3) return fill(out, '*', width);
  // The long spelling only from 9 columns on, whatever the sign, so that a
  // column of results keeps one spelling.
  return right_justify(out, minus, width >= 9 ? "Infinity" : "Inf", width);
}

void integer_field(Field& out, std::int32_t value, int width) {
  char buf[16];
  // Negating in unsigned arithmetic also covers the smallest value, -2147483648, whose magnitude
  // does not fit in an int32_t.
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const auto result = std::to_chars(buf, buf + sizeof buf, magnitude);
  right_justify(out, value < 0, std::string_view(buf, static_cast<std::size_t>(result.ptr - buf)), width);
}

void fixed_field(Field& out, double value, int width, int decimals) {
  if (!std::isfinite(value)) return non_finite_field(out, value, width);
  // signbit, unlike a comparison with 0, also sees negative zero. The sign survives rounding too:
  // -0.001 with 2 decimals in 5 columns is "-0.00".
  const bool minus = std::signbit(value);
  const double magnitude = std::fabs(value);
  char buf[kCapacity];
  const auto result = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return fill(out, '*', width == 0 ? 1 : width);
  std::string_view digits(buf, static_cast<std::size_t>(result.ptr - buf));
  const std::size_t point = digits.find('.');
  std::string_view integer_part = digits.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? digits.substr(digits.size()) : digits.substr(point + 1);
  // The test is on the rounded digits, so 0.996 with 2 decimals is "1.00" and keeps its integer
  // part.
  if (integer_part == "0") integer_part.remove_suffix(1);  // rounded magnitude below 1
  char body[kCapacity];
  int n = 0;
  // `bare` is the width without the optional zero. For 0.5 with 2 decimals it is 3: width 4 gives
  // "0.50", width 3 gives ".50".
  const int bare = static_cast<int>(integer_part.size() + 1 + fraction.size()) + (minus ? 1 : 0);
  // Without decimals the zero is the only digit, so it is never left out.
  if (integer_part.empty() && (width == 0 || bare < width || decimals == 0)) body[n++] = '0';
  std::memcpy(body + n, integer_part.data(), integer_part.size());
  n += static_cast<int>(integer_part.size());
  // The point is written even without decimals, where to_chars leaves it out: 3 becomes "3.".
  body[n++] = '.';
  std::memcpy(body + n, fraction.data(), fraction.size());
  n += static_cast<int>(fraction.size());
  right_justify(out, minus, std::string_view(body, static_cast<std::size_t>(n)), width);
}

void exponent_field(Field& out, double value, int width, int decimals, char letter) {
  if (!std::isfinite(value)) return non_finite_field(out, value, width);
  if (decimals < 1) return fill(out, '*', width == 0 ? 1 : width);
  const bool minus = std::signbit(value);
  Significand s;
  int exponent = 0;
  // Zero keeps exponent 0. Sent through the other branch it would get the shift by one and end in
  // +01.
  if (value == 0) {
    std::memset(s.digits, '0', static_cast<std::size_t>(decimals));
  } else {
    significand(s, std::fabs(value), decimals);
    // 1234 with 3 decimals has the digits "123" and exponent 3, which becomes 4 here: "0.123E+04".
    exponent = s.exponent + 1;  // 0.d1d2... instead of d1.d2...
  }
  char body[kMaxFieldWidth + 16];
  int n = 0;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) return fill(out, '*', width == 0 ? 1 : width);
  const int exponent_columns = 4;  // E+dd, or +ddd without the letter
  const int bare = 1 + decimals + exponent_columns + (minus ? 1 : 0);
  if (width == 0 || bare < width) body[n++] = '0';
  body[n++] = '.';
  std::memcpy(body + n, s.digits, static_cast<std::size_t>(decimals));
  n += decimals;
  // A three-digit exponent drops the letter, so the exponent part stays 4 columns wide: 1e-120
  // with 3 decimals is "0.100-119".
  if (magnitude <= 99) body[n++] = letter;
  body[n++] = exponent < 0 ? '-' : '+';
  if (magnitude > 99) body[n++] = static_cast<char>('0' + magnitude / 100);
  body[n++] = static_cast<char>('0' + magnitude / 10 % 10);
  body[n++] = static_cast<char>('0' + magnitude % 10);
  right_justify(out, minus, std::string_view(body, static_cast<std::size_t>(n)), width);
}

// Eleven columns hold a sign and ten digits, so no 32-bit value turns into asterisks.
void list_integer_field(Field& out, std::int32_t value) { integer_field(out, value, 11); }

void list_real_field(Field& out, double value) {
  if (!std::isfinite(value)) {
    // A NaN can carry a sign bit, which must not produce a minus.
    return right_justify(out, std::signbit(value) && !std::isnan(value),
                         std::isnan(value) ? "NaN" : "Infinity", 25);
  }
  const bool minus = std::signbit(value);
  char body[32];
  int n = 0;
  if (value == 0) {
    std::memcpy(body, "0.0000000000000000", 18);
    n = 18;
  } else {
    Significand s;
    significand(s, std::fabs(value), 17);
    // Values that round to at least 0.1 and below 1e17 are written without an exponent. 123.5 has
    // k = 3, so three digits go before the point and 14 after it.
    const int k = s.exponent + 1;  // digits before the point
    if (k >= 0 && k <= 17) {
      if (k == 0) body[n++] = '0';
      std::memcpy(body + n, s.digits, static_cast<std::size_t>(k));
      n += k;
      body[n++] = '.';
      std::memcpy(body + n, s.digits + k, static_cast<std::size_t>(17 - k));
      n += 17 - k;
    } else {
      // The exponent has three digits here, so 1e17 ends in "E+017". That makes 23 characters, or
      // 24 with a sign, within the 25 columns.
      const int magnitude = s.exponent < 0 ? -s.exponent : s.exponent;
      body[n++] = s.digits[0];
      body[n++] = '.';
      std::memcpy(body + n, s.digits + 1, 16);
      n += 16;
      body[n++] = 'E';
      body[n++] = s.exponent < 0 ? '-' : '+';
      body[n++] = static_cast<char>('0' + magnitude / 100);
      body[n++] = static_cast<char>('0' + magnitude / 10 % 10);
      body[n++] = static_cast<char>('0' + magnitude % 10);
      return right_justify(out, minus, std::string_view(body, static_cast<std::size_t>(n)), 25);
    }
  }
  // The longest case, a minus, "0." and 17 digits, fills exactly 20 columns. The five blanks after
  // it take the place of an exponent such as "E+017", and the length is then raised from 20 to 25.
  right_justify(out, minus, std::string_view(body, static_cast<std::size_t>(n)), 20);
  std::memset(out.text + 20, ' ', 5);
  out.length = 25;
}

}  // namespace quillo
