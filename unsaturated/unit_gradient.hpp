// Drainage of a soil column under a unit hydraulic gradient: the water
// content at depth z and day t is the one whose dK/dtheta equals z/t.
#pragma once

namespace quillo {

struct Session;

// Residual dK/dtheta(se) - target. Clamps se to [0, 1] in place and leaves
// dK/dSe and dK/dtheta in global.dk_dse and global.dk_dtheta.
void zero2(Session& s, double& target, double& se, double& residual);

// Integrand over depth x: damped secant search for the effective saturation
// with dK/dtheta = x/time, started from global.se_root. Leaves theta in fx
// and the saturation found in se_root, where the next depth starts from.
void newton(Session& s);

}  // namespace quillo
