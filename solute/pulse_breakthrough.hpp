// Effluent concentration of a soil column after a solute pulse at its inlet
// (one-dimensional convection and dispersion).
#pragma once

#include "solute/soil_column.hpp"

namespace quillo {

// Concentration (g/cm3) in the effluent at time t after a pulse of `mass`
// g/cm2; retardation acts through R L only.
double pulse_concentration(const SoilColumn& c, double mass, double t);

}  // namespace quillo
