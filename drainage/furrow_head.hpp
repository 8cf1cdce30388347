// Steady two-dimensional infiltration from parallel furrows (line sources of
// constant strength) with root water uptake, for Gardner's exponential
// conductivity K = Ks exp(alpha* h): the pressure head midway between furrows.
#pragma once

#include <cmath>

namespace quillo {

// Exponent of Gardner's function through Ks and the conductivity k_h at suction h.
inline double gardner_alpha(double k_h, double ks, double h) {
  return -std::log(k_h / ks) * (1 / h);
}

// Geometry and uptake factor for furrow spacing s, evapotranspiration as the
// fraction frac of the mean irrigation flux, and root uptake depth zr. Zero or
// below means the irrigation cannot meet the uptake.
inline double furrow_factor(double alpha, double s, double frac, double zr) {
  return std::exp(-(alpha * double(0.24f) * s)) + (std::exp(-alpha * zr) - 1) * frac / (alpha * zr);
}

// Pressure head (cm, negative) at the midpoint for the scaled source strength
// a = Q / (S Ks) and the factor g.
inline double midpoint_head(double a, double g, double alpha) {
  return std::log(a * g) * (1 / alpha);
}

}  // namespace quillo
