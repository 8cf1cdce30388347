#include "solute/soil_column.hpp"

#include <cmath>

namespace quillo {

void mobilise(SoilColumn& c, double ths) {
  const double q = c.flow / c.area;
  c.theta_m = ths - c.theta_im;
  c.velocity = q / c.theta_m;
  c.deff = std::pow(c.theta_m, double(3.333f)) * c.diffusion / (ths * ths) + c.velocity * c.dispersivity;
}

bool read_column(Dialogue& io, const Soil& soil, const ColumnPrompts& prompts, SoilColumn& c) {
  io.say({" Dispersivity in cm (negative value means exit):"});
  io.read("dispersivity", c.dispersivity);
  if (c.dispersivity < 0) return false;
  io.say({prompts.diffusion});
  io.read("diffusion coefficient", c.diffusion);
  io.say({" Cross sectional area of soil column, cm*cm "});
  io.read("cross-sectional area", c.area);
  io.say({prompts.flow});
  io.read("water flow", c.flow);
  io.say({prompts.immobile});
  io.read("immobile water content", c.theta_im);
  mobilise(c, soil.ths);
  io.say({" Coefficient of retardation: "});
  io.read("coefficient of retardation", c.retardation);
  io.say({" Length of soil column, cm "});
  io.read("length of soil column", c.length);
  return true;
}

bool read_span(Dialogue& io, const SpanPrompts& prompts, double& t0, double& t1) {
  io.say({prompts.intro});
  io.say({prompts.start});
  io.read("start time", t0);
  if (t0 < 0 || (prompts.zero_start_exits && t0 == 0)) return false;
  io.say({prompts.end});
  io.read("end time", t1);
  if (t1 <= 0) return false;
  io.say({prompts.heading});
  return true;
}

double span_time(std::int32_t j, double t0, double t1) { return (j - 1) * (t1 - t0) / 25 + t0; }

}  // namespace quillo
