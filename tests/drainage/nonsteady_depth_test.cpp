// Equivalent depth of the layer below the drains (Moody's approximation).
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "drainage/equivalent_depth.hpp"

namespace quillo {
namespace {

struct Depth {
  std::string why;
  double d, l, r0;
  double expected;
  double tolerance;
};

class EquivalentDepth : public ::testing::TestWithParam<Depth> {};

TEST_P(EquivalentDepth, MatchesWorkedValues) {
  const Depth& c = GetParam();
  const double got = equivalent_depth(c.d, c.l, c.r0);
  if (std::isnan(c.expected)) {
    EXPECT_TRUE(std::isnan(got)) << c.why << ": " << got;
  } else {
    EXPECT_NEAR(got, c.expected, c.tolerance) << c.why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EquivalentDepth,
    ::testing::Values(
        // D/L = 0.1: F = 3.41, d = 2 / (1 + 0.1 (2.5465 ln 40 - 3.41)) = 1.2513 m.
        Depth{"worked example", 2, 20, 0.05, 1.2513, 5e-5},
        // The same to the last digit with the constants as the program holds
        // them (3.55, 1.6 and pi = 3.1415927 in single precision); with double
        // constants the value would be 1.2512783064279112.
        Depth{"worked example, all digits", 2, 20, 0.05, 1.2512783229721927, 0},
        // A thin layer below the drains is nearly its own equivalent depth.
        Depth{"thin layer", 0.01, 20, 0.05, 0.01, 1e-4},
        // No layer below the drains: zero times the logarithm of zero.
        Depth{"no layer", 0, 20, 0.05, NAN, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace quillo
