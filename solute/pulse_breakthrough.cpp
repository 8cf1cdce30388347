#include "solute/pulse_breakthrough.hpp"

#include <cmath>

#include "console/dialogue_events.hpp"
#include "console/report_rules.hpp"
#include "core/answer_lines.hpp"
#include "soil/constants.hpp"
#include "soil/soil_factory.hpp"
#include "solute/calculators.hpp"
#include "solute/column_dialogue.hpp"

namespace quillo {

double pulse_concentration(const SoilColumn& c, double mass, double t) {
  const double travel = c.retardation * c.length - c.velocity * t;
  // The retarded solute disperses as Deff R: the arrival times spread with it.
  return c.retardation * c.length * mass /
         (std::sqrt(t * t * t * 4 * pi * c.deff * c.retardation) * c.velocity * c.theta_m) *
         std::exp(-(travel * travel) / (4 * c.deff * c.retardation * t));
}

namespace pulse_breakthrough {
namespace {

core::CalculatorSchema make_schema() {
  core::CalculatorSchema s;
  s.name = "pulse-input-breakthrough";
  s.title = "Pulse-input breakthrough";
  s.summary = "Effluent concentration of a soil column after a solute pulse at its inlet, for time spans";
  s.topic = core::Topic::solute;
  s.uses_soil = true;  // the mobile water content is the soil's ths minus the immobile one
  add_column_specs(s);
  s.inputs.push_back({"mass", "g/cm2", "mass of the solute pulse per unit area of the column", core::ValueKind::number,
                      {}, 0, core::unbounded, {}, "pulse mass"});
  add_span_specs(s);
  // One table per span, its rows from the start to the end.
  s.tables = {tables::TableSpec{.what = "breakthrough",
                                .title = "Effluent concentration, pulse input",
                                .columns = {{"t", "d"}, {"c", "g/cm3"}},
                                .charts = {tables::LineChart{.series = {1}}}}};
  return s;
}

}  // namespace

const core::CalculatorSchema& schema() {
  static const core::CalculatorSchema s = make_schema();
  return s;
}

void publish(const SoilColumn& c, double mass, core::Events& events) {
  const core::CalculatorSchema& s = schema();
  publish_column_inputs(s, c, events);
  events.input(*s.input("mass"), mass);
  publish_column_results(s, c, events);
}

void publish_span(const Span& span, core::Events& events) { quillo::publish_span(schema(), span, events); }

void run(const core::NamedInputs& inputs, core::Events& events) {
  const auto soil = soil_from_inputs(inputs);
  if (const std::string* why = std::get_if<std::string>(&soil)) return events.end(core::Ending::refused, *why);
  SoilColumn c = column_from_inputs(inputs);
  if (c.dispersivity < 0) {
    return events.end(core::Ending::refused, "dispersivity: a negative dispersivity leaves the calculator");
  }
  const double mass = inputs.number("mass");
  const auto spans = spans_from_inputs(inputs);
  if (const std::string* why = std::get_if<std::string>(&spans)) return events.end(core::Ending::refused, *why);
  for (const Span& s : std::get<std::vector<Span>>(spans)) {
    // The pulse solution has no value at t = 0: a start of 0 leaves too.
    if (s.start <= 0) {
      return events.end(core::Ending::refused, "span_start: a start of zero or less leaves the calculator");
    }
    if (s.end <= 0) return events.end(core::Ending::refused, "span_end: an end of zero or less leaves the calculator");
  }
  mobilise(c, std::get<Soil>(soil).ths);
  publish(c, mass, events);
  const tables::TableSpec& curve = schema().tables[0];
  for (const Span& s : std::get<std::vector<Span>>(spans)) {
    publish_span(s, events);
    const std::size_t id = events.table(curve);
    span(c, mass, s, [&](const Row& row) {
      const double values[] = {row.t, row.concentration};
      events.row(id, values);
    });
  }
  events.end(core::Ending::completed, "");
}

std::optional<std::string> dialogue_answers(const core::NamedInputs& inputs) {
  core::AnswerLines answers;
  column_answers(inputs, answers);
  answers.reals({inputs.number("mass")});
  span_answers(inputs, answers);
  answers.reals({-1});  // a negative start leaves
  return answers.text();
}

const core::Calculator& calculator() {
  static const core::Calculator c{schema, run, dialogue_answers};
  return c;
}

}  // namespace pulse_breakthrough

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

void header(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::console_first});
}

void report_column(Dialogue& io, const SoilColumn& c, double mass) {
  io.report(kBlock, {c.area, c.flow, c.theta_im, c.dispersivity, c.diffusion, c.velocity, c.deff,
                      c.retardation, c.length, mass});
}

}  // namespace

void pulse_breakthrough_dialogue(Dialogue& io, const Soil& soil) {
  using namespace pulse_breakthrough;
  static const ColumnPrompts prompts{" liquid diffusion coefficient in water, cm2/d: ",
                                     " Water flow, given in cm3/day ", " immobile water content cm3/cm3 "};
  header(io);
  SoilColumn c;
  if (!read_column(io, prompts, c)) return;
  mobilise(c, soil.ths);
  double mass = 0;
  io.say({" Mass of solute pulse, g/cm2 "});
  io.read("mass of solute pulse", mass);
  io.begin_pass(schema().title);
  DialogueEvents events(io);
  publish(c, mass, events);
  report_column(io, c, mass);
  // A start at 0 exits too: the pulse solution has no value at t = 0.
  static const SpanPrompts spans{" Relative conc. is being calculated for time span",
                                 " start time, days(time<0 -> exit): ", " end time, days: ",
                                 " Time,days        Effluent conc.g/cm3 ", true};
  for (;;) {
    Span s;
    if (!read_span(io, spans, s)) return;
    publish_span(s, events);
    tables::Table curve = io.open_table(schema().tables[0]);
    span(c, mass, s, [&](const Row& row) { io.show_and_report(kRow, {row.t, row.concentration}, curve); });
    io.close_table(curve);
  }
}

}  // namespace quillo
