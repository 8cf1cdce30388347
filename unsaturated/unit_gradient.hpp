// Drainage of a soil column under a unit hydraulic gradient: the water
// content at depth z and day t is the one whose dK/dtheta equals z/t.
#pragma once

#include <cmath>
#include <cstdint>

#include "soil/hydraulic_functions.hpp"

namespace quillo {

// dK/dSe (cm/d) of Mualem's conductivity K = Ks Se^tau f^2 with
// f = 1 - (1 - Se^(1/m))^m, at effective saturation se:
//   dK/dSe = Ks (tau Se^(tau-1) f^2 + 2 f Se^(tau+1/m-1) (1 - Se^(1/m))^(m-1)).
inline double mualem_slope(const Soil& p, double se) {
  const double se_inv_m = std::pow(se, p.inv_m);
  const double f = 1 - std::pow(1 - se_inv_m, p.m);
  return p.conds * ((p.expo * std::pow(se, p.expo - 1)) * (f * f) +
                    2 * f * std::pow(se, p.expo + p.inv_m - 1) * std::pow(1 - se_inv_m, p.m - 1));
}

struct Zero2 {
  double se = 0;         // the effective saturation used, clamped to [0, 1]
  double residual = 0;   // dK/dtheta - target, cm/d
  double dk_dse = 0;     // cm/d
  double dk_dtheta = 0;  // cm/d
  double h = 0;          // suction at se, cm
};

// zero2: the residual dK/dtheta(se) - target of the front-speed equation,
// with the saturation clamped to [0, 1] (NaN counts as saturated). Under the
// near-saturation modification (suction below 40 cm) the slope is a
// backward difference over half a percent of Se.
Zero2 zero2(const HydraulicFunctions& soil, double target, double se);

enum class NewtonEnd { converged, no_convergence, failed };

struct NewtonRoot {
  double theta = 0;  // water content at the saturation found, cm3/cm3
  double se = 0;     // the saturation found: where the next depth starts from
  NewtonEnd end = NewtonEnd::converged;
};

// newton: damped secant search, started from se_start, for the effective
// saturation whose dK/dtheta equals depth/time (cm, days). After 500 steps
// it ends with no_convergence; a step that leaves [0, 1] ends it with
// failed. Either way the last estimate is returned.
NewtonRoot newton(const HydraulicFunctions& soil, double depth, double time, double se_start);

}  // namespace quillo
