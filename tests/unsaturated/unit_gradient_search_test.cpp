// The slope of the conductivity curve and the root search built on it.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "soil/vangen.hpp"
#include "tests/unsaturated/unit_gradient_soil.hpp"
#include "unsaturated/unit_gradient.hpp"

namespace quillo::testing {
namespace {

// K at effective saturation se through the evaluator's inverse.
double conductivity_at(Session& s, double se) {
  s.global.task = 8;
  s.global.given = 3;
  s.global.theta = s.par.thr + se * (s.par.ths - s.par.thr);
  vangen(s);
  return s.global.k;
}

struct SlopeCase {
  const char* soil;
  TextureRow row;
  double se;
};

class Zero2Slope : public ::testing::TestWithParam<SlopeCase> {};

// The closed-form dK/dSe agrees with a central difference quotient of the
// evaluator's conductivity, and dK/dtheta and the residual follow from it.
TEST_P(Zero2Slope, AnalyticSlopeMatchesDifferenceQuotient) {
  const SlopeCase& c = GetParam();
  SoilSession t(c.row);
  Session& s = t.s;
  const double step = 1e-6 * c.se;
  const double quotient =
      (conductivity_at(s, c.se + step) - conductivity_at(s, c.se - step)) / (2 * step);

  double target = 3.5;
  double se = c.se;
  double residual = 0;
  zero2(s, target, se, residual);
  EXPECT_NEAR(s.global.dk_dse, quotient, 1e-5 * std::fabs(quotient)) << c.soil << " se=" << c.se;
  const double dtheta = s.par.ths - s.par.thr;
  EXPECT_DOUBLE_EQ(s.global.dk_dtheta, s.global.dk_dse / dtheta);
  EXPECT_DOUBLE_EQ(residual, s.global.dk_dtheta - 3.5);
  EXPECT_EQ(se, c.se);
  EXPECT_EQ(s.global.given, 3);
  EXPECT_EQ(s.global.task, 8);
}

INSTANTIATE_TEST_SUITE_P(
    TextureClasses, Zero2Slope,
    ::testing::Values(SlopeCase{"Slu", kSlu, 0.2}, SlopeCase{"Slu", kSlu, 0.6},
                      SlopeCase{"Slu", kSlu, 0.97}, SlopeCase{"Ls2", kLs2, 0.35},
                      SlopeCase{"Ls2", kLs2, 0.9}, SlopeCase{"Uu", kUu, 0.5},
                      SlopeCase{"fS", kFs, 0.1}, SlopeCase{"fS", kFs, 0.995}));

TEST(Zero2, ClampsSaturationIntoUnitRange) {
  struct Case {
    double in;
    double out;
  };
  const Case cases[] = {{1.5, 1.0},
                        {std::numeric_limits<double>::quiet_NaN(), 1.0},
                        {-0.2, 0.0},
                        {0.0, 0.0},
                        {0.4, 0.4}};
  for (const Case& c : cases) {
    SoilSession t(kSlu);
    double target = 0;
    double se = c.in;
    double residual = 0;
    zero2(t.s, target, se, residual);
    EXPECT_EQ(se, c.out) << "input " << c.in;
    // The evaluation happened at the clamped value.
    EXPECT_DOUBLE_EQ(t.s.global.theta, kSlu.thr + c.out * (t.s.par.ths - t.s.par.thr));
  }
}

// With the near-saturation modification in force the slope comes from a
// backward difference where the suction is below 40 cm, and is Mualem's
// closed form elsewhere.
TEST(Zero2, NearSaturationModificationSlope) {
  struct Case {
    double se;
    bool blended;  // suction below 40 cm at se
  };
  const Case cases[] = {{0.999, true}, {0.98, true}, {0.6, false}, {0.3, false}};
  for (const Case& c : cases) {
    SoilSession modified(kSlu);
    modified.s.global.schaap = 2;
    double target = 0;
    double se = c.se;
    double residual = 0;
    zero2(modified.s, target, se, residual);
    const double slope = modified.s.global.dk_dse;
    ASSERT_EQ(modified.s.global.h < 40, c.blended) << "se " << c.se << " h " << modified.s.global.h;

    SoilSession plain(kSlu);
    zero2(plain.s, target, se, residual);
    if (c.blended) {
      // The backward quotient over half a percent of Se of the blended curve.
      const double k_hi = conductivity_at(modified.s, c.se);
      const double k_lo = conductivity_at(modified.s, 0.995 * c.se);
      const double quotient = (k_hi - k_lo) / (0.005 * c.se);
      EXPECT_NEAR(slope, quotient, 1e-5 * std::fabs(quotient)) << "se " << c.se;
      EXPECT_NE(slope, plain.s.global.dk_dse);
    } else {
      EXPECT_EQ(slope, plain.s.global.dk_dse) << "se " << c.se;
    }
  }
}

// Effective saturation with dK/dtheta = target, by bisection (dK/dtheta
// rises with Se on these soils).
double bisect_root(const TextureRow& row, double target) {
  SoilSession t(row);
  double lo = 1e-6;
  double hi = 0.999999;
  for (int i = 0; i < 200; ++i) {
    double mid = 0.5 * (lo + hi);
    double residual = 0;
    zero2(t.s, target, mid, residual);
    (residual < 0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

struct RootCase {
  const char* soil;
  TextureRow row;
  double depth;  // cm
  double day;
  double start;  // se_root on entry
};

class NewtonRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P(NewtonRoot, FindsSaturationOfTheFrontSpeed) {
  const RootCase& c = GetParam();
  SoilSession t(c.row);
  Session& s = t.s;
  s.global.x = c.depth;
  s.global.time = c.day;
  s.global.se_root = c.start;
  newton(s);
  const double expected = bisect_root(c.row, c.depth / c.day);
  EXPECT_NEAR(s.global.se_root, expected, 2e-4) << c.soil;
  EXPECT_DOUBLE_EQ(s.global.fx, s.par.thr + (s.par.ths - s.par.thr) * s.global.se_root);
  EXPECT_EQ(s.global.x, c.depth);  // the integrand protocol: x untouched
  EXPECT_EQ(t.console.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    TextureClasses, NewtonRoot,
    ::testing::Values(RootCase{"Slu", kSlu, 50, 1, 0.95}, RootCase{"Slu", kSlu, 0.1, 100, 0.95},
                      RootCase{"Slu", kSlu, 100, 10, 0.5}, RootCase{"Ls2", kLs2, 30, 5, 0.95},
                      RootCase{"Uu", kUu, 100, 100, 0.95}, RootCase{"fS", kFs, 10, 2, 0.98},
                      RootCase{"fS", kFs, 100, 1000, 0.3}));

// A search that starts above 1/1.01 has its perturbed point clamped to
// saturation, where the slope of K is infinite: the first step is zero and
// the search stays at its start.
TEST(Newton, StartAbovePerturbationLimitStaysPut) {
  SoilSession t(kFs);
  t.s.global.x = 10;
  t.s.global.time = 2;
  t.s.global.se_root = 0.995;
  newton(t.s);
  EXPECT_EQ(t.s.global.se_root, 0.995);
  EXPECT_EQ(t.console.str(), "");
}

// A soil with a strongly negative tortuosity exponent has a slope curve that
// the damped secant leaves through zero: the failure line, and the last
// estimate (outside 0..1) is still handed on.
TEST(Newton, ReportsFailureAndKeepsLastEstimate) {
  const TextureRow odd{0.05f, 0.4f, 0.05f, 1.5f, -5.0f, 100.0f};
  SoilSession t(odd);
  Session& s = t.s;
  s.global.time = 1;
  s.global.se_root = 0.95;
  bool failed = false;
  for (double z = 0.1; z < 10.2 && !failed; z += 0.1) {
    s.global.x = z;
    t.console.str("");
    newton(s);
    failed = t.console.str() == "  NEWTON failed \n";
  }
  ASSERT_TRUE(failed);
  EXPECT_TRUE(s.global.se_root < 0 || s.global.se_root > 1) << s.global.se_root;
  EXPECT_DOUBLE_EQ(s.global.fx, s.par.thr + (s.par.ths - s.par.thr) * s.global.se_root);
}

}  // namespace
}  // namespace quillo::testing
