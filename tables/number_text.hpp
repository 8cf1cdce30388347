// Numbers as text for the exported files. Everything here is independent of
// the locale and of the run, so that the same values give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo::tables {

// The shortest text that reads back to the same double ("0.1", "1e+30");
// not-a-number is "nan" whatever its sign bit, infinities "inf" and "-inf".
void append_shortest(std::string& out, double value);
std::string shortest(double value);

// A number rounded for reading on a page: `digits` significant digits
// (6 by default), trailing zeros dropped, plain notation for magnitudes from
// 1e-4 to below 10^digits and exponent notation beyond ("0.308712",
// "1.23457e+08"); non-finite values as append_shortest writes them. The
// files for programs keep the full precision of append_shortest.
void append_rounded(std::string& out, double value, int digits = 6);
std::string rounded(double value, int digits = 6);

// A fixed-point coordinate with `decimals` digits after the point, never "-0".
void append_fixed(std::string& out, double value, int decimals);

// The decimal text of mantissa * 10^exponent, built from the integers so that
// a tick at 3 * 10^-1 reads "0.3" and not the nearest double's digits. Plain
// notation for magnitudes from 1e-4 to 1e6, otherwise "1.5e-8", "2e7".
std::string decimal_text(std::int64_t mantissa, int exponent);

// A whole count in plain decimal digits.
std::string count_text(std::uint64_t count);

// Text made safe for XML and HTML character data and attribute values.
void append_escaped(std::string& out, std::string_view text);

// A CSV field: quoted (with doubled quotes) only when it holds a comma, a
// quote or a line end.
void append_csv_field(std::string& out, std::string_view text);

}  // namespace quillo::tables
