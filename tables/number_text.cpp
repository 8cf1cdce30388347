/*
 * Formats numbers with std::to_chars and integer arithmetic, and escapes text for markup and CSV.
 * Non-finite values leave before to_chars is reached: append_rounded and append_fixed pass them to
 * append_shortest, which spells them itself. The appending functions add to the caller's string
 * without clearing it.
 */
#include "tables/number_text.hpp"

#include <charconv>
#include <cmath>

namespace quillo::tables {

void append_shortest(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "inf" : "-inf";
    return;
  }
  // The longest shortest-form double, such as -2.2250738585072014e-308, has 24 characters, so the
  // conversion cannot run out of room.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string shortest(double value) {
  std::string text;
  append_shortest(text, value);
  return text;
}

void append_rounded(std::string& out, double value, int digits) {
  if (!std::isfinite(value)) {
    append_shortest(out, value);
    return;
  }
  char buffer[64];
  // Seventeen significant digits already identify any double, and the cap keeps the text within
  // the buffer.
  const int precision = digits < 1 ? 1 : (digits > 17 ? 17 : digits);
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  out.append(buffer, result.ptr);
}

std::string rounded(double value, int digits) {
  std::string text;
  append_rounded(text, value, digits);
  return text;
}

void append_fixed(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    append_shortest(out, value);
    return;
  }
  char buffer[400];  // the widest fixed-point double has 309 digits before the point
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // A small negative value can round to zero: -0.001 with two decimals gives -0.00 and loses its
  // sign here, while -0.01 keeps it.
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out += text;
}

std::string decimal_text(std::int64_t mantissa, int exponent) {
  if (mantissa == 0) return "0";
  const bool negative = mantissa < 0;
  // The magnitude as unsigned, defined also for the most negative value.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(mantissa) : static_cast<std::uint64_t>(mantissa);
  // Moving trailing zeros into the exponent gives equal values equal text: 50 * 10^-2 and 5 *
  // 10^-1 both read 0.5. Zero has returned above, as it would loop here forever.
  while (magnitude % 10 == 0) {
    magnitude /= 10;
    ++exponent;
  }
  const std::string digits = std::to_string(magnitude);
  const int length = static_cast<int>(digits.size());
  const int scientific = exponent + length - 1;  // the power of ten of the first digit
  std::string text;
  if (negative) text += '-';
  // So 1 * 10^6 reads 1000000 and 1 * 10^7 reads 1e7.
  if (scientific < -4 || scientific > 6) {
    text += digits[0];
    if (length > 1) {
      text += '.';
      text.append(digits, 1);
    }
    text += 'e';
    text += std::to_string(scientific);
  } else if (exponent >= 0) {
    text += digits;
    text.append(static_cast<std::size_t>(exponent), '0');
  } else if (length + exponent > 0) {
    // For 125 * 10^-2 the point falls after 3 - 2 = 1 digit: 1.25.
    const auto point = static_cast<std::size_t>(length + exponent);
    text.append(digits, 0, point);
    text += '.';
    text.append(digits, point);
  } else {
    text += "0.";
    // For 5 * 10^-3 this adds two zeros: 0.005.
    text.append(static_cast<std::size_t>(-(length + exponent)), '0');
    text += digits;
  }
  return text;
}

std::string count_text(std::uint64_t count) { return std::to_string(count); }

// Input is never taken as already escaped: an incoming &lt; becomes &amp;lt;.
void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control characters other than tab and line ends are not allowed in XML.
        out += (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ? ' ' : c;
    }
  }
}

void append_csv_field(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace quillo::tables
