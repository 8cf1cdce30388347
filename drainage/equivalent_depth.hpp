// Equivalent depth of the layer between the drains and the impervious base:
// the thinner layer that, with purely horizontal flow, carries what the real
// layer carries with the radial flow near the drains (Moody's approximation).
#pragma once

namespace quillo {

// d: drains to impervious base, l: drain spacing, r0: drain radius (metres).
double equivalent_depth(double d, double l, double r0);

}  // namespace quillo
