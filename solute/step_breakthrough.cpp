#include "solute/step_breakthrough.hpp"

#include <cmath>

#include "console/calculators.hpp"
#include "console/session.hpp"
#include "solute/calculator_header.hpp"

namespace quillo {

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

void pass_header(Session& s) {
  static const Format title(
      "(2X,//,2X,'LAPIDUS & AMUNDSON SOLUTE TRANSPORT'              ,/,2X,' STEP INPUT BREAKTHROUGH CURVE ')");
  calculator_header(s, title, TitleFirst::report);
}

void report_column(Session& s, const SoilColumn& c) {
  static const Format block(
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
  s.io.report(block, {c.area, c.flow, c.theta_m, c.dispersivity, c.diffusion, c.velocity, c.deff,
                      c.retardation, c.length});
}

enum class SpanEnd { exit, new_pass };

// The time spans of one pass, one after another, until an exit answer or an
// error that sends the user back to the column data.
SpanEnd serve_spans(Session& s, const SoilColumn& c) {
  static const SpanPrompts prompts{" relative conc. is to calculate for time span",
                                   " beginning at (days) (time<0 -> exit): ", " ending at (days) ",
                                   " Time        Rel. effluent conc. ", false};
  static const Format row("(D12.4,5X,D12.4)");
  for (;;) {
    double t0 = 0;
    double t1 = 0;
    if (!read_span(s, prompts, t0, t1)) return SpanEnd::exit;
    const double pe = column_peclet(c);
    if (pe > 100) {
      s.io.say({" ERROR: v*depth/Deff greater 100 "});
      return SpanEnd::new_pass;
    }
    const double e_peclet = std::exp(pe);
    for (std::int32_t j = 1; j <= 26; ++j) {
      const double t = span_time(j, t0, t1);
      if (!dispersion_spread(c, t)) {
        s.io.say({"ERROR: Deff*R*time smaller than 1E-8 "});
        return SpanEnd::new_pass;
      }
      const double crel = step_concentration(c, e_peclet, t);
      s.io.show(row, {t, crel});
      s.io.report(row, {t, crel});
    }
  }
}

}  // namespace

void step_breakthrough(Session& s) {
  static const ColumnPrompts prompts{" Liquid diffusion coefficient in water, cm2/d: ",
                                     " Water flow, given in cm3/day (amount) ", " immobile water content"};
  for (;;) {
    s.global.task = 15;
    pass_header(s);
    SoilColumn c;
    if (!read_column(s, prompts, c)) return;
    report_column(s, c);
    if (serve_spans(s, c) == SpanEnd::exit) return;
  }
}

}  // namespace quillo
