// Matrix flux potential: the Kirchhoff transform of the conductivity between
// two typed pressure heads, any number of pairs per visit.
#include "console/report_rules.hpp"
#include "soil/quadrature.hpp"
#include "unsaturated/calculators.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle("(2X,/,2X,'Matrix flux potential (Kirchhoff transform)')");
const ProgramFormat kResult("(2X,/,2X,' h_bottom, h_top, phi: ',3E13.4,' cm2/d')");

// One row per computed pair, in the order typed.
const tables::TableSpec kPairs{
    .what = "pairs",
    .title = "Matrix flux potential between two pressure heads",
    .columns = {{"hp bottom", "cm"}, {"hp top", "cm"}, {"phi", "cm2/d"}},
    .charts = {tables::LineChart{.x = {.column = 0, .scale = tables::Scale::log, .negated = true},
                                 .series = {2},
                                 .joined = false}}};

}  // namespace

void flux_potential(Dialogue& io, const HydraulicFunctions& soil) {
  io.say({"  "});
  write_entry_block(io, {kTitle, TitleOrder::report_first, nullptr});
  io.begin_pass("Matrix flux potential");
  tables::Table pairs;
  for (;;) {
    io.say({"  Lower and upper reference pressure head:"});
    double hp1 = 0;
    double hp2 = 0;
    io.read("lower and upper reference pressure heads", hp1, hp2);
    if (hp1 < 0 && hp2 < 0) {
      const double phi = mfp(soil, -hp1, -hp2);
      io.say({" phi=   ", phi, " cm*cm/d"});
      io.open_table_once(pairs, kPairs);
      io.report(kResult, {hp1, hp2, phi}, pairs);
    } else {
      // At or above zero pressure the soil is saturated and phi is just Ks times h.
      io.say({" For zero pressure, please use menu point 8"});
      io.say({" For hp>0 matrix flux potential is given by",
                "(Ks*h).  I am afraid you don`t want to get this "});
    }
    io.say({" Exit from this menu point (no=0, yes=1)? "});
    std::int32_t leave = 0;
    io.read("exit answer", leave);
    if (leave == 1) return;
  }
}

}  // namespace quillo
