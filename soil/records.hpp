// The soil parameter record and the hydraulic evaluation record. Both exist
// once per run, start at zero and are filled by the parameter dialogues.
#pragma once

#include <cstdint>

namespace quillo {

// Soil parameters: van Genuchten/Mualem, optionally bimodal (Durner) with film flow.
struct Par {
  double alpha_n = 0;  // alpha^n (cm^-n)
  double thr = 0;      // residual water content
  double ths = 0;      // saturated water content
  double alpha = 0;    // 1/cm
  double n = 0;
  double m = 0;        // 1 - 1/n
  double expo = 0;     // Mualem tortuosity exponent
  double hcrit = 0;    // suction below which the soil counts as saturated (cm)
  double conds = 0;    // saturated conductivity (cm/d)
  double inv_n = 0;
  double inv_m = 0;
  double gn1 = 0;
  double gn2 = 0;
  double w1 = 0;
  double w2 = 0;
  double m1 = 0;
  double m2 = 0;
  double alpha1 = 0;
  double alpha2 = 0;
  double film = 0;
  double pfilm = 0;
};

// Hydraulic evaluation state shared by the evaluator, the quadrature and its integrands.
struct Global {
  double x = 0;        // abscissa handed to an integrand
  double fx = 0;       // value returned by an integrand
  double se_root = 0;
  double h = 0;        // suction head (cm), positive in unsaturated soil
  double se = 0;
  double theta = 0;
  double cap = 0;      // d theta / dh (1/cm)
  double kr = 0;
  double k = 0;        // cm/d
  double diff = 0;     // cm2/d
  double dk_dse = 0;
  double dk_dtheta = 0;
  double theta_i = 0;
  double k_i = 0;
  double gma = 0;
  double hstr = 0;
  double time = 0;
  std::int32_t given = 0;     // 3: theta given, h computed; otherwise h given
  std::int32_t task = 0;      // code of the running calculator
  std::int32_t schaap = 0;    // near-saturation modification: 0 off, 1 requested, 2 in force
  std::int32_t bimodal = 0;
  std::int32_t filmflow = 0;
};

}  // namespace quillo
