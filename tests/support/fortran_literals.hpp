// Fortran source text for test values, so that a generated gfortran program
// sees exactly the bits and characters the C++ side sees.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillo::testing {

// A character constant in apostrophes (doubled inside), cut into pieces
// joined by // across continuation lines so that no source line grows long.
inline std::string fortran_text_literal(std::string_view text) {
  std::string out = "'";
  std::size_t on_line = 0;
  for (char c : text) {
    if (on_line >= 60) {
      out += "' // &\n  '";
      on_line = 0;
    }
    out += c;
    if (c == '\'') out += '\'';
    ++on_line;
  }
  return out + "'";
}

// An integer(4) expression of any 32-bit value (the most negative one has no
// literal of its own).
inline std::string fortran_integer_literal(std::int32_t value) {
  if (value == INT32_MIN) return "(-2147483647-1)";
  std::string out = std::to_string(value);
  if (value < 0) out.insert(0, 1, '(').push_back(')');
  return out;
}

// A real(8) expression with exactly the bits of `value`: negative zero,
// infinities and NaN included.
inline std::string fortran_real_literal(double value) {
  const auto bits = std::bit_cast<std::int64_t>(value);
  std::string out = "transfer(";
  if (bits == INT64_MIN) {
    out += "(-9223372036854775807_8-1_8)";
  } else {
    out += bits < 0 ? "(" : "";
    out += std::to_string(bits);
    out += bits < 0 ? "_8)" : "_8";
  }
  out += ", 1d0)";
  return out;
}

}  // namespace quillo::testing
