// Composite Simpson integration over a parameterless integrand, and the matrix
// flux potential (Kirchhoff transform of the conductivity).
#pragma once

#include <cstdint>

namespace quillo {

struct Session;

// An integrand reads its abscissa from global.x and leaves its value in global.fx.
using Integrand = void (*)(Session&);

// Integral of f from a to b over n subintervals (n even at every caller).
void simpson(Session& s, double a, double b, std::int32_t n, double& result, Integrand f);

// Integral of K over suction between h1 and h2 (cm, either order), in cm2/d.
// Leaves given = 2 and the last evaluation in global; task must not be 0.
void mfp(Session& s, double h1, double h2, double& result);

}  // namespace quillo
