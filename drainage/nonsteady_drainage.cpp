// Fall of a groundwater mound between parallel pipe drains: the midpoint
// height follows from the drain discharge of Hooghoudt's steady equation (with
// Moody's equivalent depth for the layer below the drains) and the drainable
// pore space that the soil releases at the depth of the mean water table.
// Lengths in metres, times in days.
#include <cmath>

#include "drainage/calculators.hpp"
#include "drainage/equivalent_depth.hpp"
#include "soil/hydraulic_functions.hpp"

namespace quillo {
namespace {

const ProgramFormat kInput(
    "(/,2X,'Non steady-state drainage ',/,                        2X,"
    "'Ks, m/d                              ',F6.2,/,                2X,"
    "'Drain spacing, m                     ',F6.2,/,                2X,"
    "'drain depth,   m                     ',F6.2,/,                2X,"
    "'Distance drain to impervious stratum ',F6.2,/,                2X,"
    "'Initial water level above drain      ',F6.2,/,                2X,"
    "'Shape factor                         ',F6.2,/,                2X,"
    "'Constant-flux infiltration, m/d      ',F6.4,//,               2X,"
    "'Time,d     HS, m    Discharge, m')");
const ProgramFormat kRow("(2F8.4,4X,E12.4)");

const tables::TableSpec kSeries{
    .what = "series",
    .title = "Falling water table and drain discharge",
    .columns = {{"t", "d"}, {"HS", "m"}, {"W", "m"}},
    .charts = {tables::LineChart{.what = "level", .title = "Water table at the midpoint above the drains",
                                 .series = {1}},
               tables::LineChart{.what = "discharge", .title = "Cumulative drain discharge", .series = {2}}}};

// Latest time (days) the mound is followed: a bound for levels that neither
// turn nor fall below 0.001 m.
constexpr double time_limit = 36500;

struct Drains {
  double ks = 0;  // saturated conductivity, m/d
  double r0 = 0;  // drain tube radius
  double l = 0;   // drain spacing
  double zd = 0;  // drain depth below the surface
  double d = 0;   // drain to impervious stratum
  double h0 = 0;  // initial midpoint height above drain level
  double f = 0;   // mean height over midpoint height (ellipse 0.78, parabola 0.67)
  double qi = 0;  // infiltration at the surface, positive downwards
};

// Drainable pore space with the mean water table at midpoint height hs:
// saturated minus actual water content at a suction equal to its depth.
double drainable_pores(const HydraulicFunctions& soil, const Drains& dr, double hs) {
  return soil.parameters().ths - soil.at_suction(100 * (dr.zd - dr.f * hs)).theta;
}

// Hooghoudt's steady discharge for midpoint height hs.
double discharge(const Drains& dr, double deq, double hs) {
  return 4 * dr.ks * hs * (2 * deq + hs) / (dr.l * dr.l);
}

// The dialogue up to the infiltration flux. False when the soil above the
// drains is unsaturated; a water table above the surface asks again.
bool ask(Dialogue& io, Drains& dr) {
  for (;;) {
    io.say({" Non steady-state drainage "});
    io.say({" Ks  m/d "});
    io.read("saturated conductivity", dr.ks);
    io.say({" Radius of drain tube, m"});
    io.read("radius of drain tube", dr.r0);
    io.say({" Drain spacing (m) and drain depth (m) "});
    io.read("drain spacing and drain depth", dr.l, dr.zd);
    io.say({" Distance drain to impervious stratum, m "});
    io.read("distance drain to impervious stratum", dr.d);
    io.say({" Initial water level at midpoint above drain (m) ",
              "and shape factor (ellipse:0.78, parabola:0.67) "});
    io.read("initial water level and shape factor", dr.h0, dr.f);
    if (dr.h0 <= 0) {
      io.say({" Soil above drain is unsaturated, model applied here", " not valid "});
      return false;
    }
    if (dr.h0 > dr.zd) {
      io.say({" Water table above ground surface, not included "});
      continue;
    }
    dr.qi = 0;
    io.say({" constant-flux infiltration, m/d (q>0) "});
    io.read("constant-flux infiltration", dr.qi);
    return true;
  }
}

}  // namespace

void nonsteady_drainage(Dialogue& io, const HydraulicFunctions& soil) {
  io.begin_pass("Non-steady drainage");
  Drains dr;
  const bool saturated = ask(io, dr);
  io.input("Ks", dr.ks, "m/d");
  io.input("drain radius", dr.r0, "m");
  io.input("drain spacing", dr.l, "m");
  io.input("drain depth", dr.zd, "m");
  io.input("drain above the impervious stratum", dr.d, "m");
  io.input("initial water table above the drains", dr.h0, "m");
  io.input("shape factor", dr.f, "-");
  if (!saturated) return;
  io.input("infiltration", dr.qi, "m/d");
  const double row_step = dr.h0 / 50;

  io.report(kInput, {dr.ks, dr.l, dr.zd, dr.d, dr.h0, dr.f, dr.qi});

  const double deq = equivalent_depth(dr.d, dr.l, dr.r0);
  io.result("equivalent depth", deq, "m");
  tables::Table rows = io.open_table(kSeries);

  // Explicit midpoint scheme; the step grows by 2 % per step.
  double w = 0;
  double dt = double(0.01f);
  double t = 0;
  double acc = 0;
  double hs = dr.h0;
  // Change of the height in the first step: the direction in which the level
  // moves for good, since dH/dt = (qi - q(H)) / (mu f) has no turning solutions.
  double first_dh = 0;
  bool first_step = true;
  for (;;) {
    const double t_before = t;
    t = t + dt;
    const double q1 = discharge(dr, deq, hs);
    const double mu1 = drainable_pores(soil, dr, hs);
    const double hm = hs + (dt / 2) * (dr.qi - q1) / (mu1 * dr.f);
    const double mu2 = drainable_pores(soil, dr, hm);
    const double q2 = discharge(dr, deq, hm);
    const double dh = (dr.qi - q2) * dt / (mu2 * dr.f);
    // A step that turns the level back means it has settled where the drains
    // carry off the infiltration, and the grown step has outrun the scheme:
    // stop before it overshoots.
    if (!first_step && dh * first_dh < 0) {
      io.say({" water table settled, HS(m) ", hs});
      io.say({" Time(d), discharge (m) ", t_before, w});
      io.result("settled water table", hs, "m");
      io.result("end time", t_before, "d");
      io.result("discharge", w, "m");
      return;
    }
    if (first_step) first_dh = dh;
    first_step = false;
    w = w + q2 * dt;
    hs = hs + dh;
    acc = acc + dh;
    // A mean water table at the surface (no pores to drain) or an overflowing
    // step never reaches the normal end.
    const bool broken = !std::isfinite(hs) || !std::isfinite(w) || !std::isfinite(mu1) ||
                        !std::isfinite(mu2) || mu1 <= 0 || mu2 <= 0;
    if (t > time_limit || broken) {
      io.say({" no steady end reached, computation stopped "});
      io.say({" Time(d), discharge (m) ", t, w});
      io.result("end time", t, "d");
      io.result("discharge", w, "m");
      return;
    }
    if (hs < double(0.001f)) {
      io.say({" drainage terminated"});
      io.say({" Time(d), discharge (m) ", t, w});
      io.result("end time", t, "d");
      io.result("discharge", w, "m");
      return;
    }
    if (std::fabs(acc) >= row_step) {
      io.say({" t(d), HS(m), discharge(m) ", t, hs, w});
      io.report(kRow, {t, hs, w}, rows);
      acc = 0;
    }
    dt = dt * double(1.02f);
  }
}

}  // namespace quillo
