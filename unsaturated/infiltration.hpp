// Ponded (1D) and tension-disc (3D) infiltration: sorptivity from the matrix
// flux potential, the shape parameters hstr and gamma, and cumulative
// infiltration by the Haverkamp and Philip formulas.
#pragma once

#include <optional>

#include "soil/hydraulic_functions.hpp"

namespace quillo {

// fuente: the integrand over suction h (cm) of the characteristic head,
// K (2 (K - k_i) / ((Ks - k_i) Se) - 1) in cm/d, with the soil evaluated at
// h and k_i the conductivity of the initial state (cm/d).
double fuente(const HydraulicFunctions& soil, double k_i, double h);

// What the infiltration formulas take from one pass.
struct InfiltrationFlow {
  double sorptivity = 0;     // S, cm/d^0.5
  double sorptivity_h2 = 0;  // S_H^2 = S^2 + 2 Ks H dtheta, cm2/d
  double delta_k2 = 0;       // (Ks - k_i)^2, cm2/d2
  double k_surface = 0;      // conductivity at the surface, cm/d
  double k_initial = 0;      // k_i, conductivity of the initial state, cm/d
  double gamma = 0;          // dimensionless shape parameter of the solution
};

struct CumulativeInfiltration {
  double haverkamp = 0;  // cm
  double philip = 0;     // cm
};

// randel: cumulative infiltration at time t (days) by Haverkamp's explicit
// form, with the dimensionless time tau = 2 (Ks - k_i)^2 t / S_H^2,
//   I = k_i t + S_H^2 y / (2 (Ks - k_i)),
//   y = tau + 1 - gamma - exp(-sqrt(2 tau)/(1 + sqrt(2 tau)/6) - 2 tau/3)
//       + gamma/(tau + 1) (exp(-2 tau/3)(1 - tau^2.5 (1 - gamma)^8) + (2 gamma + tau) ln(1 + tau/gamma)),
// and by Philip's two-term series I = S sqrt(t) + 0.6 Ks t. Empty when
// 1 + tau/gamma is not positive.
std::optional<CumulativeInfiltration> randel(const InfiltrationFlow& flow, double t);

}  // namespace quillo
