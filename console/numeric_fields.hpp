// The characters of one numeric output field: Iw, Fw.d, Ew.d/Dw.d and the
// 25-column real and 11-column integer of a list-directed line. Shared by
// the formatted writer and the list-directed writer so that both round and
// spell infinities the same way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillo {

// Widths and decimals beyond this are refused when a format is parsed, so a
// field always fits in a Field buffer.
inline constexpr int kMaxFieldWidth = 1000;

struct Field {
  // Large enough for the longest field plus the digits of the largest double
  // written in fixed notation with kMaxFieldWidth decimals.
  char text[2 * kMaxFieldWidth + 400];
  int length = 0;
};

// Iw: right-justified, minus sign for negatives, w asterisks when too wide.
// Width 0 writes the number in as few columns as it needs.
void integer_field(Field& out, std::int32_t value, int width);

// Fw.d: `decimals` digits after the point; the zero before the point only
// when a column is free for it.
void fixed_field(Field& out, double value, int width, int decimals);

// Ew.d / Dw.d: 0.d1d2...dd followed by the exponent; `letter` is 'E' or 'D'.
void exponent_field(Field& out, double value, int width, int decimals, char letter);

// Infinity/Inf/NaN right-justified in `width` columns (asterisks when even
// the short spelling does not fit).
void non_finite_field(Field& out, double value, int width);

// List-directed: the 25 columns of a real with 17 significant digits, and
// the 11 columns of a 32-bit integer.
void list_real_field(Field& out, double value);
void list_integer_field(Field& out, std::int32_t value);

}  // namespace quillo
