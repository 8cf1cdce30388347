#include <cmath>
#include <cstdint>

#include "console/report_rules.hpp"
#include "soil/quadrature.hpp"
#include "unsaturated/calculators.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle(
    "(/,' GREEN & AMPT infiltration into groundwater ',            "
    "'affected sandy and loamy soils')");
const ProgramFormat kHeading(
    "(/,2X,' hpinitial, deltatheta, hF:',/,2X,3F10.3,//,         "
    "2X,' Front depth     time          cumulative infiltration',/,    "
    "2X,'  cm             minutes           cm' )");
const ProgramFormat kRow("(2X,F4.0, 11X,E12.4, 5X,E14.5)");

const tables::TableSpec kFront{
    .what = "front",
    .title = "Green-Ampt wetting front over time",
    .columns = {{"z", "cm"}, {"t", "min"}, {"I", "cm"}},
    .charts = {tables::LineChart{.x = {.column = 1}, .series = {0, 2}}}};

void write_entry(Dialogue& io) {
  io.say({"           "});
  write_entry_block(io, {kTitle, TitleOrder::console_first});
}

// Sharp wetting front below a saturated surface without ponding depth:
// front depth, time to reach it (minutes) and cumulative infiltration.
void front_table(Dialogue& io, double conds, double initial_head, double dtheta, double front_head) {
  tables::Table rows = io.open_table(kFront);
  io.show_and_report(kHeading, {initial_head, dtheta, front_head});
  for (std::int32_t j = 1; j <= 60; ++j) {
    const double z = j;
    const double infiltration = z * dtheta;
    const double t = (z - front_head * std::log(z / front_head + 1)) * dtheta / conds;
    io.show_and_report(kRow, {z, t * 1440, infiltration}, rows);
  }
}

}  // namespace

void green_ampt(Dialogue& io, const HydraulicFunctions& soil) {
  write_entry(io);
  const double conds = soil.parameters().conds;
  for (;;) {
    std::int32_t leave = 0;
    io.say({" Exit from this menu point? (no=0; yes=1) "});
    io.read("exit question", leave);
    if (leave == 1) return;
    io.begin_pass("Green-Ampt infiltration");

    double initial_head = 0;
    io.say({" Soil surface is assumed to be saturated "});
    io.say({" Antecedent pressure head in soil "});
    io.read("antecedent pressure head", initial_head);
    // Behind the front the soil reaches 95 % of saturation.
    const double dtheta = soil.parameters().ths * double(0.95f) - soil.at_suction(-initial_head).theta;

    const double phi = mfp(soil, -initial_head, double(0.1f));
    const double proposed = -phi / conds;
    io.say({" hF after Neumann(19030)Kutilek-Nielsen 1994: ", proposed});

    double typed = 0;
    io.say({" Pressure head at wetting front hF: "});
    io.read("pressure head at wetting front", typed);
    io.input("antecedent pressure head", initial_head, "cm");
    io.input("wetting-front pressure head", std::fabs(typed), "cm");
    io.result("delta theta", dtheta, "cm3/cm3");
    io.result("matrix flux potential", phi, "cm2/d");
    io.result("proposed wetting-front pressure head", proposed, "cm");
    front_table(io, conds, initial_head, dtheta, std::fabs(typed));
  }
}

}  // namespace quillo
