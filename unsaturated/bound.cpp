#include "unsaturated/bound.hpp"

#include <cmath>

namespace quillo {

void bound(Soil& p, const Layered& l, double z) {
  for (int i = 0; i < 3; ++i) {
    if (l.low_bound[i + 1] >= z) {
      p.thr = l.thr[i];
      p.ths = l.ths[i];
      p.alpha = l.alpha[i];
      p.n = l.n[i];
      p.m = 1 - 1 / l.n[i];
      p.expo = l.expo[i];
      p.conds = l.conds[i];
      break;
    }
  }
  p.alpha_n = std::pow(p.alpha, p.n);
  p.inv_n = 1 / p.n;
  p.inv_m = 1 / p.m;
}

}  // namespace quillo
