// Piston flow of a solute under a unit hydraulic gradient, slowed by linear
// equilibrium sorption and decaying by first-order decay.
#pragma once

namespace quillo {

// The bulk density as used: a typed value below 0.1 g/cm3 means "unknown"
// and is replaced by a particle density of 2.65 g/cm3 over the solid part
// (1 - ths, the saturated water content taken as porosity).
double bulk_density(double typed, double ths);

// Retardation coefficient of linear sorption, Kd rho / theta + 1.
double retardation(double kd, double rho, double theta);

// Arrival time (d) at depth z (cm) of a front moving with flux q (cm/d,
// negative downwards) through water content theta, retarded by r.
double arrival_time(double z, double theta, double r, double q);

// Fraction of the compound left after time t at the given half-life.
double remaining_fraction(double t, double half_life);

}  // namespace quillo
