// Relative effluent concentration of a soil column after a step input
// (convection and dispersion with linear retardation).
#pragma once

#include "solute/soil_column.hpp"

namespace quillo {

// Column Peclet number v L / Deff; above 100 the solution is not evaluated.
double column_peclet(const SoilColumn& c);

// True when Deff R t is large enough (above 1e-8, and not NaN) to evaluate a row.
bool dispersion_spread(const SoilColumn& c, double t);

// Relative effluent concentration at time t; e_peclet = exp(Pe):
// 0.5 erfc(d1/w) + 0.5 exp(Pe) erfc(d2/w) with d1,2 = R L -/+ v t and
// w = 2 sqrt(Deff R t).
double step_concentration(const SoilColumn& c, double e_peclet, double t);

}  // namespace quillo
