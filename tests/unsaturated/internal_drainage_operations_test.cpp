// The pieces of the internal drainage calculator: counts taken from typed
// reals, the storage integral and the diffusivity integrand.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "soil/quadrature.hpp"
#include "soil/vangen.hpp"
#include "tests/unsaturated/unit_gradient_soil.hpp"
#include "unsaturated/internal_drainage.hpp"
#include "unsaturated/single_truncation.hpp"

namespace quillo::testing {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(InternalDrainageCounts, TruncatesTheSinglePrecisionValueAndSaturates) {
  struct Case {
    double typed;
    std::int32_t count;
  };
  const Case cases[] = {
      {5.5, 5},
      {0.9, 0},
      {-0.9, 0},
      {-3.7, -3},
      {100.99, 100},
      {100.9999999, 101},  // rounds to 101 in single precision first
      {2147483520.0, 2147483520},
      {2147483600.0, kMax},  // single precision rounds it to 2^31
      {1e300, kMax},
      {-1e300, kMin},
      {kInf, kMax},
      {-kInf, kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(truncate_single(c.typed), c.count) << c.typed;
}

// Two intervals per whole centimetre of depth (depth in single precision,
// truncated), at least two.
TEST(InternalDrainageStorage, IntervalCountFollowsWholeCentimetres) {
  struct Case {
    double depth;
    std::int32_t intervals;
  };
  const Case cases[] = {{100, 200}, {100.5, 200}, {100.99, 200}, {101, 202},
                        {3, 6},     {1, 2},       {0.5, 2},      {0.01, 2}};
  for (const Case& c : cases) {
    SoilSession t(kSlu);
    t.s.global.task = 7;
    const double storage = equilibrium_storage(t.s, c.depth);
    EXPECT_EQ(t.s.global.task, 7);

    SoilSession ref(kSlu);
    ref.s.global.task = 0;
    ref.s.global.given = 2;
    double expected = 0;
    simpson(ref.s, 0, c.depth, c.intervals, expected, vangen);
    EXPECT_EQ(storage, expected) << "depth " << c.depth;
    EXPECT_TRUE(std::isfinite(storage)) << "depth " << c.depth;
  }
}

// Below a fully wet profile the storage is about thetas times the depth, and
// it falls short of that as the profile gets deeper.
TEST(InternalDrainageStorage, ApproachesSaturatedStorageForShallowProfiles) {
  SoilSession t(kUu);
  t.s.global.task = 7;
  EXPECT_NEAR(equilibrium_storage(t.s, 0.5), 0.5 * t.s.par.ths, 1e-3 * 0.5 * t.s.par.ths);
  const double deep = equilibrium_storage(t.s, 200);
  EXPECT_LT(deep, 200 * t.s.par.ths);
  EXPECT_GT(deep, 200 * t.s.par.thr);
}

TEST(Crank1, WeightsDiffusivityBelowInitialWaterContent) {
  struct Case {
    double x;
    bool evaluated;
  };
  SoilSession probe(kSlu);
  const double theta_i = 0.98 * probe.s.par.ths;
  const Case cases[] = {{0.2, true}, {theta_i - 1e-4, true}, {theta_i, false}, {theta_i + 0.01, false}};
  for (const Case& c : cases) {
    SoilSession t(kSlu);
    Global& g = t.s.global;
    g.task = 7;
    g.theta_i = theta_i;
    g.x = c.x;
    g.diff = -1;  // untouched unless the soil is evaluated
    crank1(t.s);
    EXPECT_EQ(g.given, 3);
    EXPECT_EQ(g.x, c.x);
    if (!c.evaluated) {
      EXPECT_EQ(g.fx, 0) << c.x;
      EXPECT_EQ(g.diff, -1) << c.x;
      continue;
    }
    // The diffusivity at the water content x, from the evaluator's inverse.
    SoilSession ref(kSlu);
    ref.s.global.task = 2;
    ref.s.global.given = 3;
    ref.s.global.theta = c.x;
    vangen(ref.s);
    EXPECT_GT(ref.s.global.diff, 0);
    EXPECT_DOUBLE_EQ(g.fx, ref.s.global.diff * std::pow(theta_i - c.x, double(0.85f))) << c.x;
  }
}

}  // namespace
}  // namespace quillo::testing
