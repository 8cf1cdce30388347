// Cumulative infiltration of the Haverkamp and Philip formulas at small and
// large times, against the limiting forms of the solution.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/unsaturated/unit_gradient_soil.hpp"
#include "unsaturated/infiltration.hpp"

namespace quillo::testing {
namespace {

struct Flow {
  double sorptivity;  // S, cm/d^0.5
  double ponding_term;  // 2 Ks H dtheta, cm2/d
  double k_surface;
  double k_initial;
  double gamma;
};

struct Result {
  double haverkamp;
  double philip;
};

Result infiltrate(SoilSession& t, const Flow& f, double day) {
  t.s.global.gma = f.gamma;
  t.s.global.k_i = f.k_initial;
  double sh2 = f.sorptivity * f.sorptivity + f.ponding_term;
  double dk2 = (f.k_surface - f.k_initial) * (f.k_surface - f.k_initial);
  double ks = f.k_surface;
  double s = f.sorptivity;
  double i_h = 0;
  double i_p = 0;
  randel(t.s, sh2, dk2, ks, day, s, i_h, i_p);
  return {i_h, i_p};
}

const Flow kFlows[] = {
    {20, 0, 50, 0.5, 0.6},
    {4.5, 0, 109.5, 1e-3, 0.2},
    {12, 30, 30, 2, 0.9},
    {7, 2, 8.5, 0.01, 0.5},
};

double tau_of(const Flow& f, double day) {
  const double dk = f.k_surface - f.k_initial;
  return 2 * dk * dk * day / (f.sorptivity * f.sorptivity + f.ponding_term);
}

// Early on: Ki t + S_H sqrt(t) + (1 + gamma) dK t / 3, error of order tau.
// Philip: S sqrt(t) + 0.6 Ks t.
TEST(Randel, SmallTimesFollowSorptivityTerm) {
  for (const Flow& f : kFlows) {
    for (double tau : {1e-9, 1e-7, 1e-5}) {
      const double dk = f.k_surface - f.k_initial;
      const double sh2 = f.sorptivity * f.sorptivity + f.ponding_term;
      const double day = tau * sh2 / (2 * dk * dk);
      SoilSession t(kSlu);
      const Result r = infiltrate(t, f, day);
      const double series =
          f.k_initial * day + std::sqrt(sh2 * day) + (1 + f.gamma) * dk * day / 3;
      EXPECT_NEAR(r.haverkamp, series, tau * series) << "gamma " << f.gamma << " tau " << tau;
      const double philip = f.sorptivity * std::sqrt(day) + 0.6 * f.k_surface * day;
      EXPECT_NEAR(r.philip, philip, 1e-7 * philip);
      EXPECT_EQ(t.console.str(), "");
    }
  }
}

// Late: Ki t + S_H^2 / (2 dK) (tau + 1 - gamma + gamma ln(1 + tau/gamma)),
// the steady rate Ks plus the logarithmic term of the front.
TEST(Randel, LargeTimesApproachSteadyInfiltration) {
  for (const Flow& f : kFlows) {
    for (double tau : {100.0, 1e3, 1e4}) {
      const double dk = f.k_surface - f.k_initial;
      const double sh2 = f.sorptivity * f.sorptivity + f.ponding_term;
      const double day = tau * sh2 / (2 * dk * dk);
      ASSERT_NEAR(tau_of(f, day), tau, 1e-9 * tau);
      SoilSession t(kSlu);
      const Result r = infiltrate(t, f, day);
      const double limit = f.k_initial * day +
                           sh2 / (2 * dk) * (tau + 1 - f.gamma + f.gamma * std::log(1 + tau / f.gamma));
      const double tolerance = 10 * std::log(tau) / (tau * tau);
      EXPECT_NEAR(r.haverkamp, limit, tolerance * limit) << "gamma " << f.gamma << " tau " << tau;
    }
  }
}

TEST(Randel, StartsFromZero) {
  for (const Flow& f : kFlows) {
    SoilSession t(kSlu);
    const Result r = infiltrate(t, f, 0.0);
    EXPECT_NEAR(r.haverkamp, 0.0, 1e-12);
    EXPECT_EQ(r.philip, 0.0);
  }
}

// When 1 + tau/gamma is not positive the two error lines are written and the
// results are left alone.
TEST(Randel, RefusesWithoutTouchingResults) {
  struct Case {
    const char* what;
    double sh2;
    double gamma;
  };
  const Case cases[] = {{"negative S_H^2", -50.0, 0.5},
                        {"gamma not a number", 400.0, std::numeric_limits<double>::quiet_NaN()}};
  for (const Case& c : cases) {
    SoilSession t(kSlu);
    t.s.global.gma = c.gamma;
    t.s.global.k_i = 0.1;
    double sh2 = c.sh2;
    double dk2 = 100;
    double ks = 10.1;
    double day = 1;
    double s = 3;
    double i_h = -7;
    double i_p = -8;
    randel(t.s, sh2, dk2, ks, day, s, i_h, i_p);
    EXPECT_EQ(t.console.str(), "  Error:1+dlt/gma < 0\n  Restart infiltration!\n") << c.what;
    EXPECT_EQ(i_h, -7) << c.what;
    EXPECT_EQ(i_p, -8) << c.what;
  }
}

}  // namespace
}  // namespace quillo::testing
