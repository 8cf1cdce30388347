// Steady flow in an aquifer strip 0 <= x <= r fed by uniform recharge n,
// written in Girinski potentials so that one linear equation holds for
// phreatic and confined stretches alike: k phi'' = -n with phi(0) = phi0 and
// phi(r) = phir; the specific flow is q = -k phi', positive towards larger x.
#pragma once

#include <cmath>

namespace quillo {

// The potential at x = r that makes the specific flow there equal to qr.
inline double strip_potential_for_flux(double phi0, double r, double qr, double k, double n) {
  return phi0 - r * qr / k + n * (r * r) / (2 * k);
}

inline double strip_potential(double phi0, double phir, double r, double k, double n, double x) {
  return phi0 + (phir - phi0) * x / r + n * (r * x - x * x) / (2 * k);
}

// Specific flow (m*m/day) at x.
inline double strip_flow(double phi0, double phir, double r, double k, double n, double x) {
  return k * (phi0 - phir) / r - n * (r / 2 - x);
}

// Where the specific flow changes sign when both ends are phreatic.
inline double water_divide(double h0, double hr, double r, double k, double n) {
  return (hr * hr - h0 * h0) * k / (2 * r * n) + r / 2;
}

// Head of a potential along the profile: the phreatic root unless the
// potential lies above the confining level d*d/2. (At the confining level
// itself the root is taken; an aquifer of zero thickness then keeps a dry
// head of 0 where the potential is 0.)
inline double strip_head(double phi, double d) {
  if (phi > d * d / 2) return phi / d + d / 2;
  return std::sqrt(2 * phi);
}

}  // namespace quillo
