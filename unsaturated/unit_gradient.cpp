#include "unsaturated/unit_gradient.hpp"

#include <cmath>
#include <cstdint>

#include "console/calculators.hpp"
#include "console/session.hpp"
#include "soil/quadrature.hpp"
#include "soil/vangen.hpp"
#include "console/report_rules.hpp"

namespace quillo {
namespace {

constexpr std::int32_t kUnitGradientTask = 8;

void evaluate_at_saturation(Session& s, double se) {
  const Par& p = s.par;
  s.global.given = 3;
  s.global.theta = p.thr + (p.ths - p.thr) * se;
  vangen(s);
}

// dK/dSe of Mualem's K = Ks Se^tau f^2 with f = 1 - (1 - Se^(1/m))^m.
double mualem_slope(const Par& p, double se) {
  const double se_inv_m = std::pow(se, p.inv_m);
  const double f = 1 - std::pow(1 - se_inv_m, p.m);
  return p.conds * ((p.expo * std::pow(se, p.expo - 1)) * (f * f) +
                    2 * f * std::pow(se, p.expo + p.inv_m - 1) * std::pow(1 - se_inv_m, p.m - 1));
}

}  // namespace

void zero2(Session& s, double& target, double& se, double& residual) {
  const Par& p = s.par;
  Global& g = s.global;
  if (!(se <= 1)) se = 1;  // NaN counts as saturated
  if (se <= 0) se = 0;
  g.given = 3;
  g.task = kUnitGradientTask;
  g.theta = p.thr + se * (p.ths - p.thr);
  vangen(s);
  double dk_dse = 0;
  if (g.schaap == 2 && g.h < double(40.0f)) {
    // The blended conductivity near saturation has no closed-form slope:
    // a backward difference over half a percent of Se.
    const double k_at_se = g.k;
    evaluate_at_saturation(s, double(0.995f) * se);
    dk_dse = (k_at_se - g.k) / ((1 - double(0.995f)) * se);
  } else {
    dk_dse = mualem_slope(p, se);
  }
  g.dk_dse = dk_dse;
  g.dk_dtheta = dk_dse / (p.ths - p.thr);
  residual = g.dk_dtheta - target;
}

void newton(Session& s) {
  Global& g = s.global;
  double s0 = g.se_root;
  double target = g.x / g.time;
  double f0 = 0;
  zero2(s, target, s0, f0);
  double s1 = double(1.01f) * s0;
  double f1 = 0;
  zero2(s, target, s1, f1);
  // The first slope keeps the nominal step even when s1 was clamped to 1.
  double slope = (f1 - f0) / (double(0.01f) * s0);
  double s_new = s0;
  std::int32_t counter = 1;
  for (;;) {
    const double a = f0 / slope;
    s_new = s0 - a / 5;
    counter = counter + 1;
    if (counter > 500) {
      s.io.say({" subroutine NEWTON no convergence "});
      break;
    }
    // Smaller steps away from the middle of the curve.
    if (s_new > double(0.9f) || s_new < double(0.1f)) s_new = s0 - a / 20;
    if (s_new > 1 || s_new < 0) {
      s.io.say({" NEWTON failed "});
      break;
    }
    double f_new = 0;
    zero2(s, target, s_new, f_new);
    if (std::fabs(s_new - s0) < 1e-5 || std::fabs(a) < 2e-6) break;
    slope = (f_new - f0) / (s_new - s0);
    f0 = f_new;
    s0 = s_new;
  }
  const Par& p = s.par;
  g.fx = p.thr + (p.ths - p.thr) * s_new;
  g.se_root = s_new;
}

namespace {

// Rows for days first..last; stops at the first day the theory does not cover.
void storage_table(Session& s, double length, std::int32_t first, std::int32_t last) {
  static const Format kRow("(2X,F4.0,9X, E12.6)");
  Global& g = s.global;
  // A 64-bit day counter: the last day may be the largest 32-bit value.
  for (std::int64_t day = first; day <= last; ++day) {
    const double t = double(day);
    g.time = t;
    g.se_root = double(0.999f);
    double no_target = 0;
    double residual = 0;
    zero2(s, no_target, g.se_root, residual);
    // The fastest front (Se near 1) bounds the depth reached and the day needed.
    const double z_max = g.dk_dse * t;
    const double t_min = length / g.dk_dse;
    if (length > z_max || t < t_min) {
      s.io.say({" max. soil column length, min. t  ", z_max, t_min});
      return;
    }
    g.se_root = double(0.95f);
    double storage = 0;
    simpson(s, double(0.1f), length + double(0.05f), 100, storage, newton);
    s.io.show(kRow, {t, storage});
    s.io.report(kRow, {t, storage});
  }
}

}  // namespace

void unit_gradient_drainage(Session& s) {
  static const Format kTitle("(2X,//,2X,'Unit gradient drainage ')");
  static const Format kLength("(5X,/,2X,' Length of soil column: ',F6.1)");
  static const Format kHeading("(5X,/,2X,'Time (days)  W (cm) ')");
  s.global.task = kUnitGradientTask;
  if (s.global.bimodal == 1) {
    s.io.say({" Bimodal soil hydraulic function not implemented "});
    return;
  }
  s.io.report(separator_rule());
  s.io.report(kTitle);
  s.io.report(asterisk_rule());
  s.io.show(kTitle);
  for (;;) {
    double length = 0;
    s.io.say({" Length of soil column (cm), less than zero means exit"});
    s.io.read("length of soil column", length);
    if (length <= 0) return;
    s.io.report(kLength, {length});
    std::int32_t first = 0;
    std::int32_t last = 0;
    s.io.say({"  first and last day of drainage time (integer), "});
    s.io.read("first and last day", first, last);
    s.io.show(kHeading);
    s.io.report(kHeading);
    storage_table(s, length, first, last);
  }
}

}  // namespace quillo
