// Steady vertical flow from or to the groundwater: the pressure head profile
// for one flux, or the heights at which a top pressure head is reached for a
// series of upward fluxes, in a homogeneous soil or a profile of three layers.
#include "unsaturated/steady_flow.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "console/report_rules.hpp"
#include "unsaturated/bound.hpp"
#include "unsaturated/calculators.hpp"
#include "unsaturated/inverse_evaluation.hpp"

namespace quillo {
namespace {

const ProgramFormat kLayerTable(
    "(2X,/,                                                      "
    "2X,'Layer Low Bound theta-r    theta-s    alpha',                 "
    "'       n      expo      conds   ',/,3X,                          "
    "I4,F5.1,2X,6F10.5)");
const ProgramFormat kFlux("(2X,' q= ',F5.2,' cm/day')");
const ProgramFormat kProfileHeading(
    "(2X,/,2X,'Elevation above   pressure head',/,                2X,'water table,cm       cm ')");
const ProgramFormat kProfileRow("(F12.6, 5X, E14.4)");
const ProgramFormat kHeightsHeading(
    "(/,                                                         "
    "' hmin:',E13.5,'  units:cm/d and cm',/,                           "
    "'    q     z               q     z               q     z ')");
const ProgramFormat kPairs("(3(1X,F4.2,2X,F6.1,10X))");
const ProgramFormat kReportTitle("(2X,//,2X,'STEADY-STATE VERTICAL FLOW ')");
const ProgramFormat kConsoleTitle(
    "(//,'  Steady-state vertical flow, ',                         "
    "'UPWARD POSITIVE, DOWNWARD NEGATIVE ',/)");

// Option 1: the rows of the report and the finishing row, elevation upward.
const tables::TableSpec kProfile{
    .what = "profile",
    .title = "Pressure head profile above the water table",
    .columns = {{"z", "cm"}, {"hp", "cm"}},
    .charts = {tables::LineChart{.x = {.column = 1}, .series = {0}}}};

// Option 2: the 25 fluxes and the heights at which the top pressure head is reached.
const tables::TableSpec kHeights{
    .what = "heights",
    .title = "Height above the water table reaching the top pressure head",
    .columns = {{"q", "cm/d"}, {"z", "cm"}},
    .charts = {tables::LineChart{.x = {.column = 0}, .series = {1}}}};

}  // namespace

Profile integrate_profile(Soil& soil, LastEvaluation& last, const Layered* layers, double q, double lim,
                          double first_dz) {
  const HydraulicFunctions functions(soil, last);
  Profile out;
  double dz = first_dz;
  double z = 0;
  double h_last = 0;
  double z_last = 0;
  double h = 0;
  double k = soil.conds;
  if (layers) bound(soil, *layers, 0);
  for (std::int32_t step = 1;; ++step) {
    z = z + dz;
    // Midpoint rule: K half a step up, then the full step with that K.
    const double half = dz * 0.5 * (q / k + 1);
    h = h + half;
    k = functions.at_suction(h).k;
    h = h - half;
    const double dh = (q / k + 1) * dz;
    h = h + dh;

    // Rows thin out as the profile grows: by suction for rising water, by
    // elevation for percolation.
    const bool row_due = q >= 0 ? std::fabs(h - h_last) >= std::fabs(h) / 50 + 2
                                : std::fabs(z - z_last) >= z / 10 + 2;
    if (row_due) {
      out.rows.push_back({z, -h});
      h_last = h;
      z_last = z;
    }
    const bool at_limit = q >= 0 ? h >= -lim : z >= lim;
    if (at_limit) {
      out.end = ProfileEnd::limit;
      break;
    }

    k = functions.at_suction(h).k;
    // Upward flow stalls where K falls far below q; no flux (or no
    // conductivity) keeps the half-centimetre step.
    dz = std::fmin(std::fabs(k / q), 0.5);
    if (dz < double(0.001f) || std::fabs(dh) < double(0.001f)) {
      out.end = ProfileEnd::converged;
      break;
    }
    if (step >= kMaxProfileSteps) {
      out.end = ProfileEnd::step_limit;
      break;
    }
    if (layers) bound(soil, *layers, z);
  }
  out.z = z;
  out.h = h;
  return out;
}

HeadHeight height_of_head(Soil& soil, LastEvaluation& last, const Layered* layers, double q, double hp_top) {
  const HydraulicFunctions functions(soil, last);
  double z = 0;
  if (layers) bound(soil, *layers, 0);
  double h = 0;
  // Suction steps grow with suction, so every top head is reached; dz/dh = K/(K + q).
  do {
    const double dh = h / 400 + double(0.2f);
    h = h + dh / 2;
    const double k = functions.at_suction(h).k;
    h = h + dh / 2;
    z = z + k * dh / (q + k);
    if (layers) bound(soil, *layers, z);
  } while (h < -hp_top);
  return {z, h};
}

std::vector<HeadHeight> heights_of_head(const Soil& soil, LastEvaluation& last, std::span<const double> fluxes,
                                        double hp_top) {
  const HydraulicFunctions functions(soil, last);
  std::vector<HeadHeight> heights(fluxes.size());
  double h = 0;
  // height_of_head's march, with each flux's z as it would have it.
  do {
    const double dh = h / 400 + double(0.2f);
    h = h + dh / 2;
    const double k = functions.at_suction(h).k;
    h = h + dh / 2;
    for (std::size_t j = 0; j < fluxes.size(); ++j) {
      heights[j].z = heights[j].z + k * dh / (fluxes[j] + k);
    }
  } while (h < -hp_top);
  for (HeadHeight& height : heights) height.h = h;
  return heights;
}

namespace {

// Water content halfway between 63 cm and 15800 cm suction, and its pressure head.
double drought_point(const HydraulicFunctions& soil) {
  const double theta63 = soil.at_suction(63).theta;
  const double theta15800 = soil.at_suction(15800).theta;
  return -state_at_water_content(soil, (theta63 - theta15800) * 0.5 + theta15800).h;
}

// Layer 1 is the current soil; layers 2 and 3 are typed.
void enter_layers(Dialogue& io, const Soil& p, Layered& l) {
  io.say({" Parameters given assumed to be valid in lowest layer (1), 3 layers assumed "});
  l.thr[0] = p.thr;
  l.ths[0] = p.ths;
  l.alpha[0] = p.alpha;
  l.n[0] = p.n;
  l.m[0] = p.m;
  l.expo[0] = p.expo;
  l.conds[0] = p.conds;
  for (std::int32_t k = 2; k <= 3; ++k) {
    const int i = k - 1;
    io.say({" Lowest elevation of layer #", k, "(give cm above water table):"});
    io.read("lowest elevation of the layer", l.low_bound[i]);
    io.say({" thr, ths, alpha, n,  expo, conds "});
    if (!io.try_read("layer parameters", l.thr[i], l.ths[i], l.alpha[i], l.n[i], l.expo[i],
                       l.conds[i])) {
      io.say({" Error, please repeat input "});
      k = 1;  // the layer input starts again at layer 2
    }
  }
  for (std::int32_t k = 2; k <= 3; ++k) {
    const int i = k - 1;
    const std::string layer = "layer " + std::to_string(k) + " ";
    io.input(layer + "lowest elevation", l.low_bound[i], "cm");
    io.input(layer + "thr", l.thr[i], "cm3/cm3");
    io.input(layer + "ths", l.ths[i], "cm3/cm3");
    io.input(layer + "alpha", l.alpha[i], "1/cm");
    io.input(layer + "n", l.n[i], "-");
    io.input(layer + "expo", l.expo[i], "-");
    io.input(layer + "Ks", l.conds[i], "cm/d");
  }
  const std::array<FormatItem, 24> items{
      std::int32_t(1), l.low_bound[0], l.thr[0], l.ths[0], l.alpha[0], l.n[0], l.expo[0], l.conds[0],
      std::int32_t(2), l.low_bound[1], l.thr[1], l.ths[1], l.alpha[1], l.n[1], l.expo[1], l.conds[1],
      std::int32_t(3), l.low_bound[2], l.thr[2], l.ths[2], l.alpha[2], l.n[2], l.expo[2], l.conds[2]};
  io.report(kLayerTable, items);
}

void closing(Dialogue& io, Soil& soil, const Layered* layers) {
  io.say({" Job finished, for results see output file "});
  io.say({" ========================================= "});
  io.say({"                                           "});
  if (layers) bound(soil, *layers, 0);  // the soil is layer 1 again
}

// Option 1: the pressure head profile for one flux. Returns false when the
// limit ended it (no closing block then).
bool profile_option(Dialogue& io, Soil& soil, LastEvaluation& last, const Layered* layers) {
  io.say({" flow rate, cm/day : "});
  io.say({" please note: q is positive upward, negative q means downward flow "});
  double q = 0;
  io.read("flow rate", q);
  io.say({" smallest desirable hp in case of q>0 or greatest z in case of q<0 "});
  double lim = 0;
  io.read("limit", lim);
  io.input("flux q (upward positive)", q, "cm/d");
  io.input(q >= 0 ? "smallest pressure head" : "greatest elevation", lim, "cm");

  const double conds = soil.conds;
  double first_dz = conds <= 5 ? 0.25 : 0.5;
  io.report(kFlux, {q});
  io.show_and_report(kProfileHeading);
  // Percolation near Ks in a slowly conducting soil: start with a short step.
  if (conds < 10 && q / conds <= -0.5) {
    io.say({" Warning, soil may get close to saturation and solution might be instable "});
    io.say({" Check: Is K of final hp approaching given q ?"});
    first_dz = double(0.1f);
  }

  const Profile profile = integrate_profile(soil, last, layers, q, lim, first_dz);
  tables::Table rows = io.open_table(kProfile);
  for (const ProfileRow& r : profile.rows) io.report(kProfileRow, {r.z, r.hp}, rows);
  io.result("elevation reached", profile.z, "cm");
  io.result("pressure head there", -profile.h, "cm");

  if (profile.end == ProfileEnd::limit) {
    io.say({" done, limit reached "});
    io.say({" z,h:  ", profile.z, -profile.h});
    io.say({" ====================== "});
    io.say({"                     "});
    if (layers) bound(soil, *layers, 0);
    return false;
  }
  io.show_and_report(kProfileRow, {profile.z, -profile.h}, rows);
  if (q > 0) io.say({"z does not change any more "});
  if (q < 0) io.say({"hp does not change any more "});
  io.say({" continue with any integer"});
  std::int32_t ignored = 0;
  io.read("any integer", ignored);
  return true;
}

// Option 2: the height at which one top pressure head is reached, for 25 upward fluxes.
void heights_option(Dialogue& io, Soil& soil, LastEvaluation& last, const Layered* layers, double hp_dry) {
  double hp_top = 0;
  for (;;) {
    io.say({" Make sure sat.conductivity is given in cm per day!"});
    if (!layers && soil.bimodal == 0) {
      io.say({"For orientation: h of drought point is ", hp_dry, " cm"});
    }
    io.say({" Top boundary pressure head chosen hp= "});
    io.read("top boundary pressure head", hp_top);
    if (hp_top <= -10) break;
    io.say({" wrong value, hp<-30  cm expected"});
  }
  io.input("top pressure head", hp_top, "cm");
  if (!layers && soil.bimodal == 0) io.result("drought point pressure head", hp_dry, "cm");
  std::array<double, 25> fluxes{};
  for (std::int32_t j = 1; j <= 25; ++j) fluxes[j - 1] = double(0.02f) * j;
  // Without layers every flux climbs the same suction steps: K once per step.
  std::vector<HeadHeight> homogeneous;
  if (!layers) homogeneous = heights_of_head(soil, last, fluxes, hp_top);
  std::vector<FormatItem> table;
  for (std::int32_t j = 1; j <= 25; ++j) {
    const double q = fluxes[j - 1];
    const double z = layers ? height_of_head(soil, last, layers, q, hp_top).z : homogeneous[j - 1].z;
    io.say({" q,z ", q, z});
    table.push_back(q);
    table.push_back(z);
  }
  io.show(kHeightsHeading, {hp_top});
  io.show(kPairs, table);
  io.report(kHeightsHeading, {hp_top});
  tables::Table heights = io.open_table(kHeights);
  io.report(kPairs, table, heights);
  io.say({"            "});
}

}  // namespace

void steady_vertical_flow(Dialogue& io, Soil& soil, LastEvaluation& last, Layered& profile) {
  for (;;) {
    write_entry_block(io, {kReportTitle, TitleOrder::report_first, nullptr, &kConsoleTitle});
    io.begin_pass("Steady vertical flow");
    double hp_dry = 0;
    if (soil.bimodal == 0) hp_dry = drought_point(HydraulicFunctions(soil, last));
    profile.low_bound[0] = 0;
    profile.low_bound[1] = 0;
    profile.low_bound[2] = 0;
    profile.low_bound[3] = 10000;

    io.say({" Do you want to take into account layered soil?(0,1)"});
    std::int32_t layered_flag = 0;
    io.read("layered soil answer", layered_flag);
    const bool layered = layered_flag == 1;
    if (layered) {
      if (soil.bimodal == 1) {
        io.say({" Layered soil AND bimodal porosity not implemented"});
        io.say({" Not yet"});
        continue;
      }
      enter_layers(io, soil, profile);
    }

    io.say({"      "});
    io.say({" press 1 for z(h), press  2 for h(z) "});
    io.say({"                      Explanation:   "});
    io.say({" option 1: pressure head h(z) above groundw. table for one chosen value of q "});
    io.say({" option 2 calculates height z for a variety of q using one boundary value of h"});
    std::int32_t option = 0;
    io.read("option", option);
    io.say({"   "});
    const Layered* layers = layered ? &profile : nullptr;
    if (option == 2) {
      heights_option(io, soil, last, layers, hp_dry);
    } else if (!profile_option(io, soil, last, layers)) {
      return;
    }
    closing(io, soil, layers);
    return;
  }
}

}  // namespace quillo
