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
#include "unsaturated/inverse_evaluation.hpp"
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
    const double storage = equilibrium_storage(t.functions(), c.depth);
    const Soil& soil = t.soil;
    const double expected =
        simpson(0, c.depth, c.intervals, [&](double h) { return vangen_from_suction(soil, h).theta; });
    EXPECT_EQ(storage, expected) << "depth " << c.depth;
    EXPECT_TRUE(std::isfinite(storage)) << "depth " << c.depth;
  }
}

// Below a fully wet profile the storage is about thetas times the depth, and
// it falls short of that as the profile gets deeper.
TEST(InternalDrainageStorage, ApproachesSaturatedStorageForShallowProfiles) {
  SoilSession t(kUu);
  const Soil& soil = t.soil;
  EXPECT_NEAR(equilibrium_storage(t.functions(), 0.5), 0.5 * soil.ths, 1e-3 * 0.5 * soil.ths);
  const double deep = equilibrium_storage(t.functions(), 200);
  EXPECT_LT(deep, 200 * soil.ths);
  EXPECT_GT(deep, 200 * soil.thr);
}

TEST(Crank1, WeightsDiffusivityBelowInitialWaterContent) {
  struct Case {
    double theta;
    bool evaluated;
  };
  SoilSession t(kSlu);
  const double theta_i = 0.98 * t.soil.ths;
  const Case cases[] = {{0.2, true}, {theta_i - 1e-4, true}, {theta_i, false}, {theta_i + 0.01, false}};
  for (const Case& c : cases) {
    t.last.theta = -1;  // untouched unless the soil is evaluated
    const double value = crank1(t.functions(), theta_i, c.theta);
    if (!c.evaluated) {
      EXPECT_EQ(value, 0) << c.theta;
      EXPECT_EQ(t.last.theta, -1) << c.theta;
      continue;
    }
    // The diffusivity at that water content, from the evaluator's inverse.
    const double diff = vangen_from_water_content(t.soil, c.theta)->diff;
    EXPECT_GT(diff, 0);
    EXPECT_DOUBLE_EQ(value, diff * std::pow(theta_i - c.theta, double(0.85f))) << c.theta;
  }
}

// The run's soil may be bimodal only where the calculator refused it first:
// an inverse evaluation of it leaves the run to the program.
TEST(Crank1, BimodalSoilLeavesTheRunToTheProgram) {
  SoilSession t(kSlu);
  t.soil.bimodal = 1;
  EXPECT_THROW(crank1(t.functions(), 0.4, 0.2), BimodalInverseRefused);
}

}  // namespace
}  // namespace quillo::testing
