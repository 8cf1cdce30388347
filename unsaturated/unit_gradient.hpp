// Drainage of a soil column under a unit hydraulic gradient: the water
// content at depth z and day t is the one whose dK/dtheta equals z/t.
#pragma once

#include <cmath>
#include <cstdint>

#include "soil/exact_memo.hpp"
#include "soil/hydraulic_functions.hpp"

namespace quillo {

// dK/dSe (cm/d) of Mualem's conductivity K = Ks Se^tau f^2 with
// f = 1 - (1 - Se^(1/m))^m, at effective saturation se:
//   dK/dSe = Ks (tau Se^(tau-1) f^2 + 2 f Se^(tau+1/m-1) (1 - Se^(1/m))^(m-1)).
// se_inv_m is Se^(1/m), std::pow(se, inv_m), where the caller has it already.
inline double mualem_slope(const Soil& p, double se, double se_inv_m) {
  const double f = 1 - std::pow(1 - se_inv_m, p.m);
  return p.conds * ((p.expo * std::pow(se, p.expo - 1)) * (f * f) +
                    2 * f * std::pow(se, p.expo + p.inv_m - 1) * std::pow(1 - se_inv_m, p.m - 1));
}

inline double mualem_slope(const Soil& p, double se) {
  return mualem_slope(p, se, std::pow(se, p.inv_m));
}

struct Zero2 {
  double se = 0;         // the effective saturation used, clamped to [0, 1]
  double residual = 0;   // dK/dtheta - target, cm/d
  double dk_dse = 0;     // cm/d
  double dk_dtheta = 0;  // cm/d
  double h = 0;          // suction at se, cm
};

// What zero2 finds at one clamped saturation, whatever the target.
struct SlopeAtSaturation {
  double h = 0;           // suction at se, cm
  double dk_dse = 0;      // cm/d
  double dk_dtheta = 0;   // cm/d
  double last_theta = 0;  // water content of zero2's last evaluation of the soil
};

// Slopes of one column's table under the bits of the clamped saturation.
// Each depth's search starts at the saturation where the search of the
// depth before ended, the last one it evaluated: one slot holds that one.
// The table's soil stands still; the memo ends with the table.
using SlopeMemo = ExactMemo<1, SlopeAtSaturation, 1>;

// zero2: the residual dK/dtheta(se) - target of the front-speed equation,
// with the saturation clamped to [0, 1] (NaN counts as saturated). Under the
// near-saturation modification (suction below 40 cm) the slope is a
// backward difference over half a percent of Se.
Zero2 zero2(const HydraulicFunctions& soil, double target, double se);

// The same, taking the slope from the memo when it holds this saturation
// (and leaving the water content of that evaluation as the last one), and
// remembering it there otherwise. The memo must belong to this soil.
Zero2 zero2(const HydraulicFunctions& soil, double target, double se, SlopeMemo& slopes);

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

// The same with the slopes of the pass that it belongs to.
NewtonRoot newton(const HydraulicFunctions& soil, double depth, double time, double se_start,
                  SlopeMemo& slopes);

}  // namespace quillo
