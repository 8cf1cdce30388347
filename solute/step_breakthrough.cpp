#include "solute/step_breakthrough.hpp"

#include <cmath>

#include "console/report_rules.hpp"
#include "solute/calculators.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle(
    "(2X,//,2X,'LAPIDUS & AMUNDSON SOLUTE TRANSPORT'              ,/,2X,' STEP INPUT BREAKTHROUGH CURVE ')");
const ProgramFormat kBlock(
    "(5X,/,                                                      "
    "2X,'Cross-sectional area of soil column: ',         T50,E12.4,/,  "
    "2x,'Water flow, cm3/day: ',                         T50,E12.4,/,  "
    "2x,'Mobile water content cm3/cm3 :',                T50,E12.4,/,  "
    "2X,'Dispersivity, cm',                              T50,E12.4,/,  "
    "2X,'Diffusion coefficient in bulk water, cm2/day: ',T50,E12.4,/,  "
    "2X,'Pore water velocity, cm/day: ',                 T50,E12.4,/,  "
    "2X,'Eff. disp./diff. coefficient, cm2/day:',        T50,E12.4,/,  "
    "2X,'Coefficient of retardation: ',                  T50,E12.4,/,  "
    "2X,'Length of soil column, cm: ',                   T50,E12.4,//, "
    "2X,'Time (days)    Relative effluent concentration')");
const ProgramFormat kRow("(D12.4,5X,D12.4)");

// One table per time span, its rows from the start to the end.
const tables::TableSpec kCurve{.what = "breakthrough",
                               .title = "Relative effluent concentration, step input",
                               .columns = {{"t", "d"}, {"C/C0", "-"}},
                               .charts = {tables::LineChart{.series = {1}}}};

}  // namespace

double column_peclet(const SoilColumn& c) { return c.velocity * c.length / c.deff; }

bool dispersion_spread(const SoilColumn& c, double t) { return c.deff * c.retardation * t > 1e-8; }

double step_concentration(const SoilColumn& c, double e_peclet, double t) {
  const double d1 = c.retardation * c.length - c.velocity * t;
  const double d2 = c.retardation * c.length + c.velocity * t;
  const double w = 2 * std::sqrt(c.deff * c.retardation * t);
  // erfc directly, not 1 - erf: exp(Pe) (up to 2.7e43 at Pe = 100) multiplies
  // the second term, so only a complementary error function that is accurate
  // in relative terms keeps the curve between 0 and 1.
  return double(0.5f) * std::erfc(d1 / w) + double(0.5f) * e_peclet * std::erfc(d2 / w);
}

namespace {

void pass_header(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::report_first});
}

void report_column(Dialogue& io, const SoilColumn& c) {
  io.report(kBlock, {c.area, c.flow, c.theta_m, c.dispersivity, c.diffusion, c.velocity, c.deff,
                      c.retardation, c.length});
}

enum class SpanEnd { exit, new_pass };

// The time spans of one pass, one after another, until an exit answer or an
// error that sends the user back to the column data.
SpanEnd serve_spans(Dialogue& io, const SoilColumn& c) {
  static const SpanPrompts prompts{" relative conc. is to calculate for time span",
                                   " beginning at (days) (time<0 -> exit): ", " ending at (days) ",
                                   " Time        Rel. effluent conc. ", false};
  for (;;) {
    double t0 = 0;
    double t1 = 0;
    if (!read_span(io, prompts, t0, t1)) return SpanEnd::exit;
    const double pe = column_peclet(c);
    if (pe > 100) {
      io.say({" ERROR: v*depth/Deff greater 100 "});
      return SpanEnd::new_pass;
    }
    const double e_peclet = std::exp(pe);
    tables::Table curve;
    for (std::int32_t j = 1; j <= 26; ++j) {
      const double t = span_time(j, t0, t1);
      if (!dispersion_spread(c, t)) {
        io.say({"ERROR: Deff*R*time smaller than 1E-8 "});
        return SpanEnd::new_pass;
      }
      const double crel = step_concentration(c, e_peclet, t);
      io.open_table_once(curve, kCurve);
      io.show_and_report(kRow, {t, crel}, curve);
    }
    io.close_table(curve);
  }
}

}  // namespace

void step_breakthrough(Dialogue& io, const Soil& soil) {
  static const ColumnPrompts prompts{" Liquid diffusion coefficient in water, cm2/d: ",
                                     " Water flow, given in cm3/day (amount) ", " immobile water content"};
  for (;;) {
    pass_header(io);
    SoilColumn c;
    if (!read_column(io, soil, prompts, c)) return;
    io.begin_pass("Step-input breakthrough");
    record_column(io, c);
    io.result("column Peclet number", column_peclet(c), "-");
    report_column(io, c);
    if (serve_spans(io, c) == SpanEnd::exit) return;
  }
}

}  // namespace quillo
