// Matrix flux potential: the Kirchhoff transform of the conductivity between
// two typed pressure heads, any number of pairs per visit.
#include "unsaturated/flux_potential.hpp"

#include <span>
#include <string>
#include <variant>

#include "console/report_rules.hpp"
#include "core/answer_lines.hpp"
#include "soil/hydraulic_functions.hpp"
#include "soil/quadrature.hpp"
#include "soil/soil_factory.hpp"
#include "unsaturated/calculators.hpp"

namespace quillo {
namespace flux_potential {

bool integrates(double hp1, double hp2) { return hp1 < 0 && hp2 < 0; }

Result compute(const Soil& soil, double hp1, double hp2) {
  LastEvaluation last;
  const double phi = mfp(HydraulicFunctions(soil, last), -hp1, -hp2);
  return {phi, last.theta};
}

std::array<double, 3> pair_row(double hp1, double hp2, double phi) { return {hp1, hp2, phi}; }

namespace {

enum Table { kPairsTable };

// One row per computed pair, in the order typed.
const tables::TableSpec kPairs{
    .what = "pairs",
    .title = "Matrix flux potential between two pressure heads",
    .columns = {{"hp bottom", "cm"}, {"hp top", "cm"}, {"phi", "cm2/d"}},
    .charts = {tables::LineChart{.x = {.column = 0, .scale = tables::Scale::log, .negated = true},
                                 .series = {2},
                                 .joined = false}}};

// What the dialogue says to a pair it does not integrate.
constexpr std::string_view kZeroPressure = "For zero pressure, please use menu point 8";
constexpr std::string_view kPositivePressure =
    "For hp>0 matrix flux potential is given by(Ks*h).  I am afraid you don`t want to get this";

core::CalculatorSchema make_schema() {
  using core::ValueKind;
  core::CalculatorSchema s;
  s.name = "matrix-flux-potential";
  s.title = "Matrix flux potential";
  s.summary = "Matrix flux potential (Kirchhoff transform of K) between pairs of pressure heads";
  s.topic = core::Topic::unsaturated;
  s.uses_soil = true;
  s.inputs = {
      {"lower_heads", "cm", "lower reference pressure head of each pair (negative), in order", ValueKind::list, {},
       -core::unbounded, 0},
      {"upper_heads", "cm", "upper reference pressure head of each pair (negative), one for each lower head",
       ValueKind::list, {}, -core::unbounded, 0},
  };
  s.tables = {kPairs};
  return s;
}

}  // namespace

const core::CalculatorSchema& schema() {
  static const core::CalculatorSchema s = make_schema();
  return s;
}

void run(const core::NamedInputs& inputs, core::Events& events) {
  const auto made = soil_from_inputs(inputs);
  if (const std::string* why = std::get_if<std::string>(&made)) return events.end(core::Ending::refused, *why);
  const Soil& soil = std::get<Soil>(made);
  const std::span<const double> lower = inputs.list("lower_heads");
  const std::span<const double> upper = inputs.list("upper_heads");
  if (lower.size() != upper.size()) {
    return events.end(core::Ending::refused, "upper_heads: one upper head for each lower head");
  }
  bool open = false;
  std::size_t pairs = 0;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (!integrates(lower[i], upper[i])) {
      events.notice(kZeroPressure);
      events.notice(kPositivePressure);
      continue;
    }
    // The table opens with its first row, as in the dialogue.
    if (!open) pairs = events.table(schema().tables[kPairsTable]);
    open = true;
    events.row(pairs, pair_row(lower[i], upper[i], compute(soil, lower[i], upper[i]).phi));
  }
  events.end(core::Ending::completed, "");
}

std::optional<std::string> dialogue_answers(const core::NamedInputs& inputs) {
  const std::span<const double> lower = inputs.list("lower_heads");
  const std::span<const double> upper = inputs.list("upper_heads");
  // Every pair is followed by the exit question: without a pair there is no way out.
  if (lower.empty() || lower.size() != upper.size()) return std::nullopt;
  core::AnswerLines answers;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    answers.reals({lower[i], upper[i]}).whole(i + 1 == lower.size() ? 1 : 0);
  }
  return answers.text();
}

const core::Calculator& calculator() {
  static const core::Calculator c{schema, run, dialogue_answers};
  return c;
}

}  // namespace flux_potential

namespace {

const ProgramFormat kTitle("(2X,/,2X,'Matrix flux potential (Kirchhoff transform)')");
const ProgramFormat kResult("(2X,/,2X,' h_bottom, h_top, phi: ',3E13.4,' cm2/d')");

}  // namespace

void flux_potential_dialogue(Dialogue& io, const HydraulicFunctions& soil) {
  using namespace flux_potential;
  const core::CalculatorSchema& s = schema();
  io.say({"  "});
  write_entry_block(io, {kTitle, TitleOrder::report_first, nullptr});
  io.begin_pass(s.title);
  tables::Table pairs;
  for (;;) {
    io.say({"  Lower and upper reference pressure head:"});
    double hp1 = 0;
    double hp2 = 0;
    io.read("lower and upper reference pressure heads", hp1, hp2);
    if (integrates(hp1, hp2)) {
      const Result r = compute(soil.parameters(), hp1, hp2);
      soil.last().theta = r.last_theta;
      io.say({" phi=   ", r.phi, " cm*cm/d"});
      io.open_table_once(pairs, s.tables[kPairsTable]);
      const std::array<double, 3> row = pair_row(hp1, hp2, r.phi);
      io.report(kResult, {row[0], row[1], row[2]}, pairs);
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
