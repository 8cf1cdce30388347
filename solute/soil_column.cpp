#include "solute/soil_column.hpp"

#include <cmath>

#include "console/session.hpp"

namespace quillo {

void mobilise(SoilColumn& c, double ths) {
  const double q = c.flow / c.area;
  c.theta_m = ths - c.theta_im;
  c.velocity = q / c.theta_m;
  c.deff = std::pow(c.theta_m, double(3.333f)) * c.diffusion / (ths * ths) + c.velocity * c.dispersivity;
}

bool read_column(Session& s, const ColumnPrompts& prompts, SoilColumn& c) {
  s.io.say({" Dispersivity in cm (negative value means exit):"});
  s.io.read("dispersivity", c.dispersivity);
  if (c.dispersivity < 0) return false;
  s.io.say({prompts.diffusion});
  s.io.read("diffusion coefficient", c.diffusion);
  s.io.say({" Cross sectional area of soil column, cm*cm "});
  s.io.read("cross-sectional area", c.area);
  s.io.say({prompts.flow});
  s.io.read("water flow", c.flow);
  s.io.say({prompts.immobile});
  s.io.read("immobile water content", c.theta_im);
  mobilise(c, s.soil.ths);
  s.io.say({" Coefficient of retardation: "});
  s.io.read("coefficient of retardation", c.retardation);
  s.io.say({" Length of soil column, cm "});
  s.io.read("length of soil column", c.length);
  return true;
}

bool read_span(Session& s, const SpanPrompts& prompts, double& t0, double& t1) {
  s.io.say({prompts.intro});
  s.io.say({prompts.start});
  s.io.read("start time", t0);
  if (t0 < 0 || (prompts.zero_start_exits && t0 == 0)) return false;
  s.io.say({prompts.end});
  s.io.read("end time", t1);
  if (t1 <= 0) return false;
  s.io.say({prompts.heading});
  return true;
}

double span_time(std::int32_t j, double t0, double t1) { return (j - 1) * (t1 - t0) / 25 + t0; }

}  // namespace quillo
