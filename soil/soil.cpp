/*
 * Computes the derived van Genuchten fields and loads a row of the class table; loading ends with
 * that computation, because it has just replaced alpha and n.
 */
#include "soil/soil.hpp"

#include <cmath>

namespace quillo {

void derive_van_genuchten(Soil& soil) {
  soil.m = 1 - 1 / soil.n;
  soil.inv_m = 1 / soil.m;
  soil.inv_n = 1 / soil.n;
  soil.alpha_n = std::pow(soil.alpha, soil.n);
}

void take_texture_class(Soil& soil, const SoilRow& row) {
  soil.schaap = 0;
  soil.bimodal = 0;
  soil.filmflow = 0;
  soil.hcrit = saturated_suction;
  soil.thr = row.thr;
  soil.ths = row.ths;
  soil.alpha = row.alpha;
  soil.n = row.n;
  soil.expo = row.expo;
  soil.conds = row.conds;
  derive_van_genuchten(soil);
}

}  // namespace quillo
