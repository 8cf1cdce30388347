// A solute mass injected at the origin over the whole aquifer thickness,
// spreading by two-dimensional dispersion in a steady flow along x, with
// retardation and first-order decay.
#pragma once

namespace quillo {

struct Plume {
  double mass = 0;           // kg injected
  double alpha_l = 0;        // dispersivity along the flow, m
  double alpha_t = 0;        // dispersivity across the flow, m
  double porosity = 0;       // drainable porosity
  double thickness = 0;      // saturated thickness at the inlet, m
  double velocity = 0;       // pore-water velocity, m/d
  double retardation = 0;
  double decay = 0;          // first-order decay coefficient, 1/d
};

// Saturated thickness at x = 0: the aquifer thickness, or the head where it
// stays below the confining top.
double saturated_thickness(double d, double h0);

// Pore-water velocity of a specific flow q (m2/d) through thickness b.
double pore_velocity(double q, double b, double porosity);

// Distance (m) the plume centre has travelled at time t.
double piston_distance(const Plume& p, double t);

// Peak factor (kg/m3) of the plume at time t, before decay.
double peak_factor(const Plume& p, double t);

// Concentration (kg/m3) at (x, y) at time t. The dispersion lengths scale
// with the travelled distance, so retardation acts only through it.
double plume_concentration(const Plume& p, double x, double y, double t);

// Distance along the flow of table row j (1 to 30): steps of a tenth of the
// travelled distance from 0.
double plume_row_distance(int j, double xp);

}  // namespace quillo
