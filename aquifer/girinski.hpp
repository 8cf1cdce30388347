// Girinski potential of a head over an aquifer of thickness d: one potential
// for phreatic (head at or below d) and confined (head above d) flow. Shared
// by the groundwater calculators and the solute plume.
#pragma once

#include <cmath>

namespace quillo {

inline double girinski_potential(double head, double d) {
  if (head > d) return d * head - d * d / 2;
  return head * head / 2;
}

// The head of a potential; phi_d = d*d/2 is where the aquifer becomes confined.
inline double girinski_head(double phi, double d) {
  if (phi < d * d / 2) return std::sqrt(2 * phi);
  return phi / d + d / 2;
}

}  // namespace quillo
