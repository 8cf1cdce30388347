// Steady radial flow to a well in a phreatic aquifer with uniform recharge:
// k (1/r) d/dr(r dphi/dr) = -n with phi = H*H/2, the undisturbed potential at
// the range and the volume flow v through the well pipe at r0 (v < 0: pumping).
#pragma once

#include <cmath>

#include "soil/constants.hpp"

namespace quillo {

// Range of the well: the radius of the circle whose recharge equals |v|.
inline double well_range(double v, double n) {
  return std::sqrt(std::fabs(v) / (pi * n));
}

// Potential at the well pipe; phih is the potential at the range rmax.
inline double well_potential(double phih, double r0, double rmax, double v, double n, double k) {
  const double lnr = std::log(rmax / r0);
  return phih - ((r0 * r0 - (rmax * rmax - r0 * r0) / (2 * lnr)) * (pi * n) - v) * lnr / (2 * pi * k);
}

}  // namespace quillo
