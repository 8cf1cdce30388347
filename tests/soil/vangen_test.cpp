// The evaluator against the textbook forms of the van Genuchten/Mualem and
// Durner functions, written independently of the evaluator's own algebra.
#include "soil/vangen.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/session.hpp"
#include "soil/parameter_dialogue.hpp"
#include "tests/soil/scripted_session.hpp"

namespace quillo {
namespace {

using testing::ScriptedSession;

// Van Genuchten retention, Mualem conductivity in its classical form
// kr = Se^tau (1 - (1 - Se^(1/m))^m)^2, capacity as the analytic derivative.
struct Unimodal {
  double thr, ths, alpha, n, tau, ks;
  double m() const { return 1 - 1 / n; }
  double se(double h) const { return std::pow(1 + std::pow(alpha * h, n), -m()); }
  double theta(double h) const { return thr + (ths - thr) * se(h); }
  double kr(double h) const {
    const double s = se(h);
    const double t = 1 - std::pow(1 - std::pow(s, 1 / m()), m());
    return std::pow(s, tau) * t * t;
  }
  double cap(double h) const {
    return alpha * m() * n * (ths - thr) * std::pow(alpha * h, n - 1) *
           std::pow(1 + std::pow(alpha * h, n), -(m() + 1));
  }
  double h_of_se(double s) const { return std::pow(std::pow(s, -1 / m()) - 1, 1 / n) / alpha; }
};

const Unimodal loam{0.1, 0.45, 0.02, 1.6, 0.5, 20.0};
const Unimodal clay{0.05, 0.5, 0.07, 1.15, -2.0, 150.0};

void set_soil(Session& s, const Unimodal& u) {
  s.par.thr = u.thr;
  s.par.ths = u.ths;
  s.par.alpha = u.alpha;
  s.par.n = u.n;
  s.par.expo = u.tau;
  s.par.conds = u.ks;
  s.par.hcrit = double(0.01f);
  derive_van_genuchten(s.par);
  s.global.task = 2;  // a calculator code that leaves the input where the caller put it
}

void evaluate_head(Session& s, double h) {
  s.global.h = h;
  s.global.given = 2;
  vangen(s);
}

void expect_near_rel(double actual, double expected, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::fabs(expected)) << what;
}

// 1e30 as the single-precision constant it is stored as.
constexpr double saturated_diffusivity = 1.0000000150474662e30;

TEST(Vangen, UnimodalMatchesClassicalForms) {
  struct Case {
    const Unimodal* soil;
    double h;
  };
  const std::vector<Case> cases = {
      {&loam, 0.02}, {&loam, 1.0}, {&loam, 10.0}, {&loam, 100.0}, {&loam, 1000.0}, {&loam, 15000.0},
      {&clay, 0.5},  {&clay, 50.0}, {&clay, 3000.0},
  };
  for (const Case& c : cases) {
    ScriptedSession run;
    Session& s = run.s();
    set_soil(s, *c.soil);
    s.global.task = 2;
    evaluate_head(s, c.h);
    const std::string at = "h = " + std::to_string(c.h) + " n = " + std::to_string(c.soil->n);
    const double kr = c.soil->kr(c.h);
    const double cap = c.soil->cap(c.h);
    expect_near_rel(s.global.se, c.soil->se(c.h), 1e-13, "se " + at);
    expect_near_rel(s.global.theta, c.soil->theta(c.h), 1e-13, "theta " + at);
    expect_near_rel(s.global.cap, cap, 1e-11, "cap " + at);
    expect_near_rel(s.global.kr, kr, 1e-9, "kr " + at);
    expect_near_rel(s.global.k, c.soil->ks * kr, 1e-9, "k " + at);
    expect_near_rel(s.global.diff, c.soil->ks * kr / cap, 1e-9, "diff " + at);
    EXPECT_EQ(s.global.h, c.h) << at;
  }
}

TEST(Vangen, SuctionsBelowOneHundredthOfACentimetreCountAsSaturated) {
  for (const double h : {0.0, 0.005, -5.0, -1e300, double(0.01f) * 0.999}) {
    ScriptedSession run;
    Session& s = run.s();
    set_soil(s, loam);
    evaluate_head(s, h);
    EXPECT_EQ(s.global.theta, loam.ths) << h;
    EXPECT_EQ(s.global.se, 1.0) << h;
    EXPECT_EQ(s.global.cap, 0.0) << h;
    EXPECT_EQ(s.global.kr, 1.0) << h;
    EXPECT_EQ(s.global.k, loam.ks) << h;
    EXPECT_EQ(s.global.diff, saturated_diffusivity) << h;
  }
  // At the critical suction itself the soil is no longer saturated.
  ScriptedSession run;
  set_soil(run.s(), loam);
  evaluate_head(run.s(), double(0.01f));
  EXPECT_LT(run.s().global.se, 1.0);
  EXPECT_LT(run.s().global.kr, 1.0);
}

TEST(Vangen, WaterContentGivenInvertsTheRetentionCurve) {
  ScriptedSession run;
  Session& s = run.s();
  set_soil(s, loam);
  const double middle = (loam.thr + loam.ths) / 2;
  s.global.theta = middle;
  s.global.given = 3;
  vangen(s);
  expect_near_rel(s.global.h, loam.h_of_se(0.5), 1e-13, "h");
  expect_near_rel(s.global.theta, middle, 1e-13, "theta back");
  const double h = s.global.h;
  evaluate_head(s, h);
  expect_near_rel(s.global.theta, middle, 1e-13, "forward evaluation");
}

TEST(Vangen, WaterContentOutsideTheCurveIsClamped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // At or above saturation (and a NaN content): h = 0 and the saturated values.
  for (const double theta : {loam.ths, loam.ths + 0.1, 1e300, nan}) {
    ScriptedSession run;
    Session& s = run.s();
    set_soil(s, loam);
    s.global.theta = theta;
    s.global.given = 3;
    vangen(s);
    EXPECT_EQ(s.global.h, 0.0) << theta;
    EXPECT_EQ(s.global.theta, loam.ths) << theta;
    EXPECT_EQ(s.global.kr, 1.0) << theta;
    EXPECT_EQ(s.global.diff, saturated_diffusivity) << theta;
  }
  // At or below the residual content: infinite suction, the rest undefined.
  for (const double theta : {loam.thr, 0.0, -3.0}) {
    ScriptedSession run;
    Session& s = run.s();
    set_soil(s, loam);
    s.global.theta = theta;
    s.global.given = 3;
    vangen(s);
    EXPECT_EQ(s.global.h, std::numeric_limits<double>::infinity()) << theta;
    EXPECT_EQ(s.global.se, 0.0) << theta;
    EXPECT_EQ(s.global.theta, loam.thr) << theta;
    EXPECT_TRUE(std::isnan(s.global.cap)) << theta;
    EXPECT_TRUE(std::isnan(s.global.kr)) << theta;
    EXPECT_TRUE(std::isnan(s.global.k)) << theta;
    EXPECT_TRUE(std::isnan(s.global.diff)) << theta;
  }
}

// The modification raises K towards Ks as k = Ks^b * K_mualem^(1-b); the
// exponent b is read back from the result. Its constants are single-precision
// values: 0.2778 -> 0.2777999937534332, 0.00694 -> 0.006940000224858522,
// 0.18008 -> 0.18007999658584595.
TEST(Vangen, NearSaturationModificationBlendsTowardsKs) {
  struct Case {
    std::int32_t schaap;
    double h;
    double b;  // 0 where the Mualem conductivity stays as it is
  };
  const double below_four = std::nextafter(4.0, 0.0);
  const std::vector<Case> cases = {
      {2, 10.0, 0.2777999937534332 - 10 * 0.006940000224858522},
      {2, 39.5, 0.2777999937534332 - 39.5 * 0.006940000224858522},
      {2, 4.0, 0.2777999937534332 - 4 * 0.006940000224858522},  // 0.25004
      {2, below_four, 1 - below_four * 0.18007999658584595},        // 0.27968
      {2, 1.0, 1 - 0.18007999658584595},
      {2, 40.0, 0.0},
      {2, 100.0, 0.0},
      {1, 10.0, 0.0},
      {0, 10.0, 0.0},
  };
  for (const Case& c : cases) {
    ScriptedSession run;
    Session& s = run.s();
    set_soil(s, clay);
    s.global.schaap = c.schaap;
    evaluate_head(s, c.h);
    const double mualem = clay.ks * clay.kr(c.h);
    const std::string at = "schaap " + std::to_string(c.schaap) + " h " + std::to_string(c.h);
    const double b = std::log(s.global.k / mualem) / std::log(clay.ks / mualem);
    EXPECT_NEAR(b, c.b, 1e-11) << at;
    EXPECT_NEAR(s.global.kr, s.global.k / clay.ks, 1e-15 * s.global.kr) << at;
  }
  // The exponent jumps at 4 cm.
  EXPECT_NEAR(1 - below_four * 0.18007999658584595, 0.27968, 1e-7);
  EXPECT_NEAR(0.2777999937534332 - 4 * 0.006940000224858522, 0.25004, 1e-7);
}

// Durner's retention curve; the Mualem integral per pore system in its
// classical form alpha_i (1 - (1 - s_i^(1/m_i))^m_i).
struct Durner {
  double thr, ths, w1, alpha1, n1, w2, alpha2, n2, tau, ks, film, pfilm;
  static double s(double a, double n, double h) { return std::pow(1 + std::pow(a * h, n), -(1 - 1 / n)); }
  double se(double h) const { return w1 * s(alpha1, n1, h) + w2 * s(alpha2, n2, h); }
  static double integral(double a, double n, double si) {
    const double m = 1 - 1 / n;
    return a * (1 - std::pow(1 - std::pow(si, 1 / m), m));
  }
  double kr(double h) const {
    const double s1 = s(alpha1, n1, h);
    const double s2 = s(alpha2, n2, h);
    const double ratio = (w1 * integral(alpha1, n1, s1) + w2 * integral(alpha2, n2, s2)) /
                         (w1 * alpha1 + w2 * alpha2);
    return (1 - film) * std::pow(se(h), tau) * ratio * ratio +
           film * (w1 * std::pow(s1, pfilm) + w2 * std::pow(s2, pfilm));
  }
  static double slope(double a, double n, double h) {
    const double m = 1 - 1 / n;
    return a * m * n * std::pow(a * h, n - 1) * std::pow(1 + std::pow(a * h, n), -(m + 1));
  }
  double cap(double h) const { return (ths - thr) * (w1 * slope(alpha1, n1, h) + w2 * slope(alpha2, n2, h)); }
};

void set_soil(Session& s, const Durner& d) {
  Par& p = s.par;
  p.thr = d.thr;
  p.ths = d.ths;
  p.w1 = d.w1;
  p.alpha1 = d.alpha1;
  p.gn1 = d.n1;
  p.w2 = d.w2;
  p.alpha2 = d.alpha2;
  p.gn2 = d.n2;
  p.m1 = 1 - 1 / d.n1;
  p.m2 = 1 - 1 / d.n2;
  p.expo = d.tau;
  p.conds = d.ks;
  p.film = d.film;
  p.pfilm = d.pfilm;
  p.hcrit = double(0.01f);
  s.global.bimodal = 1;
  s.global.task = 2;
}

TEST(Vangen, BimodalMatchesDurnerForms) {
  const std::vector<Durner> soils = {
      {0.05, 0.45, 0.7, 0.01, 1.8, 0.3, 0.5, 2.5, 0.5, 40.0, 0.0, 1.0},   // no film flow
      {0.05, 0.45, 0.7, 0.01, 1.8, 0.3, 0.5, 2.5, 0.5, 40.0, 1.0, 1.5},   // film flow only
      {0.05, 0.45, 0.7, 0.01, 1.8, 0.3, 0.5, 2.5, -1.0, 40.0, 0.3, 2.0},  // blend
  };
  for (const Durner& d : soils) {
    for (const double h : {0.5, 20.0, 300.0, 10000.0}) {
      ScriptedSession run;
      Session& s = run.s();
      set_soil(s, d);
      s.global.schaap = 2;  // has no effect on the bimodal functions
      s.global.task = 2;
      evaluate_head(s, h);
      const std::string at = "film " + std::to_string(d.film) + " h " + std::to_string(h);
      expect_near_rel(s.global.se, d.se(h), 1e-13, "se " + at);
      expect_near_rel(s.global.theta, d.thr + (d.ths - d.thr) * d.se(h), 1e-13, "theta " + at);
      expect_near_rel(s.global.cap, d.cap(h), 1e-11, "cap " + at);
      expect_near_rel(s.global.kr, d.kr(h), 1e-9, "kr " + at);
      expect_near_rel(s.global.k, d.ks * d.kr(h), 1e-9, "k " + at);
      expect_near_rel(s.global.diff, d.ks * d.kr(h) / d.cap(h), 1e-9, "diff " + at);
    }
  }
}

TEST(Vangen, OnePoreSystemReducesToVanGenuchten) {
  const Durner single{loam.thr, loam.ths, 1.0, loam.alpha, loam.n, 0.0, 0.3, 3.0,
                      loam.tau, loam.ks, 0.0, 1.0};
  for (const double h : {1.0, 100.0, 5000.0}) {
    ScriptedSession run;
    set_soil(run.s(), single);
    evaluate_head(run.s(), h);
    expect_near_rel(run.s().global.theta, loam.theta(h), 1e-13, "theta");
    expect_near_rel(run.s().global.kr, loam.kr(h), 1e-9, "kr");
    expect_near_rel(run.s().global.cap, loam.cap(h), 1e-11, "cap");
  }
}

TEST(Vangen, BimodalCurveHasNoInverse) {
  struct Case {
    std::int32_t bimodal, given, task;
    bool refused;
  };
  const std::vector<Case> cases = {
      {1, 3, 2, true}, {1, 2, 6, true}, {1, 3, 7, true},
      {1, 2, 7, false}, {1, 2, 2, false}, {0, 3, 6, false}, {2, 3, 2, false},
  };
  const Durner d{0.05, 0.45, 0.7, 0.01, 1.8, 0.3, 0.5, 2.5, 0.5, 40.0, 0.0, 1.0};
  for (const Case& c : cases) {
    ScriptedSession run;
    Session& s = run.s();
    set_soil(s, d);
    s.par.alpha = 0.02;  // the unimodal inverse for bimodal codes other than 1
    s.par.n = 1.6;
    derive_van_genuchten(s.par);
    s.global.bimodal = c.bimodal;
    s.global.given = c.given;
    s.global.task = c.task;
    s.global.h = 50;
    s.global.theta = 0.3;
    s.global.x = 0.3;
    int status = -1;
    try {
      vangen(s);
    } catch (const RunEnd& end) {
      status = end.status;
    }
    const std::string at = "bimodal " + std::to_string(c.bimodal) + " given " + std::to_string(c.given) +
                           " task " + std::to_string(c.task);
    const bool said = run.console().find(" No inverted bimodal function implemented ") != std::string::npos;
    EXPECT_EQ(status, c.refused ? 0 : -1) << at;
    EXPECT_EQ(said, c.refused) << at;
  }
}

TEST(Vangen, TaskCodesTakeTheInputFromTheAbscissa) {
  struct Case {
    std::int32_t task, given;
    double x;
    double h;      // expected suction after the call
    double theta;  // expected water content after the call
    bool fx_set;
  };
  const double middle = (loam.thr + loam.ths) / 2;
  const double h_middle = loam.h_of_se(0.5);
  const std::vector<Case> cases = {
      {0, 2, 100.0, 100.0, loam.theta(100.0), true},
      {6, 3, middle, h_middle, middle, false},
      {7, 3, middle, h_middle, middle, false},
      {2, 3, middle, loam.h_of_se((0.2 - loam.thr) / (loam.ths - loam.thr)), 0.2, false},  // x not read
      {2, 2, 100.0, 30.0, loam.theta(30.0), false},
  };
  for (const Case& c : cases) {
    ScriptedSession run;
    Session& s = run.s();
    set_soil(s, loam);
    Global& g = s.global;
    g.task = c.task;
    g.given = c.given;
    g.x = c.x;
    g.h = 30.0;
    g.theta = 0.2;
    g.fx = -7.0;
    g.se_root = g.dk_dse = g.dk_dtheta = g.theta_i = g.k_i = g.gma = g.hstr = g.time = -9.0;
    const Par before = s.par;
    vangen(s);
    const std::string at = "task " + std::to_string(c.task) + " given " + std::to_string(c.given);
    expect_near_rel(g.h, c.h, 1e-13, "h " + at);
    expect_near_rel(g.theta, c.theta, 1e-13, "theta " + at);
    EXPECT_EQ(g.fx, c.fx_set ? g.theta : -7.0) << at;
    EXPECT_EQ(g.x, c.x) << at;
    // Nothing outside its outputs changes.
    for (const double field : {g.se_root, g.dk_dse, g.dk_dtheta, g.theta_i, g.k_i, g.gma, g.hstr, g.time}) {
      EXPECT_EQ(field, -9.0) << at;
    }
    EXPECT_EQ(g.task, c.task) << at;
    EXPECT_EQ(g.given, c.given) << at;
    EXPECT_EQ(std::memcmp(&before, &s.par, sizeof(Par)), 0) << at;
  }
}

TEST(Vangen, AllZeroParametersGiveNonFiniteValuesWithoutStopping) {
  ScriptedSession run;
  Session& s = run.s();
  evaluate_head(s, 100.0);  // par as at the start of a run
  EXPECT_TRUE(std::isnan(s.global.kr));
  EXPECT_FALSE(std::isfinite(s.global.diff));
}

}  // namespace
}  // namespace quillo
