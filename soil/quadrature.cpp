#include "soil/quadrature.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/session.hpp"
#include "soil/vangen.hpp"

namespace quillo {

void simpson(Session& s, double a, double b, std::int32_t n, double& result, Integrand f) {
  Global& g = s.global;
  const double step = (b - a) / n;
  g.x = a;
  f(s);
  result = g.fx;
  // Abscissae advance by repeated addition, so the last inner point only
  // approximates b; evaluating b once more and subtracting it restores the
  // end weight of one.
  for (std::int32_t i = 0; i < n / 2; ++i) {
    g.x = g.x + step;
    f(s);
    result = result + 4 * g.fx;
    g.x = g.x + step;
    f(s);
    result = result + g.fx + g.fx;
  }
  g.x = b;
  f(s);
  result = step * double(0.33333334f) * (result - g.fx);
}

void mfp(Session& s, double h1, double h2, double& result) {
  Global& g = s.global;
  const double conds = s.par.conds;
  double lo = h1;
  double hi = h2;
  if (lo > hi) std::swap(lo, hi);
  double sum = 0;
  g.h = lo;
  g.given = 2;
  // Under a positive pressure head the soil is saturated (K = Ks) and the grid
  // takes ten intervals per centimetre. Beyond ten kilometres of water that
  // stretch is taken in one piece, so that any typed head ends in time.
  constexpr double far_pressure = 1e6;  // cm
  if (lo < -far_pressure) {
    const double end = std::min(-far_pressure, hi);
    sum = conds * (end - lo);
    g.h = end;
  }
  double half = 0;
  do {
    // Intervals of 0.1 cm up to 30 cm suction, growing with suction beyond.
    double step = g.h / 300;
    if (step < 0.1 || std::isnan(step)) step = 0.1;
    half = step / 2;
    g.h = g.h + half;
    vangen(s);
    // Exponential conductivity through Ks at h = 0 and through K at the midpoint.
    const double a = std::log(1 / g.kr) / g.h;
    g.h = g.h - half;
    if (a < 1e-8) {
      sum = sum + conds * step;
    } else if (a >= 1e-8) {
      sum = sum + (conds / a) * (std::exp(-a * g.h) - std::exp(-a * (g.h + step)));
    }
    const double start = g.h;
    g.h = g.h + step;
    // Far out on the negative side (or at an infinite head) the step no
    // longer moves the head; every further pass would repeat this one.
    if (g.h == start) break;
  } while (g.h + half < hi);
  result = sum;
}

}  // namespace quillo
