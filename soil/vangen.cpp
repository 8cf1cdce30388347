#include "soil/vangen.hpp"

#include <cmath>

#include "console/session.hpp"

namespace quillo {
namespace {

void refuse_inverse_bimodal(Session& s) {
  s.io.say({" No inverted bimodal function implemented "});
  throw RunEnd{0};
}

// Suction from water content: the inverse of the unimodal retention curve.
void invert_retention(const Par& p, Global& g) {
  double se = (g.theta - p.thr) / (p.ths - p.thr);
  if (!(se < 1)) se = 1;  // a NaN saturation counts as saturated
  if (!(se > 0)) se = 0;
  g.h = std::pow(1 / std::pow(se, p.inv_m) - 1, p.inv_n) * (1 / p.alpha);
}

void saturated(const Par& p, Global& g) {
  g.theta = p.ths;
  g.k = p.conds;
  g.se = 1;
  g.cap = 0;
  g.kr = 1;
  g.diff = double(1e30f);
}

// Conductivity near saturation blended geometrically towards Ks; fades out at 40 cm.
void near_saturation(const Par& p, Global& g) {
  const double h = g.h;
  const double b = h < double(4.0f) ? 1 - double(0.18008f) * h
                                    : double(0.2778f) - double(0.00694f) * h;
  g.k = std::pow(p.conds / g.k, b) * g.k;
  g.kr = g.k / p.conds;
}

void unimodal(const Par& p, Global& g, double dtheta) {
  const double h = g.h;
  const double e = std::pow(h, p.n);
  const double base = p.alpha_n * e + 1;
  const double f = std::pow(base, p.m);
  const double gm = 1 - p.alpha_n * e / (p.alpha * h * f);
  g.se = 1 / f;
  g.cap = (p.n - 1) * p.alpha_n * dtheta * e / (base * f * h);
  g.kr = gm * gm / std::pow(f, p.expo);
  g.k = p.conds * g.kr;
  if (g.schaap == 2 && h < double(40.0f)) near_saturation(p, g);
}

// Durner's two pore systems, Mualem's integral in closed form, plus film flow.
void bimodal(const Par& p, Global& g, double dtheta) {
  const double h = g.h;
  const double a1 = std::pow(p.alpha1 * h, p.gn1);
  const double a2 = std::pow(p.alpha2 * h, p.gn2);
  const double b1 = 1 + a1;
  const double b2 = 1 + a2;
  const double s1 = std::pow(b1, -p.m1);
  const double s2 = std::pow(b2, -p.m2);
  g.se = p.w1 * s1 + p.w2 * s2;
  g.cap = (p.w1 * s1 * p.m1 * a1 * p.gn1 / (h * b1) + p.w2 * s2 * p.m2 * a2 * p.gn2 / (h * b2)) * dtheta;
  const double d = p.w1 * p.alpha1 + p.w2 * p.alpha2;
  const double num = (1 - std::pow(p.alpha1 * h, p.gn1 - 1) * s1) * p.w1 * p.alpha1 +
                     (1 - std::pow(p.alpha2 * h, p.gn2 - 1) * s2) * p.w2 * p.alpha2;
  const double ratio = num / d;
  g.kr = ratio * ratio * (1 - p.film) * std::pow(p.w1 * s1 + p.w2 * s2, p.expo) +
         p.film * (p.w1 * std::pow(s1, p.pfilm) + p.w2 * std::pow(s2, p.pfilm));
  g.k = p.conds * g.kr;
}

}  // namespace

void vangen(Session& s) {
  const Par& p = s.par;
  Global& g = s.global;
  if (g.task == 6 || g.task == 7) g.theta = g.x;
  if (g.task == 0) g.h = g.x;
  if (g.bimodal == 1 && (g.given == 3 || g.task == 6)) refuse_inverse_bimodal(s);
  if (g.given == 3) invert_retention(p, g);

  if (p.hcrit > g.h) {
    saturated(p, g);
  } else {
    const double dtheta = p.ths - p.thr;
    if (g.bimodal == 0) {
      unimodal(p, g, dtheta);
    } else {
      bimodal(p, g, dtheta);
    }
    g.diff = g.k / g.cap;
    g.theta = g.se * dtheta + p.thr;
  }
  if (g.task == 0) g.fx = g.theta;
}

}  // namespace quillo
