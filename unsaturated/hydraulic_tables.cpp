// Point-by-point look-up of the hydraulic functions of the current soil: for a
// typed pressure head (optionally a table of eleven heads) or for a typed water
// content through the inverse of the retention curve.
#include "unsaturated/hydraulic_tables.hpp"

#include "console/report_rules.hpp"
#include "soil/hydraulic_functions.hpp"
#include "unsaturated/bimodal_refusal.hpp"
#include "unsaturated/calculators.hpp"
#include "unsaturated/inverse_evaluation.hpp"

namespace quillo {
namespace {

const ProgramFormat kTableHeading("(5X,/,8X,'h      theta       eff.sat.    dth/dh       ',    'cond')");
const ProgramFormat kTableRow("(2X,5(E11.4,1X))");
const ProgramFormat kPressBlock(
    "(//,'   PRESSURE HEAD',               T40, E14.6,/,                   "
    "'   WATER CONTENT',               T40, E14.6,/,                   "
    "'   RELATIVE WATER CONTENT',      T40, E14.6,/,                   "
    "'   SPEC. WATER CAPACITY dth/dh', T40, E14.6,/,                   "
    "'   REL. HYDRAULIC CONDUCTIVITY', T40, E14.6,/,                   "
    "'   HYDRAULIC CONDUCTIVITY K',    T40, E14.6,/,                   "
    "'   DIFFUSIVITY',                 T40, E14.6,/)");
const ProgramFormat kHeadTitle("(//,' Soil hydraulic functions of pressure head hp ',/)");
const ProgramFormat kThetaTitle("(//,' Soil hydraulic functions of theta ')");

// Suction on a logarithmic axis: the pressure head column shown negated.
constexpr tables::ChartAxis kSuction{.column = 0, .scale = tables::Scale::log, .negated = true};

// The blocks of typed points, one row each, in the order typed.
const tables::TableSpec kPoints{
    .what = "points",
    .title = "Hydraulic functions at the typed points",
    .columns = {{"h", "cm"}, {"theta", "cm3/cm3"}, {"Se", "-"}, {"C", "1/cm"}, {"Kr", "-"}, {"K", "cm/d"},
                {"D", "cm2/d"}},
    .charts = {tables::LineChart{.what = "points-retention",
                                 .title = "Water content at the typed points",
                                 .x = kSuction,
                                 .series = {1},
                                 .joined = false},
               tables::LineChart{.what = "points-conductivity",
                                 .title = "Conductivity at the typed points",
                                 .x = kSuction,
                                 .series = {5},
                                 .y_scale = tables::Scale::log,
                                 .joined = false}}};

const tables::TableSpec kList{
    .what = "list",
    .title = "Hydraulic functions from the top to the bottom pressure head",
    .columns = {{"h", "cm"}, {"theta", "cm3/cm3"}, {"Se", "-"}, {"C", "1/cm"}, {"K", "cm/d"}},
    .charts = {tables::LineChart{.what = "list-retention", .title = "Retention curve", .x = kSuction, .series = {1}},
               tables::LineChart{.what = "list-conductivity",
                                 .title = "Conductivity curve",
                                 .x = kSuction,
                                 .series = {4},
                                 .y_scale = tables::Scale::log}}};

// Eleven evenly spaced pressure heads from top to bottom (both typed as hp <= 0).
void head_table(Dialogue& io, const HydraulicFunctions& soil) {
  io.say({"  top, bottom  "});
  io.say({"  Both of them should be <0 ! "});
  double top = 0;
  double bottom = 0;
  io.read("top and bottom pressure heads", top, bottom);
  io.input("top pressure head", top, "cm");
  io.input("bottom pressure head", bottom, "cm");
  tables::Table rows = io.open_table(kList);
  io.show_and_report(kTableHeading);
  const double step = (top - bottom) / 10;
  for (std::int32_t j = 1; j <= 11; ++j) {
    const HydraulicState st = soil.at_suction((j - 1) * step - top);
    io.show_and_report(kTableRow, {-st.h, st.theta, st.se, st.cap, st.k}, rows);
  }
  io.close_table(rows);
}

}  // namespace

void press(Dialogue& io, const HydraulicState& st, tables::Table& points) {
  io.open_table_once(points, kPoints);
  io.report_and_show(kPressBlock, {-st.h, st.theta, st.se, st.cap, st.kr, st.k, st.diff}, points);
}

void functions_of_head(Dialogue& io, const HydraulicFunctions& soil) {
  io.show(kHeadTitle);
  io.begin_pass("Hydraulic functions of pressure head");
  tables::Table points;
  for (;;) {
    io.say({" Pressure head(cm):for exit use hp>0,to get a list", " hp>100"});
    double hp = 0;
    io.read("pressure head", hp);
    if (hp > 100) {
      head_table(io, soil);
    } else if (hp > 0) {
      return;
    } else {
      press(io, soil.at_suction(-hp), points);
    }
  }
}

void functions_of_theta(Dialogue& io, const HydraulicFunctions& soil) {
  write_entry_block(io, {kThetaTitle, TitleOrder::console_first, nullptr});
  io.begin_pass("Hydraulic functions of water content");
  if (refuse_bimodal_inverse(io, soil.parameters())) return;
  tables::Table points;
  for (;;) {
    io.say({" Input of theta (cm3/cm3):   "});
    // An answer without a value keeps the water content of the last evaluation.
    io.read("water content", soil.last().theta);
    const double theta = soil.last().theta;
    // Only the open interval has a finite suction on the retention curve.
    if (theta <= soil.parameters().thr || theta >= soil.parameters().ths) {
      io.say({" rejected, must be between theta-r and theta-s  "});
      continue;
    }
    press(io, state_at_water_content(soil, theta), points);
    io.say({"  Exit from this menu item ? (no=0,yes=1)   "});
    std::int32_t leave = 0;
    io.read("exit answer", leave);
    if (leave == 1) return;
  }
}

}  // namespace quillo
