// Simpson's rule and the matrix flux potential against closed forms and
// against integrals evaluated another way.
#include "soil/quadrature.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/session.hpp"
#include "soil/parameter_dialogue.hpp"
#include "soil/vangen.hpp"
#include "tests/soil/scripted_session.hpp"

namespace quillo {
namespace {

using testing::ScriptedSession;

// One third as the single-precision constant of the rule: 0.3333333432674408,
// so every Simpson result carries the factor 1.00000003.
constexpr double third_factor = 3 * 0.3333333432674408;

// Test integrands record their abscissae so that the number and the place of
// the evaluations can be checked.
std::vector<double> abscissae;

void one(Session& s) {
  abscissae.push_back(s.global.x);
  s.global.fx = 1;
}
void square(Session& s) {
  abscissae.push_back(s.global.x);
  s.global.fx = s.global.x * s.global.x;
}
void cube(Session& s) {
  abscissae.push_back(s.global.x);
  s.global.fx = s.global.x * s.global.x * s.global.x;
}
void exponential(Session& s) {
  abscissae.push_back(s.global.x);
  s.global.fx = std::exp(-s.global.x);
}

TEST(Simpson, IntegratesPolynomialsUpToCubicsExactly) {
  struct Case {
    Integrand f;
    double a, b;
    std::int32_t n;
    double exact;  // the integral itself
    const char* what;
  };
  const std::vector<Case> cases = {
      {square, 0, 1, 2, 1.0 / 3, "x^2 on [0,1], n = 2"},
      {one, 0, 1, 2, 1, "1 on [0,1], n = 2"},
      {one, -3, 7, 10, 10, "1 on [-3,7], n = 10"},
      {one, 0, 1, 400, 1, "1 on [0,1], n = 400"},
      {one, 2, 2.5, 500, 0.5, "1 on [2,2.5], n = 500"},
      {cube, 1, 3, 4, 20, "x^3 on [1,3], n = 4"},
      {cube, 0, 1, 100, 0.25, "x^3 on [0,1], n = 100"},
      {square, 1, 0, 2, -1.0 / 3, "x^2 from 1 back to 0"},
      {cube, 3, 1, 4, -20, "x^3 from 3 back to 1"},
  };
  for (const Case& c : cases) {
    ScriptedSession run;
    double result = 0;
    simpson(run.s(), c.a, c.b, c.n, result, c.f);
    EXPECT_NEAR(result, c.exact * third_factor, 1e-14 * std::fabs(c.exact) + 1e-15) << c.what;
  }
}

TEST(Simpson, ConvergesForSmoothIntegrands) {
  ScriptedSession run;
  double result = 0;
  simpson(run.s(), 0, 5, 100, result, exponential);
  // Error bound of the rule: (b - a) step^4 max|f^(4)| / 180 = 1.7e-7.
  EXPECT_NEAR(result, (1 - std::exp(-5.0)) * third_factor, 1.8e-7);
}

TEST(Simpson, EvaluatesAtAccumulatedAbscissaeAndTwiceNearTheEnd) {
  ScriptedSession run;
  abscissae.clear();
  double result = 0;
  simpson(run.s(), 0, 1, 10, result, one);
  ASSERT_EQ(abscissae.size(), 12u);  // n + 2 evaluations
  EXPECT_EQ(abscissae.front(), 0.0);
  // Ten additions of 0.1 fall short of 1 by one unit in the last place.
  EXPECT_EQ(abscissae[10], 0.9999999999999999);
  EXPECT_EQ(abscissae[11], 1.0);
  EXPECT_EQ(run.s().global.x, 1.0);

  for (const std::int32_t n : {2, 4, 100, 400}) {
    abscissae.clear();
    simpson(run.s(), 0, 1, n, result, square);
    EXPECT_EQ(abscissae.size(), static_cast<std::size_t>(n) + 2) << n;
  }
}

TEST(Simpson, OddAndDegenerateCountsStayDefined) {
  ScriptedSession run;
  double result = 0;
  // n = 1: f at a and at b only, the end value subtracted.
  abscissae.clear();
  simpson(run.s(), 1, 2, 1, result, square);
  EXPECT_EQ(abscissae, (std::vector<double>{1, 2}));
  EXPECT_NEAR(result, -3 * third_factor / 3, 1e-15);
  // n = 3: one inner pair, then b.
  abscissae.clear();
  simpson(run.s(), 0, 3, 3, result, one);
  EXPECT_EQ(abscissae.size(), 4u);
  // No subintervals: the step is infinite, the result not finite, and the
  // rule still ends after the two end evaluations.
  abscissae.clear();
  simpson(run.s(), 0, 1, 0, result, square);
  EXPECT_EQ(abscissae.size(), 2u);
  EXPECT_FALSE(std::isfinite(result));
  abscissae.clear();
  simpson(run.s(), 0, 1, -4, result, square);
  EXPECT_EQ(abscissae.size(), 2u);
}

TEST(Simpson, EvaluatorServesAsIntegrandUnderCodeZero) {
  ScriptedSession run;
  Session& s = run.s();
  s.par.thr = 0.1;
  s.par.ths = 0.45;
  s.par.alpha = 0.02;
  s.par.n = 1.6;
  s.par.expo = 0.5;
  s.par.conds = 20;
  s.par.hcrit = double(0.01f);
  derive_van_genuchten(s.par);
  s.global.task = 0;
  double result = 0;
  simpson(s, 10, 500, 400, result, vangen);
  // Trapezoidal sum of the retention curve on a fine grid, independently.
  const double m = 1 - 1 / 1.6;
  auto theta = [m](double h) { return 0.1 + 0.35 * std::pow(1 + std::pow(0.02 * h, 1.6), -m); };
  const int steps = 200000;
  const double dh = 490.0 / steps;
  double sum = (theta(10) + theta(500)) / 2;
  for (int i = 1; i < steps; ++i) sum += theta(10 + i * dh);
  EXPECT_NEAR(result, sum * dh * third_factor, 1e-7);
}

// Van Genuchten/Mualem conductivity in closed form, for the flux potential.
struct Loam {
  double ks = 20, alpha = 0.02, n = 1.6, tau = 0.5;
  double k(double h) const {
    if (h < double(0.01f)) return ks;
    const double m = 1 - 1 / n;
    const double se = std::pow(1 + std::pow(alpha * h, n), -m);
    const double t = 1 - std::pow(1 - std::pow(se, 1 / m), m);
    return ks * std::pow(se, tau) * t * t;
  }
};

void set_loam(Session& s) {
  const Loam l;
  s.par.thr = 0.1;
  s.par.ths = 0.45;
  s.par.alpha = l.alpha;
  s.par.n = l.n;
  s.par.expo = l.tau;
  s.par.conds = l.ks;
  s.par.hcrit = double(0.01f);
  derive_van_genuchten(s.par);
  s.global.task = 4;
}

// Integral of K over [lo, hi] by the trapezoidal rule on a logarithmic grid.
double reference_potential(double lo, double hi) {
  const Loam l;
  const int steps = 400000;
  const double r = std::log(hi / lo) / steps;
  double sum = 0;
  double h0 = lo;
  for (int i = 1; i <= steps; ++i) {
    const double h1 = lo * std::exp(i * r);
    sum += (l.k(h0) + l.k(h1)) / 2 * (h1 - h0);
    h0 = h1;
  }
  return sum;
}

TEST(MatrixFluxPotential, MatchesTheConductivityIntegral) {
  struct Case {
    double h1, h2;
    double tolerance;  // relative; the grid ends within half a step of the upper head
  };
  const std::vector<Case> cases = {{1, 100, 2e-3}, {100, 15000, 2e-3}, {30, 31, 5e-2}, {5, 5000, 2e-3}};
  for (const Case& c : cases) {
    ScriptedSession run;
    set_loam(run.s());
    double phi = 0;
    mfp(run.s(), c.h1, c.h2, phi);
    const double expected = reference_potential(c.h1, c.h2);
    EXPECT_NEAR(phi, expected, c.tolerance * expected) << c.h1 << " .. " << c.h2;
  }
}

TEST(MatrixFluxPotential, BoundsInEitherOrderGiveTheSameValue) {
  ScriptedSession run;
  set_loam(run.s());
  double up = 0;
  double down = 0;
  mfp(run.s(), 100, 15000, up);
  mfp(run.s(), 15000, 100, down);
  EXPECT_EQ(up, down);
  EXPECT_GT(up, 0);
}

TEST(MatrixFluxPotential, EqualBoundsStillIntegrateOneInterval) {
  const Loam l;
  struct Case {
    double h;
    double step;  // 0.1 cm up to 30 cm suction, h/300 beyond
  };
  for (const Case& c : {Case{50, 50.0 / 300}, Case{5, 0.1}, Case{3000, 10}}) {
    ScriptedSession run;
    Session& s = run.s();
    set_loam(s);
    double phi = 0;
    mfp(s, c.h, c.h, phi);
    // The exponential through Ks at h = 0 and through K at the midpoint,
    // integrated over the interval: K(mid) * 2 sinh(a step / 2) / a.
    const double mid = c.h + c.step / 2;
    const double k_mid = l.k(mid);
    const double a = std::log(l.ks / k_mid) / mid;
    EXPECT_NEAR(phi, k_mid * 2 * std::sinh(a * c.step / 2) / a, 1e-9 * phi) << c.h;
    EXPECT_NEAR(s.global.h, c.h + c.step, 1e-12) << c.h;  // the end of the one interval
    EXPECT_EQ(s.global.given, 2);
    EXPECT_NEAR(s.global.kr, k_mid / l.ks, 1e-9 * s.global.kr) << c.h;
  }
}

TEST(MatrixFluxPotential, SaturatedRangeAddsKsPerCentimetre) {
  for (const auto& [lo, hi] : {std::pair{-10.0, -5.0}, std::pair{-3.0, 0.0}, std::pair{-2.0, -1.0}}) {
    ScriptedSession run;
    set_loam(run.s());
    double phi = 0;
    mfp(run.s(), hi, lo, phi);
    EXPECT_NEAR(phi, 20 * (hi - lo), 1e-9) << lo << " .. " << hi;
  }
}

TEST(MatrixFluxPotential, EndsForAnyHeads) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double h1, h2;
    const char* what;
  };
  const std::vector<Case> cases = {
      {-inf, 10, "negative infinite head"},
      {-1e300, 10, "head where 0.1 cm is lost in rounding"},
      {1, inf, "infinite upper head"},
      {nan, 10, "NaN head"},
      {10, nan, "NaN upper head"},
      {inf, inf, "both infinite"},
  };
  for (const Case& c : cases) {
    ScriptedSession run;
    set_loam(run.s());
    double phi = -1;
    mfp(run.s(), c.h1, c.h2, phi);
    EXPECT_FALSE(phi < 0) << c.what;  // never negative (NaN allowed)
  }
}

TEST(MatrixFluxPotential, LongSaturatedStretchesAddKsPerCentimetre) {
  struct Case {
    double lo, hi;
    double expected;  // Ks times the length, give or take the last interval
  };
  const std::vector<Case> cases = {
      {-1e5, 0, 20 * 1e5},          // a million intervals, stepped through
      {-2e6, 0, 20 * 2e6},          // taken in one piece beyond ten kilometres
      {-1e12, -1e7, 20 * (1e12 - 1e7)},
      {-1e15, 5, 20 * 1e15},
  };
  for (const Case& c : cases) {
    ScriptedSession run;
    set_loam(run.s());
    double phi = 0;
    mfp(run.s(), c.lo, c.hi, phi);
    EXPECT_NEAR(phi, c.expected, 1e-8 * c.expected) << c.lo << " .. " << c.hi;
  }
}

TEST(MatrixFluxPotential, UndefinedConductivityAddsNothing) {
  ScriptedSession run;  // all-zero parameters: kr is not a number
  double phi = -1;
  run.s().global.task = 4;
  mfp(run.s(), 1, 10, phi);
  EXPECT_EQ(phi, 0.0);
}

}  // namespace
}  // namespace quillo
