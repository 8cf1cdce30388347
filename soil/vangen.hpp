// The hydraulic function evaluator `vangen`: van Genuchten retention with
// Mualem conductivity, optionally with the near-saturation modification, or
// Durner's bimodal curve with film flow. Two entry points, from a suction
// head and from a water content, each returning the hydraulic state.
#pragma once

#include <optional>

#include "soil/soil.hpp"

namespace quillo {

// The soil at one suction head.
struct HydraulicState {
  double h = 0;      // suction head, cm (the pressure head with its sign reversed)
  double theta = 0;  // volumetric water content, cm3/cm3
  double se = 0;     // effective saturation (theta - thr)/(ths - thr)
  double cap = 0;    // specific water capacity d theta/dh, 1/cm
  double kr = 0;     // relative hydraulic conductivity
  double k = 0;      // hydraulic conductivity, cm/d
  double diff = 0;   // soil water diffusivity k/cap, cm2/d
};

// vangen from a suction: the state at suction h (cm). Below hcrit (also for
// a negative h, a positive pressure head) the soil is saturated.
HydraulicState vangen_from_suction(const Soil& soil, double h);

// vangen from a water content: the suction on the retention curve at theta,
// then the state there. A bimodal soil (bimodal = 1) has no inverse: the
// result is empty and the caller decides what follows.
std::optional<HydraulicState> vangen_from_water_content(const Soil& soil, double theta);

// The laws that vangen combines. Suctions in cm, conductivities in cm/d.

// Saturated state at suction h: theta = ths, Se = kr = 1, C = 0, K = Ks and
// D = 1e30 cm2/d (single precision) standing for an infinite diffusivity.
HydraulicState saturated_state(const Soil& soil, double h);

// Suction on the unimodal retention curve at water content theta:
//   Se = (theta - thr)/(ths - thr), taken as 1 from 1 up (and for NaN), as 0
//   from 0 down;  h = (Se^(-1/m) - 1)^(1/n) / alpha.
// Se = 1 gives h = 0, Se = 0 an infinite h.
double retention_suction(const Soil& soil, double theta);

// Van Genuchten retention with Mualem conductivity at suction h >= hcrit:
//   Se = (1 + (alpha h)^n)^-m,  C = (n - 1) alpha^n h^n (ths - thr) / ((1 + (alpha h)^n)^(1+m) h),
//   kr = Se^tau (1 - (alpha h)^(n-1) Se)^2,  K = Ks kr,
// with the near-saturation modification when schaap = 2. Leaves theta and
// diff to vangen.
HydraulicState van_genuchten_mualem(const Soil& soil, double h);

// Near-saturation modification of the Mualem conductivity k at suction
// h < 40 cm: K = (Ks/k)^b k, b = 1 - 0.18008 h below 4 cm and
// 0.2778 - 0.00694 h from 4 cm; the blend reaches Ks as h goes to 0.
double near_saturation_conductivity(const Soil& soil, double h, double k);

// Durner's two pore systems i = 1, 2 with Mualem's integral in closed form
// and a film-flow term, at suction h >= hcrit:
//   s_i = (1 + (alpha_i h)^n_i)^-m_i,  Se = w1 s1 + w2 s2,
//   C = (ths - thr) sum w_i s_i m_i n_i (alpha_i h)^n_i / (h (1 + (alpha_i h)^n_i)),
//   kr = (1 - film) Se^tau (sum w_i alpha_i (1 - (alpha_i h)^(n_i-1) s_i) / sum w_i alpha_i)^2
//        + film sum w_i s_i^pfilm,  K = Ks kr.
// Leaves theta and diff to vangen.
HydraulicState durner_bimodal(const Soil& soil, double h);

}  // namespace quillo
