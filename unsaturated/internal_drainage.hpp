// Internal drainage of a profile above a water table (Gardner's series with
// Crank's weighted mean diffusivity).
#pragma once

namespace quillo {

struct Session;

// Integrand of Crank's weighted mean diffusivity over water content x:
// D(x) * (theta_i - x)^0.85, zero where x is not below theta_i.
// Expects global.task = 7 so that the evaluator reads the water content from x.
void crank1(Session& s);

// Storage of a profile of the given depth (cm) in equilibrium with its water
// table: theta(h) integrated over suction from 0 to the depth, with two
// intervals per whole centimetre and never fewer than two.
double equilibrium_storage(Session& s, double depth);

}  // namespace quillo
