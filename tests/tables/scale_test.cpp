/*
 * Feeds value ranges to linear_scale and log_scale and checks the axis that comes back: its ends,
 * its ticks and the position it gives a value. Tables of cases pin exact ends and labels, while a
 * seeded sweep over extreme and random ranges checks only properties that must hold for each of
 * them. Ticks are flattened to plain strings so that expected labels can be listed as text.
 */
#include "tables/scale.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

namespace quillo::tables {
namespace {

// Equal arguments give a range of zero width, which is a different case from the empty Range{}.
Range range(double min, double max) {
  Range r;
  r.add(min);
  r.add(max);
  return r;
}

// Ticks without a label are skipped, so the result can be shorter than axis.ticks. A label "10"
// with superscript "-12" becomes "10^-12".
std::vector<std::string> labels(const AxisScale& axis) {
  std::vector<std::string> out;
  for (const Tick& t : axis.ticks) {
    if (!t.label.empty()) out.push_back(t.superscript.empty() ? t.label : t.label + "^" + t.superscript);
  }
  return out;
}

using Labels = std::vector<std::string>;

TEST(LinearScale, RoundTicks) {
  const struct {
    double min, max;
    double low, high;
    Labels ticks;
  } cases[] = {
      {0, 10, 0, 10, {"0", "2", "4", "6", "8", "10"}},
      {0.13, 0.47, 0.1, 0.5, {"0.1", "0.15", "0.2", "0.25", "0.3", "0.35", "0.4", "0.45", "0.5"}},
      {-1001, -1, -1200, 0, {"-1200", "-1000", "-800", "-600", "-400", "-200", "0"}},
      {3, 3, 2.7, 3.3, {"2.7", "2.8", "2.9", "3", "3.1", "3.2", "3.3"}},
      {0, 0, -1, 1, {"-1", "-0.5", "0", "0.5", "1"}},
      {-8.16e-268, 1.77e240, -5e239, 2e240, {"-5e239", "0", "5e239", "1e240", "1.5e240", "2e240"}},
      {1e-9, 7e-9, 1e-9, 7e-9, {"1e-9", "2e-9", "3e-9", "4e-9", "5e-9", "6e-9", "7e-9"}},
      {-0.7, 9.1, -2, 10, {"-2", "0", "2", "4", "6", "8", "10"}},
      {2.5e6, 3.1e7, 0, 3.5e7, {"0", "5000000", "1e7", "1.5e7", "2e7", "2.5e7", "3e7", "3.5e7"}},
  };
  for (const auto& c : cases) {
    // The 8 is a target, not a limit: 0.13 to 0.47 expects nine labels.
    const AxisScale axis = linear_scale(range(c.min, c.max), 8);
    EXPECT_DOUBLE_EQ(axis.low, c.low) << c.min << " " << c.max;
    EXPECT_DOUBLE_EQ(axis.high, c.high) << c.min << " " << c.max;
    EXPECT_EQ(labels(axis), c.ticks) << c.min << " " << c.max;
  }
  const AxisScale empty = linear_scale(Range{}, 8);
  EXPECT_EQ(empty.low, 0);
  EXPECT_EQ(empty.high, 1);
}

// Whatever the data, the axis holds it, its ticks lie on it in order, and there
// are not too many of them.
TEST(LinearScale, HoldsAnyFiniteRange) {
  // The fixed seed lets a failing range come back on the next run with the same standard library.
  std::mt19937_64 random(7);
  // Edge cases: a width that overflows to infinity, zero width at the largest double, subnormal
  // values, and neighbouring doubles with nothing between them.
  std::vector<Range> ranges = {range(-DBL_MAX, DBL_MAX), range(DBL_MAX, DBL_MAX), range(-DBL_MAX, -DBL_MAX / 2),
                               range(DBL_TRUE_MIN, 2 * DBL_TRUE_MIN), range(0, DBL_TRUE_MIN), range(1e15, 1e15 + 2),
                               range(1e300, std::nextafter(1e300, 2e300)), range(-5e-324, 5e-324)};
  std::uniform_real_distribution<double> exponent(-300, 300);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 20000; ++i) {
    const double a = unit(random) * std::pow(10.0, exponent(random));
    // Adding a non-negative width keeps b at or above a. A width far smaller than a is lost in
    // rounding, which gives b == a.
    const double b = a + std::fabs(unit(random)) * std::pow(10.0, exponent(random));
    ranges.push_back(range(a, b));
  }
  for (const Range& r : ranges) {
    const AxisScale axis = linear_scale(r, 8);
    ASSERT_TRUE(std::isfinite(axis.low) && std::isfinite(axis.high)) << r.min << " " << r.max;
    ASSERT_LT(axis.low, axis.high) << r.min << " " << r.max;
    ASSERT_LE(axis.low, r.min) << r.min << " " << r.max;
    ASSERT_GE(axis.high, r.max) << r.min << " " << r.max;
    ASSERT_GE(axis.ticks.size(), 2u) << r.min << " " << r.max;
    ASSERT_LE(axis.ticks.size(), 11u) << r.min << " " << r.max;
    // Starts below the lowest position allowed, so the first tick passes the strict order check.
    double before = -1;
    for (const Tick& t : axis.ticks) {
      ASSERT_GE(t.at, -1e-9) << r.min << " " << r.max;
      ASSERT_LE(t.at, 1 + 1e-9) << r.min << " " << r.max;
      ASSERT_GT(t.at, before) << r.min << " " << r.max;
      before = t.at;
    }
    ASSERT_TRUE(std::isfinite(axis.at(r.min)) && std::isfinite(axis.at(r.max))) << r.min << " " << r.max;
    // Comparing a position with its own clamped value allows 1e-9 beyond either end: 1 + 5e-10
    // clamps to 1 and passes.
    ASSERT_NEAR(axis.at(r.min), std::clamp(axis.at(r.min), 0.0, 1.0), 1e-9);
    ASSERT_NEAR(axis.at(r.max), std::clamp(axis.at(r.max), 0.0, 1.0), 1e-9);
  }
}

TEST(LogScale, Decades) {
  const struct {
    double min, max;
    // Ends are exponents of ten, rounded outwards: 30 to 80 gives 1 and 2.
    double low, high;
    Labels ticks;
    // Counts unlabelled minor ticks too, which labels() drops.
    std::size_t all_ticks;
  } cases[] = {
      // Suction from 1 to 1000 cm: decades with 2..9 between them.
      {1, 1000, 0, 3, {"1", "10", "100", "1000"}, 4 + 3 * 8},
      {30, 80, 1, 2, {"10", "100"}, 2 + 8},
      {0.002, 0.5, -3, 0, {"0.001", "0.01", "0.1", "1"}, 4 + 3 * 8},
      // Conductivity over many decades: labelled every second or fifth decade, no minor ticks.
      {1e-12, 1e2, -12, 2, {"10^-12", "10^-10", "10^-8", "10^-6", "10^-4", "0.01", "1", "100"}, 8},
      {1e-30, 5e3, -30, 5, {"10^-30", "10^-25", "10^-20", "10^-15", "10^-10", "10^-5", "1", "10^5"}, 8},
      // Every double: labelled every hundred decades.
      {DBL_TRUE_MIN, DBL_MAX, -400, 400, {"10^-400", "10^-300", "10^-200", "10^-100", "1", "10^100", "10^200",
                                          "10^300", "10^400"}, 9},
  };
  for (const auto& c : cases) {
    const AxisScale axis = log_scale(range(c.min, c.max), 8);
    EXPECT_EQ(axis.low, c.low) << c.min;
    EXPECT_EQ(axis.high, c.high) << c.min;
    EXPECT_EQ(labels(axis), c.ticks) << c.min;
    EXPECT_EQ(axis.ticks.size(), c.all_ticks) << c.min;
    EXPECT_GE(axis.at(c.min), 0) << c.min;
    EXPECT_LE(axis.at(c.max), 1) << c.min;
  }
  const AxisScale axis = log_scale(range(1, 100), 8);
  EXPECT_DOUBLE_EQ(axis.at(10), 0.5);
  // Minor ticks sit in order among the decades, so index 1 follows the tick at 1. Its position is
  // 0.301 of 2 decades, about 0.15.
  EXPECT_DOUBLE_EQ(axis.ticks[1].at, std::log10(2.0) / 2);  // the minor tick at 2
}

}  // namespace
}  // namespace quillo::tables
