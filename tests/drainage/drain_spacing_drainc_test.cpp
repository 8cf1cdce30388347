// Radial-resistance term of a drain: 0.63662 ln(p q / r), with the factor as
// the program holds it (single precision) and the product formed first.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "drainage/drain_factors.hpp"

namespace quillo {
namespace {

struct Resistance {
  std::string why;
  double p, q, r;
  double expected;
};

class Drainc : public ::testing::TestWithParam<Resistance> {};

TEST_P(Drainc, MatchesTheRadialTerm) {
  const Resistance& c = GetParam();
  const double got = drainc(c.p, c.q, c.r);
  if (std::isnan(c.expected)) {
    EXPECT_TRUE(std::isnan(got)) << c.why << ": " << got;
  } else {
    EXPECT_EQ(got, c.expected) << c.why;
  }
}

const double e = std::exp(1.0);

INSTANTIATE_TEST_SUITE_P(
    Cases, Drainc,
    ::testing::Values(
        // 0.63662 as single precision is 0.63661998510360718, not 0.63662.
        Resistance{"ln = 1 shows the factor", 1, e, 1, 0.63661998510360718},
        Resistance{"depth equal to the perimeter", 1, 0.8, 0.8, 0},
        Resistance{"p scales the depth", 2, 5, 10, 0},
        Resistance{"perimeter above the depth: negative", 1, 1, e, -0.63661998510360718},
        // A product that overflows stays infinite: p q is formed before the division.
        Resistance{"p q first", 1e200, 1e200, 1e300, INFINITY},
        Resistance{"zero perimeter", 1, 2, 0, INFINITY},
        Resistance{"zero depth", 1, 0, 0.3, -INFINITY},
        Resistance{"negative depth", 1, -2, 0.3, NAN}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace quillo
