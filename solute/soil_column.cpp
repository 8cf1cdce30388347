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

void record_column(Dialogue& io, const SoilColumn& c) {
  io.input("dispersivity", c.dispersivity, "cm");
  io.input("diffusion coefficient in water", c.diffusion, "cm2/d");
  io.input("cross-sectional area", c.area, "cm2");
  io.input("water flow", c.flow, "cm3/d");
  io.input("immobile water content", c.theta_im, "cm3/cm3");
  io.input("retardation", c.retardation, "-");
  io.input("column length", c.length, "cm");
  io.result("mobile water content", c.theta_m, "cm3/cm3");
  io.result("pore-water velocity", c.velocity, "cm/d");
  io.result("effective dispersion coefficient", c.deff, "cm2/d");
}

bool read_span(Dialogue& io, const SpanPrompts& prompts, double& t0, double& t1) {
  io.say({prompts.intro});
  io.say({prompts.start});
  io.read("start time", t0);
  if (t0 < 0 || (prompts.zero_start_exits && t0 == 0)) return false;
  io.say({prompts.end});
  io.read("end time", t1);
  if (t1 <= 0) return false;
  io.input("span start", t0, "d");
  io.input("span end", t1, "d");
  io.say({prompts.heading});
  return true;
}

double span_time(std::int32_t j, double t0, double t1) { return (j - 1) * (t1 - t0) / 25 + t0; }

}  // namespace quillo
