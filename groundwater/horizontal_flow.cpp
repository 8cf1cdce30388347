// Horizontal steady-state groundwater flow between a head boundary at x = 0
// and a head or flux boundary at x = R, with uniform recharge. The conductivity
// is the saturated conductivity of the current soil.
#include <cstdint>

#include "aquifer/girinski.hpp"
#include "console/passes.hpp"
#include "console/report_rules.hpp"
#include "groundwater/calculators.hpp"
#include "groundwater/recharge.hpp"
#include "groundwater/strip_flow.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle("(/,' Horizontal steady-state groundwater flow ')");
const ProgramFormat kBlankLine("('                                                 ')");
const ProgramFormat kHeader("(5X,/,5X,'x (m)         Hx (m)       Qx (m*m/day)')");
const ProgramFormat kRow("(2X,F8.2,6X,F8.2,6X, E13.5)");
const ProgramFormat kInput(
    "(                                                           "
    "2X,' Thickness of aquifer, meters: ',            T50,F6.1,/,      "
    "2X,' Groundwater recharge, mm /year: ',          T50,E12.3,/,     "
    "2X,' Pressure head at x=0, m: ',                 T50,F7.2,/,      "
    "2X,' Distance between boundaries, m: ',          T50,F8.1,/,      "
    "2X,' B.c. at x=R (1=pressure gead,2=flux b.c.):',T50,I3,/,        "
    "2X,' Pressure head at x=R, m:',                  T50,F7.2)");

const tables::TableSpec kProfile{
    .what = "profile",
    .title = "Head and specific flow between the boundaries",
    .columns = {{"x", "m"}, {"H", "m"}, {"Q", "m2/d"}},
    .charts = {tables::LineChart{.what = "head", .title = "Hydraulic head", .series = {1}},
               tables::LineChart{.what = "flow", .title = "Specific flow", .series = {2}}}};

void write_entry(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::console_first, &kBlankLine});
}

// The boundary choice repeats its prompt until it can be read.
std::int32_t read_boundary_kind(Dialogue& io) {
  std::int32_t bc = 0;
  do {
    io.say({" Hydraulic head boundary condition at x=R?(0=no,1=yes)"});
  } while (!io.try_read("boundary condition at x=R", bc));
  return bc;
}

double read_head_at_r(Dialogue& io) {
  double hr = 0;
  do {
    io.say({" Hydraulic  head at R (m):"});
  } while (!io.try_read("head at x=R", hr));
  return hr;
}

void write_profile(Dialogue& io, double d, double phi0, double phir, double r, double k, double n) {
  tables::Table rows = io.open_table(kProfile);
  io.show_and_report(kHeader);
  for (int j = 1; j <= 16; ++j) {
    const double x = (j - 1) * r / 15;
    const double phi = strip_potential(phi0, phir, r, k, n, x);
    const double q = strip_flow(phi0, phir, r, k, n, x);
    const double h = strip_head(phi, d);
    io.show_and_report(kRow, {x, h, q}, rows);
  }
}

PassEnd pass(Dialogue& io, const Soil& soil) {

  double d = 0;
  io.say({" Thickness of aquifer, m (negative means exit): "});
  if (!io.try_read("aquifer thickness", d)) return PassEnd::restart;
  if (d < 0) return PassEnd::leave;
  io.begin_pass("Horizontal groundwater flow");
  io.input("aquifer thickness", d, "m");

  double recharge = 0;
  io.say({" Groundwater recharge mm/year: "});
  if (!io.try_read("groundwater recharge", recharge)) return PassEnd::restart;
  io.input("recharge", recharge, "mm/year");
  const double n = recharge_m_per_day(recharge);
  const double k = soil.conds / 100;

  double h0 = 0;
  io.say({" Hydraulic head at position x=0, meter "});
  if (!io.try_read("head at x=0", h0)) return PassEnd::restart;
  io.input("head at x=0", h0, "m");
  const double phi0 = girinski_potential(h0, d);
  io.say({" phi0= ", phi0});

  double r = 0;
  io.say({" distance between left and right boundary R, m "});
  io.read("distance R", r);
  io.input("distance R", r, "m");

  std::int32_t bc = read_boundary_kind(io);
  double hr = 0;
  double phir = 0;
  if (bc == 1) {
    hr = read_head_at_r(io);
    io.input("head at x=R", hr, "m");
    phir = girinski_potential(hr, d);
  } else {
    bc = 2;
    double qr = 0;
    io.say({" spec.water flow at position R, m*m/day "});
    io.read("specific flow at x=R", qr);
    io.input("specific flow at x=R", qr, "m2/d");
    phir = strip_potential_for_flux(phi0, r, qr, k, n);
    hr = girinski_head(phir, d);
    io.result("head at x=R", hr, "m");
  }
  io.say({" phiR= ", phir});
  io.result("conductivity", k, "m/d");
  io.result("potential at x=0", phi0, "m2");
  io.result("potential at x=R", phir, "m2");

  // Only a phreatic strip has this divide, and only strictly inside it.
  const double xd = water_divide(h0, hr, r, k, n);
  if (h0 < d && hr < d && 0 < xd && xd < r) {
    io.say({" water divide at ", xd, " m"});
    io.result("water divide", xd, "m");
  }

  io.report(kInput, {d, recharge_mm_per_year(n), h0, r, bc, hr});
  write_profile(io, d, phi0, phir, r, k, n);
  return PassEnd::next;
}

}  // namespace

void horizontal_flow(Dialogue& io, const Soil& soil) {
  run_passes([&] { write_entry(io); }, [&] { return pass(io, soil); });
}

}  // namespace quillo
