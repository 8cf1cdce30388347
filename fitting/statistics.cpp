#include "fitting/statistics.hpp"

#include <cmath>

// Every decimal constant of this file is exact as written (none comes from
// single-precision tables).

namespace quillo::fitting {
namespace {

// The continued fraction of I_x(a, b) by the modified Lentz method.
double beta_fraction(double a, double b, double x) {
  constexpr double tiny = 1e-300;
  constexpr double tolerance = 1e-15;
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  if (std::fabs(d) < tiny) d = tiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 1000; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < tolerance) break;
  }
  return h;
}

}  // namespace

double incomplete_beta(double a, double b, double x) {
  if (!(x > 0)) return 0;
  if (!(x < 1)) return 1;
  const double front =
      std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
  if (x < (a + 1) / (a + b + 2)) return front * beta_fraction(a, b, x) / a;
  return 1 - front * beta_fraction(b, a, 1 - x) / b;
}

double t_quantile_975(double dof) {
  // The upper tail P(T > t) = I_{dof/(dof+t^2)}(dof/2, 1/2) / 2 falls with t:
  // bisect it down to 0.025 between 0 and a bound far beyond dof = 1's 12.7.
  double low = 0;
  double high = 1000;
  for (int i = 0; i < 200 && high - low > 1e-13 * high; ++i) {
    const double t = (low + high) / 2;
    const double tail = incomplete_beta(dof / 2, 0.5, dof / (dof + std::pow(t, 2))) / 2;
    if (tail > 0.025) {
      low = t;
    } else {
      high = t;
    }
  }
  return (low + high) / 2;
}

}  // namespace quillo::fitting
