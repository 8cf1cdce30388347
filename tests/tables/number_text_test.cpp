/*
 * Pins down the exact text that the number and escaping functions produce, mostly by running
 * tables of input and expected string. The shortest form is also tested by property: its text goes
 * back through strtod and must give the same bits, while a text with one digit fewer must not. The
 * append functions add to a string the caller owns, so their tests build up or renew that string
 * themselves.
 */
#include "tables/number_text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace quillo::tables {
namespace {

double read_back(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Compares representations, not values: == would take -0.0 for 0 and hide a lost sign.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Significant digits of a number's text: its mantissa's digits without leading zeros.
int significant_digits(const std::string& text) {
  // Without an 'e', find returns npos and substr keeps the whole text.
  const std::string mantissa = text.substr(0, text.find('e'));
  int digits = 0;
  bool leading = true;
  for (const char c : mantissa) {
    if (c < '0' || c > '9') continue;
    // Only zeros before the first other digit are skipped: "0.0105" counts 3, "100" counts 3, and
    // "0" counts 0.
    if (leading && c == '0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

TEST(ShortestText, KnownValues) {
  // Zero keeps its minus sign but nan loses it. The float 0.63662f widened to double needs 16
  // digits, because the text must identify the double.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},       {-2.5, "-2.5"},       {100, "100"},        {1e30, "1e+30"},
      {1e-7, "1e-07"},    {0.30000000000000004, "0.30000000000000004"},
      {double(0.63662f), "0.6366199851036072"}, {-0.0, "-0"},       {0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest(c.value), c.text) << c.text;
}

// Numbers for reading: six significant digits, trailing zeros dropped,
// exponent form only for the very large and very small.
TEST(RoundedText, SixSignificantDigits) {
  // The form depends on the exponent after rounding: 999999.5 rounds up to seven figures and
  // becomes 1e+06, while 0.0001234567 stays plain and 1e-5 does not.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {24.615384615384617, "24.6154"}, {150, "150"},          {0.30871224085541543, "0.308712"},
      {123456789, "1.23457e+08"},      {999999.5, "1e+06"},   {0.0001234567, "0.000123457"},
      {1e-5, "1e-05"},                 {-2.5, "-2.5"},        {0, "0"},
      {1e30, "1e+30"},                 {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(rounded(c.value), c.text) << c.text;
  EXPECT_EQ(rounded(1 / 3.0, 3), "0.333");
}

// Every finite double reads back bit for bit, including the extremes.
TEST(ShortestText, RoundTripsEveryKindOfDouble) {
  std::vector<double> values = {DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 1 / 3.0, 2 / 3.0,
                                123456789012345678.0, 5e-324, 1e300 * 3.3, std::nextafter(1.0, 2.0)};
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20240613);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t bits = random();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    // Random bits can also form infinities and NaNs; a NaN's payload is not in its text, so its
    // bits could not be compared.
    if (std::isfinite(v)) values.push_back(v);
  }
  // Random bit patterns spread over the whole exponent range and seldom land on everyday
  // magnitudes, so these are added.
  std::uniform_real_distribution<double> ordinary(-1e4, 1e4);
  for (int i = 0; i < 100000; ++i) values.push_back(ordinary(random));
  for (const double v : values) {
    const std::string text = shortest(v);
    ASSERT_TRUE(same_bits(read_back(text), v)) << text;
    // Shortest: the nearest decimal of one significant digit fewer reads back to another double.
    // (A whole number written out in full, "1805856304303891712", is shorter than
    // its exponent form but has no digit to drop.)
    const bool written_out = text.find_first_of(".e") == std::string::npos;
    const int digits = significant_digits(text);
    if (digits >= 2 && !written_out) {
      char fewer[64];
      // %e prints one digit before the point, so precision digits - 2 gives digits - 1 significant
      // digits: 16 become 15 with %.14e. One digit alone would make the precision negative, hence
      // the check for two.
      std::snprintf(fewer, sizeof fewer, "%.*e", digits - 2, v);
      ASSERT_FALSE(same_bits(read_back(fewer), v)) << text << " vs " << fewer;
    }
  }
}

TEST(FixedText, CoordinatesHaveNoNegativeZero) {
  std::string out;
  append_fixed(out, -0.001, 2);
  out += ' ';
  append_fixed(out, 12.345, 2);
  out += ' ';
  append_fixed(out, -3.5, 1);
  EXPECT_EQ(out, "0.00 12.35 -3.5");
}

// The value is mantissa times ten to the exponent: 15 and -9 give 1.5e-8. Plain form reaches from
// 0.0001 to 1000000 in these cases, and the exponent has no plus sign or padding. The smallest
// int64 is included because its magnitude does not fit the type.
TEST(DecimalText, BuiltFromTheIntegers) {
  const struct {
    std::int64_t mantissa;
    int exponent;
    const char* text;
  } cases[] = {
      {3, -1, "0.3"},       {15, -1, "1.5"},       {0, -5, "0"},        {-25, -2, "-0.25"},
      {2, 3, "2000"},       {10, -1, "1"},         {1, 6, "1000000"},   {1, 7, "1e7"},
      {5, -5, "5e-5"},      {1, -4, "0.0001"},     {15, -9, "1.5e-8"},  {-2, 300, "-2e300"},
      {120, 0, "120"},      {7, 0, "7"},
      {std::numeric_limits<std::int64_t>::min(), 0, "-9.223372036854775808e18"},
  };
  for (const auto& c : cases) EXPECT_EQ(decimal_text(c.mantissa, c.exponent), c.text);
}

TEST(Escaping, MarkupAndCsv) {
  std::string markup;
  // The control character \x01 is expected to come out as a blank.
  append_escaped(markup, "a<b & \"c\" > 'd'\x01");
  EXPECT_EQ(markup, "a&lt;b &amp; &quot;c&quot; &gt; &#39;d&#39; ");
  // A comma, quote or line feed puts the field in quotes, and inner quotes are doubled; blanks and
  // parentheses alone leave it bare.
  const struct {
    const char* field;
    const char* csv;
  } cases[] = {{"h (cm)", "h (cm)"}, {"a,b", "\"a,b\""}, {"say \"x\"", "\"say \"\"x\"\"\""}, {"two\nlines", "\"two\nlines\""}};
  for (const auto& c : cases) {
    std::string out;
    append_csv_field(out, c.field);
    EXPECT_EQ(out, c.csv);
  }
}

}  // namespace
}  // namespace quillo::tables
