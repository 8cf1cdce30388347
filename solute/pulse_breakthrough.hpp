// Effluent concentration of a soil column after a solute pulse at its inlet
// (one-dimensional convection and dispersion).
#pragma once

#include "solute/soil_column.hpp"

namespace quillo {

// Concentration (g/cm3) in the effluent at time t after a pulse of `mass`
// g/cm2: R L M / (sqrt(4 pi Deff R t^3) v theta_m) exp(-(R L - v t)^2 / (4 Deff R t)),
// the time derivative of the step-input curve times M / (v theta_m).
double pulse_concentration(const SoilColumn& c, double mass, double t);

}  // namespace quillo
