// Cumulative infiltration of the Haverkamp and Philip formulas at small and
// large times, against the limiting forms of the solution.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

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

Result infiltrate(const Flow& f, double day) {
  InfiltrationFlow flow;
  flow.sorptivity = f.sorptivity;
  flow.sorptivity_h2 = f.sorptivity * f.sorptivity + f.ponding_term;
  flow.delta_k2 = (f.k_surface - f.k_initial) * (f.k_surface - f.k_initial);
  flow.k_surface = f.k_surface;
  flow.k_initial = f.k_initial;
  flow.gamma = f.gamma;
  const auto infiltrated = randel(flow, day);
  if (!infiltrated) {
    ADD_FAILURE() << "refused at day " << day;
    return {};
  }
  return {infiltrated->haverkamp, infiltrated->philip};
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
      const Result r = infiltrate(f, day);
      const double series =
          f.k_initial * day + std::sqrt(sh2 * day) + (1 + f.gamma) * dk * day / 3;
      EXPECT_NEAR(r.haverkamp, series, tau * series) << "gamma " << f.gamma << " tau " << tau;
      const double philip = f.sorptivity * std::sqrt(day) + 0.6 * f.k_surface * day;
      EXPECT_NEAR(r.philip, philip, 1e-7 * philip);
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
      const Result r = infiltrate(f, day);
      const double limit = f.k_initial * day +
                           sh2 / (2 * dk) * (tau + 1 - f.gamma + f.gamma * std::log(1 + tau / f.gamma));
      const double tolerance = 10 * std::log(tau) / (tau * tau);
      EXPECT_NEAR(r.haverkamp, limit, tolerance * limit) << "gamma " << f.gamma << " tau " << tau;
    }
  }
}

TEST(Randel, StartsFromZero) {
  for (const Flow& f : kFlows) {
    const Result r = infiltrate(f, 0.0);
    EXPECT_NEAR(r.haverkamp, 0.0, 1e-12);
    EXPECT_EQ(r.philip, 0.0);
  }
}

// When 1 + tau/gamma is not positive there is no result.
TEST(Randel, RefusesWhereOnePlusTauOverGammaIsNotPositive) {
  struct Case {
    const char* what;
    double sh2;
    double gamma;
  };
  const Case cases[] = {{"negative S_H^2", -50.0, 0.5},
                        {"gamma not a number", 400.0, std::numeric_limits<double>::quiet_NaN()}};
  for (const Case& c : cases) {
    InfiltrationFlow flow;
    flow.sorptivity = 3;
    flow.sorptivity_h2 = c.sh2;
    flow.delta_k2 = 100;
    flow.k_surface = 10.1;
    flow.k_initial = 0.1;
    flow.gamma = c.gamma;
    EXPECT_FALSE(randel(flow, 1).has_value()) << c.what;
  }
}

}  // namespace
}  // namespace quillo::testing
