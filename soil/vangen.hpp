// The hydraulic function evaluator: van Genuchten retention with Mualem
// conductivity (optionally bimodal after Durner, with film flow, and with the
// near-saturation modification), evaluated at the suction in global.h or,
// with global.given = 3, at the water content in global.theta.
#pragma once

namespace quillo {

struct Session;

// Reads par and the inputs of global; writes h (inverse or code 0), se,
// theta, cap, kr, k, diff, and fx under code 0. Usable as an integrand.
void vangen(Session& s);

}  // namespace quillo
