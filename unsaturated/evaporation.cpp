// Second-stage drying of bare soil: desorption from a soil of uniform water
// content towards a drier surface, with the constant diffusivity of the surface
// water content (rate and cumulative evaporation of the diffusion solution).
#include <cmath>

#include "console/report_rules.hpp"
#include "soil/constants.hpp"
#include "unsaturated/bimodal_refusal.hpp"
#include "unsaturated/calculators.hpp"
#include "unsaturated/inverse_evaluation.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle("(2X,/,2X,'Drying of soils by evaporation ')");
const ProgramFormat kEcho(
    "(/, ' theta inside= ',F7.4, 9X,                              'theta surface=',F7.4,/, "
    "' diff inside= ',E12.4, 5X,              'diff surface =',E12.4, 5X,'time=',F9.4,//,"
    "                       '     time         q            integral q(t)dt ')");
const ProgramFormat kRow("(3X,3E13.5)");

// The rows for one pair of water contents, times in the order typed.
const tables::TableSpec kDrying{
    .what = "drying",
    .title = "Second-stage evaporation over time",
    .columns = {{"t", "d"}, {"q", "cm/d"}, {"E", "cm"}},
    .charts = {tables::LineChart{.what = "rate", .title = "Evaporation rate", .series = {1}, .joined = false},
               tables::LineChart{.what = "cumulative", .title = "Cumulative evaporation", .series = {2},
                                 .joined = false}}};

// The table of the current pair of water contents: a new pair starts a new one.
struct DryingRows {
  tables::Table rows;
  double theta_i = 0;
  double theta_s = 0;
};

void drying_rows_for(Dialogue& io, DryingRows& current, double theta_i, double theta_s, double d_inside,
                     double d_surface) {
  if (!io.exporting() || (current.rows.enabled() && theta_i == current.theta_i && theta_s == current.theta_s)) {
    return;
  }
  io.close_table(current.rows);
  current = {io.open_table(kDrying), theta_i, theta_s};
  io.input("theta inside", theta_i, "cm3/cm3");
  io.input("theta at the surface", theta_s, "cm3/cm3");
  io.result("D inside", d_inside, "cm2/d");
  io.result("D at the surface", d_surface, "cm2/d");
}

enum class Next { restart, leave };

// Diffusivity at a water content, cm2/d.
double diffusivity(const HydraulicFunctions& soil, double theta) {
  return state_at_water_content(soil, theta).diff;
}

// One visit from the title on: rows until the user leaves or a restart is due.
Next drying_dialogue(Dialogue& io, const HydraulicFunctions& soil, DryingTime& time) {
  write_entry_block(io, {kTitle, TitleOrder::console_first, nullptr});
  io.begin_pass("Evaporation");
  if (refuse_bimodal_inverse(io, soil.parameters())) return Next::leave;
  double theta_i = 0;
  double theta_s = 0;
  DryingRows drying;
  for (;;) {
    io.say({"                                       "});
    io.say({" inside theta, theta<0 -->exit "});
    if (!io.try_read("inside water content", theta_i)) return Next::restart;
    if (theta_i <= 0) return Next::leave;
    io.say({" theta at drying surface: "});
    if (!io.try_read("surface water content", theta_s)) return Next::restart;
    if (theta_s <= 0) return Next::leave;

    const double d_surface = diffusivity(soil, theta_s);
    const double d_inside = diffusivity(soil, theta_i);

    // An answer without a value keeps the time left by the last drying or
    // unit-gradient drainage.
    do {
      io.say({" time (days) since 2nd stage drying began : "});
    } while (!io.try_read("time", time.days));
    if (time.days < double(1e-6f)) return Next::restart;

    const double dtheta = theta_i - theta_s;
    io.say({"        time            q       sum (q(t)*dt)"});
    io.report(kEcho, {theta_i, theta_s, d_inside, d_surface, time.days});
    // Only the surface diffusivity enters the solution.
    const double t = time.days;
    const double rate = std::sqrt(d_surface / (pi * t)) * dtheta;
    const double cumulative = std::sqrt(d_surface * t / pi) * 2 * dtheta;
    drying_rows_for(io, drying, theta_i, theta_s, d_inside, d_surface);
    io.show_and_report(kRow, {t, rate, cumulative}, drying.rows);
  }
}

}  // namespace

void evaporation(Dialogue& io, const HydraulicFunctions& soil, DryingTime& time) {
  while (drying_dialogue(io, soil, time) == Next::restart) {
  }
}

}  // namespace quillo
