/*
 * Evaluates the soil's curves at one suction. vangen_from_suction picks the saturated, unimodal or
 * bimodal functions and, for the latter two, adds the diffusivity and water content that they
 * leave out. A water content is first inverted to a suction and then takes the same path.
 */
#include "soil/vangen.hpp"

#include <cmath>

namespace quillo {

HydraulicState saturated_state(const Soil& soil, double h) {
  HydraulicState st;
  st.h = h;
  st.theta = soil.ths;
  st.k = soil.conds;
  st.se = 1;
  st.cap = 0;
  st.kr = 1;
  // The capacity is 0 here, so k / cap would divide by zero; a large finite value stands in.
  st.diff = double(1e30f);
  return st;
}

double retention_suction(const Soil& soil, double theta) {
  double se = (theta - soil.thr) / (soil.ths - soil.thr);
  if (!(se < 1)) se = 1;  // a NaN saturation counts as saturated
  if (!(se > 0)) se = 0;
  // For thr = 0, ths = 0.4, n = 2 and alpha = 0.01, theta = 0.2 gives se = 0.5 and a suction of
  // about 173 cm. Saturation 1 gives 0.
  return std::pow(1 / std::pow(se, soil.inv_m) - 1, soil.inv_n) * (1 / soil.alpha);
}

double near_saturation_conductivity(const Soil& soil, double h, double k) {
  // The exponent is 1 at h = 0, which yields conds, and about 0.0002 at 40 cm, where the
  // unmodified k is all but restored.
  const double b = h < double(4.0f) ? 1 - double(0.18008f) * h : double(0.2778f) - double(0.00694f) * h;
  return std::pow(soil.conds / k, b) * k;
}

HydraulicState van_genuchten_mualem(const Soil& soil, double h) {
  const double dtheta = soil.ths - soil.thr;
  // e is a power of h, not of alpha h: alpha^n is held in the soil.
  const double e = std::pow(h, soil.n);
  const double base = soil.alpha_n * e + 1;
  const double f = std::pow(base, soil.m);
  const double gm = 1 - soil.alpha_n * e / (soil.alpha * h * f);
  HydraulicState st;
  st.h = h;
  st.se = 1 / f;
  st.cap = (soil.n - 1) * soil.alpha_n * dtheta * e / (base * f * h);
  st.kr = gm * gm / std::pow(f, soil.expo);
  st.k = soil.conds * st.kr;
  if (soil.schaap == 2 && h < double(40.0f)) {
    st.k = near_saturation_conductivity(soil, h, st.k);
    // Keeps k = conds * kr true after the change to k.
    st.kr = st.k / soil.conds;
  }
  return st;
}

HydraulicState durner_bimodal(const Soil& soil, double h) {
  const Soil& p = soil;
  const double dtheta = p.ths - p.thr;
  const double a1 = std::pow(p.alpha1 * h, p.gn1);
  const double a2 = std::pow(p.alpha2 * h, p.gn2);
  const double b1 = 1 + a1;
  const double b2 = 1 + a2;
  const double s1 = std::pow(b1, -p.m1);
  const double s2 = std::pow(b2, -p.m2);
  HydraulicState st;
  st.h = h;
  st.se = p.w1 * s1 + p.w2 * s2;
  st.cap = (p.w1 * s1 * p.m1 * a1 * p.gn1 / (h * b1) + p.w2 * s2 * p.m2 * a2 * p.gn2 / (h * b2)) * dtheta;
  const double d = p.w1 * p.alpha1 + p.w2 * p.alpha2;
  const double num = (1 - std::pow(p.alpha1 * h, p.gn1 - 1) * s1) * p.w1 * p.alpha1 +
                     (1 - std::pow(p.alpha2 * h, p.gn2 - 1) * s2) * p.w2 * p.alpha2;
  const double ratio = num / d;
  st.kr = ratio * ratio * (1 - p.film) * std::pow(p.w1 * s1 + p.w2 * s2, p.expo) +
          p.film * (p.w1 * std::pow(s1, p.pfilm) + p.w2 * std::pow(s2, p.pfilm));
  st.k = p.conds * st.kr;
  return st;
}

HydraulicState vangen_from_suction(const Soil& soil, double h) {
  // Must come first: the curve functions divide by h, so zero or negative suctions have to end
  // here.
  if (soil.hcrit > h) return saturated_state(soil, h);
  HydraulicState st = soil.bimodal == 0 ? van_genuchten_mualem(soil, h) : durner_bimodal(soil, h);
  st.diff = st.k / st.cap;
  st.theta = st.se * (soil.ths - soil.thr) + soil.thr;
  return st;
}

std::optional<HydraulicState> vangen_from_water_content(const Soil& soil, double theta) {
  // retention_suction inverts the unimodal curve from alpha and n, which do not describe a bimodal
  // soil.
  if (soil.bimodal == 1) return std::nullopt;
  return vangen_from_suction(soil, retention_suction(soil, theta));
}

}  // namespace quillo
