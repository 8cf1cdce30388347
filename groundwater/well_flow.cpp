// Radial symmetric steady-state flow to a single well in a phreatic aquifer
// with recharge: the range of the well and the head at the well pipe. The
// conductivity is the saturated conductivity of the current soil.
#include <cmath>

#include "console/passes.hpp"
#include "console/report_rules.hpp"
#include "groundwater/calculators.hpp"
#include "groundwater/recharge.hpp"
#include "groundwater/well_head.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle("(2X,//,2X,'RADIAL SYMMETRIC STEADY-STATE GROUNDW. FLOW')");
const ProgramFormat kResult(
    "(5X,/,                                                      "
    "2X,'Thickness of aquifer, m:',           T50,F7.1,/,              "
    "2X,'Radius of well pipe, m: ',           T50,F5.2,/,              "
    "2X,'Groundwater recharge, mm/year:',     T50,F7.0,/,              "
    "2X,'Hydraulic head prior to pumping, m:',T50,F7.1,/,              "
    "2X,'Volume flow, m3/day : ',             T50,F10.3,/,             "
    "2X,'Range, m : ',                        T50, F8.0,/,             "
    "2X,'Hydraulic head at x=0 (position of the well), m:',T50,F9.3,   /,"
    "2X,'================================================',/           "
    "2X,'.')");

void write_entry(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::report_first});
}

PassEnd pass(Dialogue& io, const Soil& soil) {
  // The label of the last value line reaches column 50, so the value field
  // written from T50 replaces its colon.

  const double k = soil.conds / 100;

  double d = 0;
  io.say({" Thickness of aquifer, m (negative means exit): "});
  if (!io.try_read("aquifer thickness", d)) return PassEnd::restart;
  if (d < 0) return PassEnd::leave;
  io.begin_pass("Flow to a well");
  io.input("aquifer thickness", d, "m");

  double r0 = 0;
  io.say({" Radius of well pipe, m: "});
  io.read("radius of well pipe", r0);
  io.input("well pipe radius", r0, "m");

  double recharge = 0;
  io.say({" Groundwater recharge mm/year: "});
  if (!io.try_read("groundwater recharge", recharge)) return PassEnd::restart;
  io.input("recharge", recharge, "mm/year");
  const double n = recharge_m_per_day(recharge);

  double h = 0;
  io.say({" Hydraulic head prior to pumping, m "});
  io.read("head prior to pumping", h);
  io.input("head before pumping", h, "m");
  const double phih = h * h / 2;

  double v = 0;
  io.say({" Required or known volume flow, m3/day: "});
  io.say({" Well is origin of r-axis, therefore"});
  io.say({" flow from aquifer towards well means V<0 ! "});
  io.read("volume flow", v);
  io.input("volume flow (towards the well negative)", v, "m3/d");

  const double rmax = well_range(v, n);
  if (rmax / r0 <= 0) {
    io.say({" Error in rO or qN"});
    return PassEnd::restart;
  }
  const double phi0 = well_potential(phih, r0, rmax, v, n, k);
  if (2 * phi0 <= 0) {
    io.say({" Phi0 less zero "});
    return PassEnd::restart;
  }
  const double h0 = std::sqrt(2 * phi0);

  io.say({"         Rmax(m), H0(m) ", rmax, h0});
  io.result("conductivity", k, "m/d");
  io.result("range of the well", rmax, "m");
  io.result("head at the well", h0, "m");
  io.report(kResult, {d, r0, recharge_mm_per_year(n), h, v, rmax, h0});
  return PassEnd::next;
}

}  // namespace

void well_flow(Dialogue& io, const Soil& soil) {
  run_passes([&] { write_entry(io); }, [&] { return pass(io, soil); });
}

}  // namespace quillo
