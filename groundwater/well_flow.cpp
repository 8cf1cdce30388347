// Radial symmetric steady-state flow to a single well in a phreatic aquifer
// with recharge: the range of the well and the head at the well pipe. The
// conductivity is the saturated conductivity of the current soil.
#include <cmath>

#include "groundwater/calculators.hpp"
#include "console/report_rules.hpp"
#include "console/session.hpp"
#include "groundwater/calculator_passes.hpp"
#include "groundwater/recharge.hpp"
#include "groundwater/well_head.hpp"

namespace quillo {
namespace {

void write_entry(Session& s) {
  static const Format kTitle("(2X,//,2X,'RADIAL SYMMETRIC STEADY-STATE GROUNDW. FLOW')");
  s.io.report(separator_rule());
  s.io.report(kTitle);
  s.io.show(kTitle);
  s.io.report(asterisk_rule());
}

PassEnd pass(Session& s) {
  // The label of the last value line reaches column 50, so the value field
  // written from T50 replaces its colon.
  static const Format kResult(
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

  const double k = s.soil.conds / 100;

  double d = 0;
  s.io.say({" Thickness of aquifer, m (negative means exit): "});
  if (!s.io.try_read("aquifer thickness", d)) return PassEnd::restart;
  if (d < 0) return PassEnd::leave;

  double r0 = 0;
  s.io.say({" Radius of well pipe, m: "});
  s.io.read("radius of well pipe", r0);

  double recharge = 0;
  s.io.say({" Groundwater recharge mm/year: "});
  if (!s.io.try_read("groundwater recharge", recharge)) return PassEnd::restart;
  const double n = recharge_m_per_day(recharge);

  double h = 0;
  s.io.say({" Hydraulic head prior to pumping, m "});
  s.io.read("head prior to pumping", h);
  const double phih = h * h / 2;

  double v = 0;
  s.io.say({" Required or known volume flow, m3/day: "});
  s.io.say({" Well is origin of r-axis, therefore"});
  s.io.say({" flow from aquifer towards well means V<0 ! "});
  s.io.read("volume flow", v);

  const double rmax = well_range(v, n);
  if (rmax / r0 <= 0) {
    s.io.say({" Error in rO or qN"});
    return PassEnd::restart;
  }
  const double phi0 = well_potential(phih, r0, rmax, v, n, k);
  if (2 * phi0 <= 0) {
    s.io.say({" Phi0 less zero "});
    return PassEnd::restart;
  }
  const double h0 = std::sqrt(2 * phi0);

  s.io.say({"         Rmax(m), H0(m) ", rmax, h0});
  s.io.report(kResult, {d, r0, recharge_mm_per_year(n), h, v, rmax, h0});
  return PassEnd::next;
}

}  // namespace

void well_flow(Session& s) { run_passes(s, write_entry, pass); }

}  // namespace quillo
