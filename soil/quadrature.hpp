// Composite Simpson integration of a function of one variable, and the
// matrix flux potential (Kirchhoff transform of the conductivity).
#pragma once

#include <cstdint>

#include "soil/hydraulic_functions.hpp"

namespace quillo {

// simpson: the integral of f from a to b over n subintervals (n even at every
// caller; b < a gives the negative of the integral from b to a). The
// abscissae advance by repeated addition of the step from a, so the last
// inner point only approximates b; f is evaluated once more at b exactly and
// that value subtracted, which restores the end weight of one. f is called
// n + 2 times, in order of the abscissae; one third is the single-precision
// constant 0.33333334.
template <class Integrand>
double simpson(double a, double b, std::int32_t n, Integrand&& f) {
  const double step = (b - a) / n;
  double x = a;
  double result = f(x);
  for (std::int32_t i = 0; i < n / 2; ++i) {
    x = x + step;
    result = result + 4 * f(x);
    x = x + step;
    const double fx = f(x);
    result = result + fx + fx;
  }
  const double fb = f(b);
  return step * double(0.33333334f) * (result - fb);
}

// mfp: the matrix flux potential, the integral of K over suction between h1
// and h2 (cm, either order), in cm2/d, by piecewise exponential integration:
// on each interval K = Ks exp(-a h) through Ks at h = 0 and through K at the
// interval's midpoint.
double mfp(const HydraulicFunctions& soil, double h1, double h2);

}  // namespace quillo
