// Internal drainage of a profile above a water table (Gardner's series with
// Crank's weighted mean diffusivity).
#pragma once

#include "soil/hydraulic_functions.hpp"

namespace quillo {

// crank1: the integrand of Crank's weighted mean diffusivity at water
// content theta below the initial content theta_i (cm3/cm3):
// D(theta) (theta_i - theta)^0.85 in cm2/d, zero where theta is not at least
// 1e-6 below theta_i.
double crank1(const HydraulicFunctions& soil, double theta_i, double theta);

// Storage (cm) of a profile of the given depth (cm) in equilibrium with its
// water table: theta(h) integrated over suction from 0 to the depth, with two
// intervals per whole centimetre and never fewer than two.
double equilibrium_storage(const HydraulicFunctions& soil, double depth);

}  // namespace quillo
