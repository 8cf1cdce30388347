#include "solute/erff.hpp"

namespace quillo {
namespace {

// x to a small non-negative integer power by repeated squaring, the way the
// integer power operator forms it (x^3 = x * x^2, x^6 = x^2 * x^4).
double integer_power(double x, int power) {
  double result = (power % 2 != 0) ? x : 1.0;
  while ((power /= 2) != 0) {
    x = x * x;
    if (power % 2 != 0) result = result * x;
  }
  return result;
}

}  // namespace

double erff(double x) {
  double sign = 1;
  if (x < 0) {
    sign = -1;
    x = -x;
  }
  double sum = 1;
  for (int i = 1; i <= 6; ++i) sum = sum + erff_coefficients[i - 1] * integer_power(x, i);
  // sum^16 by four squarings; it overflows to infinity for large x, giving 1.
  for (int i = 0; i < 4; ++i) sum = sum * sum;
  return sign * (1 - 1 / sum);
}

}  // namespace quillo
