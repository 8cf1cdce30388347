/*
 * Divides d by a correction built from d/l and ln(d/r0), so l and r0 must be positive.
 */
#include "drainage/equivalent_depth.hpp"

#include <cmath>

#include "soil/constants.hpp"

namespace quillo {

double equivalent_depth(double d, double l, double r0) {
  const double ratio = d / l;
  const double f = double(3.55f) - double(1.6f) * d / l + 2 * (ratio * ratio);
  return d / (1 + ratio * ((8 / pi) * std::log(d / r0) - f));
}

}  // namespace quillo
