#include "solute/pulse_breakthrough.hpp"

#include <cmath>

#include "console/report_rules.hpp"
#include "soil/constants.hpp"
#include "solute/calculators.hpp"
#include "solute/column_dialogue.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle("(2X,//,2X,'JURY & SPOSITO PULSE INPUT EFFLUENT ',            'CONCENTRATION')");
const ProgramFormat kBlock(
    "(5X,/,2X,'Jury & Sposito pulse input solute transport',/,   "
    "2x,'Cross-sectional area of soil column:',      T50,F12.4,/,      "
    "2X,'Water flow through soil column cm3/day:',   T50,E12.4,/,      "
    "2x,'Immobile water content cm3/cm3: ',          T50,E12.4,/,      "
    "2X,'Dispersivity, cm',                          T50,E12.4,/,      "
    "2X,'Diffusion coeff. in water, cm2/day:  ',     T50,E12.4,/,      "
    "2X,'Pore water velocity, cm/day: ',             T50,E12.4,/,      "
    "2X,'Eff. dispersion/diffusion coeff., cm2/d:',  T50,E12.4,/,      "
    "2X,'Coefficient of retardation: ',              T50,E12.4,/,      "
    "2X,'Length of soil column, cm: ',               T50,E12.4,/,      "
    "2X,'Pulse mass g/cm2: ',                        T50,E12.4,//,     "
    "2X,'Time (days)    Effluent concentration, g/cm3')");
const ProgramFormat kRow("(E12.4,3X,E12.4)");

// One table per time span, its rows from the start to the end.
const tables::TableSpec kCurve{.what = "breakthrough",
                               .title = "Effluent concentration, pulse input",
                               .columns = {{"t", "d"}, {"c", "g/cm3"}},
                               .charts = {tables::LineChart{.series = {1}}}};

}  // namespace

double pulse_concentration(const SoilColumn& c, double mass, double t) {
  const double travel = c.retardation * c.length - c.velocity * t;
  // The retarded solute disperses as Deff R: the arrival times spread with it.
  return c.retardation * c.length * mass /
         (std::sqrt(t * t * t * 4 * pi * c.deff * c.retardation) * c.velocity * c.theta_m) *
         std::exp(-(travel * travel) / (4 * c.deff * c.retardation * t));
}

namespace {

void header(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::console_first});
}

void report_column(Dialogue& io, const SoilColumn& c, double mass) {
  io.report(kBlock, {c.area, c.flow, c.theta_im, c.dispersivity, c.diffusion, c.velocity, c.deff,
                      c.retardation, c.length, mass});
}

}  // namespace

void pulse_breakthrough(Dialogue& io, const Soil& soil) {
  static const ColumnPrompts prompts{" liquid diffusion coefficient in water, cm2/d: ",
                                     " Water flow, given in cm3/day ", " immobile water content cm3/cm3 "};
  header(io);
  SoilColumn c;
  if (!read_column(io, prompts, c)) return;
  mobilise(c, soil.ths);
  double mass = 0;
  io.say({" Mass of solute pulse, g/cm2 "});
  io.read("mass of solute pulse", mass);
  io.begin_pass("Pulse-input breakthrough");
  record_column(io, c);
  io.input("pulse mass", mass, "g/cm2");
  report_column(io, c, mass);
  // A start at 0 exits too: the pulse solution has no value at t = 0.
  static const SpanPrompts spans{" Relative conc. is being calculated for time span",
                                 " start time, days(time<0 -> exit): ", " end time, days: ",
                                 " Time,days        Effluent conc.g/cm3 ", true};
  for (;;) {
    Span span;
    if (!read_span(io, spans, span)) return;
    const double t0 = span.start;
    const double t1 = span.end;
    io.input("span start", t0, "d");
    io.input("span end", t1, "d");
    tables::Table curve = io.open_table(kCurve);
    for (std::int32_t j = 1; j <= 26; ++j) {
      const double t = span_time(j, t0, t1);
      const double ce = pulse_concentration(c, mass, t);
      io.show_and_report(kRow, {t, ce}, curve);
    }
    io.close_table(curve);
  }
}

}  // namespace quillo
