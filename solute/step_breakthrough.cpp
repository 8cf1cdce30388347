#include "solute/step_breakthrough.hpp"

#include <cmath>
#include <optional>

#include "console/dialogue_events.hpp"
#include "console/report_rules.hpp"
#include "core/answer_lines.hpp"
#include "soil/soil_factory.hpp"
#include "solute/calculators.hpp"
#include "solute/column_dialogue.hpp"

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

namespace step_breakthrough {
namespace {

core::CalculatorSchema make_schema() {
  core::CalculatorSchema s;
  s.name = "step-input-breakthrough";
  s.title = "Step-input breakthrough";
  s.summary = "Relative effluent concentration of a soil column after a step input, for time spans";
  s.topic = core::Topic::solute;
  s.uses_soil = true;  // the mobile water content is the soil's ths minus the immobile one
  add_column_specs(s);
  add_span_specs(s);
  s.results.push_back({"peclet", "-", "column Peclet number v L / Deff (above 100 refused)", "column Peclet number"});
  // One table per span, its rows from the start to the end.
  s.tables = {tables::TableSpec{.what = "breakthrough",
                                .title = "Relative effluent concentration, step input",
                                .columns = {{"t", "d"}, {"C/C0", "-"}},
                                .charts = {tables::LineChart{.series = {1}}}}};
  return s;
}

}  // namespace

const core::CalculatorSchema& schema() {
  static const core::CalculatorSchema s = make_schema();
  return s;
}

void publish(const SoilColumn& c, core::Events& events) {
  const core::CalculatorSchema& s = schema();
  publish_column_inputs(s, c, events);
  publish_column_results(s, c, events);
  events.result(*s.result("peclet"), column_peclet(c));
}

void publish_span(const Span& span, core::Events& events) { quillo::publish_span(schema(), span, events); }

void run(const core::NamedInputs& inputs, core::Events& events) {
  const auto soil = soil_from_inputs(inputs);
  if (const std::string* why = std::get_if<std::string>(&soil)) return events.end(core::Ending::refused, *why);
  SoilColumn c = column_from_inputs(inputs);
  if (c.dispersivity < 0) {
    return events.end(core::Ending::refused, "dispersivity: a negative dispersivity leaves the calculator");
  }
  const auto spans = spans_from_inputs(inputs);
  if (const std::string* why = std::get_if<std::string>(&spans)) return events.end(core::Ending::refused, *why);
  for (const Span& s : std::get<std::vector<Span>>(spans)) {
    if (s.start < 0) return events.end(core::Ending::refused, "span_start: a negative start leaves the calculator");
    if (s.end <= 0) return events.end(core::Ending::refused, "span_end: an end of zero or less leaves the calculator");
  }
  mobilise(c, std::get<Soil>(soil).ths);
  publish(c, events);
  const tables::TableSpec& curve = schema().tables[0];
  for (const Span& s : std::get<std::vector<Span>>(spans)) {
    publish_span(s, events);
    std::optional<std::size_t> id;  // a span refused at its first row has no table
    const SpanEnd end = span(c, s, [&](const Row& row) {
      if (!id) id = events.table(curve);
      const double values[] = {row.t, row.concentration};
      events.row(*id, values);
    });
    if (end.ending != core::Ending::completed) return events.end(end.ending, end.message);
  }
  events.end(core::Ending::completed, "");
}

std::optional<std::string> dialogue_answers(const core::NamedInputs& inputs) {
  core::AnswerLines answers;
  column_answers(inputs, answers);
  span_answers(inputs, answers);
  answers.reals({-1});  // a negative start leaves
  return answers.text();
}

const core::Calculator& calculator() {
  static const core::Calculator c{schema, run, dialogue_answers};
  return c;
}

}  // namespace step_breakthrough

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

void pass_header(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::report_first});
}

void report_column(Dialogue& io, const SoilColumn& c) {
  io.report(kBlock, {c.area, c.flow, c.theta_m, c.dispersivity, c.diffusion, c.velocity, c.deff,
                      c.retardation, c.length});
}

enum class SpansEnd { exit, new_pass };

// The time spans of one pass, one after another, until an exit answer or an
// error that sends the user back to the column data.
SpansEnd serve_spans(Dialogue& io, const SoilColumn& c, core::Events& events) {
  using namespace step_breakthrough;
  static const SpanPrompts prompts{" relative conc. is to calculate for time span",
                                   " beginning at (days) (time<0 -> exit): ", " ending at (days) ",
                                   " Time        Rel. effluent conc. ", false};
  for (;;) {
    Span s;
    if (!read_span(io, prompts, s)) return SpansEnd::exit;
    publish_span(s, events);
    tables::Table curve;
    const SpanEnd end = span(c, s, [&](const Row& row) {
      io.open_table_once(curve, schema().tables[0]);
      io.show_and_report(kRow, {row.t, row.concentration}, curve);
    });
    if (end.message == kPecletAbove100) {
      io.say({" ERROR: v*depth/Deff greater 100 "});
      return SpansEnd::new_pass;
    }
    if (end.message == kNoSpread) {
      io.say({"ERROR: Deff*R*time smaller than 1E-8 "});
      return SpansEnd::new_pass;
    }
    io.close_table(curve);
  }
}

}  // namespace

void step_breakthrough_dialogue(Dialogue& io, const Soil& soil) {
  static const ColumnPrompts prompts{" Liquid diffusion coefficient in water, cm2/d: ",
                                     " Water flow, given in cm3/day (amount) ", " immobile water content"};
  for (;;) {
    pass_header(io);
    SoilColumn c;
    if (!read_column(io, prompts, c)) return;
    mobilise(c, soil.ths);
    io.begin_pass(step_breakthrough::schema().title);
    DialogueEvents events(io);
    step_breakthrough::publish(c, events);
    report_column(io, c);
    if (serve_spans(io, c, events) == SpansEnd::exit) return;
  }
}

}  // namespace quillo
