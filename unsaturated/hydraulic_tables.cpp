// Point-by-point look-up of the hydraulic functions of the current soil: for a
// typed pressure head (optionally a table of eleven heads) or for a typed water
// content through the inverse of the retention curve.
#include "unsaturated/hydraulic_tables.hpp"

#include <span>
#include <string>
#include <variant>

#include "console/report_rules.hpp"
#include "core/answer_lines.hpp"
#include "soil/hydraulic_functions.hpp"
#include "soil/soil_factory.hpp"
#include "unsaturated/bimodal_refusal.hpp"
#include "unsaturated/calculators.hpp"

namespace quillo {
namespace {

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

}  // namespace

std::array<double, 7> point_row(const HydraulicState& st) {
  return {-st.h, st.theta, st.se, st.cap, st.kr, st.k, st.diff};
}

namespace functions_of_head {

HydraulicState at_head(const Soil& soil, double hp) { return vangen_from_suction(soil, -hp); }

std::array<double, 5> list_row(const HydraulicState& st) { return {-st.h, st.theta, st.se, st.cap, st.k}; }

namespace {

enum In { kHeads, kHeadTable, kTop, kBottom };
enum Table { kPointsTable, kListTable };

core::CalculatorSchema make_schema() {
  using core::InputSpec;
  using core::ValueKind;
  const core::Applies with_table{"head_table", {1}};
  core::CalculatorSchema s;
  s.name = "hydraulic-functions-of-pressure-head";
  s.title = "Hydraulic functions of pressure head";
  s.summary = "Water content, saturation, capacity, conductivity and diffusivity at pressure heads";
  s.topic = core::Topic::unsaturated;
  s.uses_soil = true;
  s.inputs = {
      {"heads", "cm", "pressure heads (0 or negative) of the points looked up, in order", ValueKind::list, {},
       -core::unbounded, 0},
      {"head_table", "", "1: also the table of eleven pressure heads from top to bottom; 0: none",
       ValueKind::integer, 0.0, 0, 1},
      {"top", "cm", "first pressure head of the table (negative)", ValueKind::number, {}, -core::unbounded, 0,
       with_table, "top pressure head"},
      {"bottom", "cm", "last pressure head of the table (negative)", ValueKind::number, {}, -core::unbounded, 0,
       with_table, "bottom pressure head"},
  };
  s.tables = {kPoints, kList};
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
  const core::CalculatorSchema& s = schema();
  const std::span<const double> heads = inputs.list("heads");
  for (const double hp : heads) {
    if (hp > 0) return events.end(core::Ending::refused, "heads: a positive pressure head leaves the calculator");
  }
  if (!heads.empty()) {
    const std::size_t points = events.table(s.tables[kPointsTable]);
    for (const double hp : heads) events.row(points, point_row(at_head(soil, hp)));
  }
  if (inputs.integer("head_table") == 1) {
    const double top = inputs.number("top");
    const double bottom = inputs.number("bottom");
    events.input(s.inputs[kTop], top);
    events.input(s.inputs[kBottom], bottom);
    const std::size_t rows = events.table(s.tables[kListTable]);
    list(soil, top, bottom, [&](const HydraulicState& st) { events.row(rows, list_row(st)); });
  }
  events.end(core::Ending::completed, "");
}

std::optional<std::string> dialogue_answers(const core::NamedInputs& inputs) {
  core::AnswerLines answers;
  for (const double hp : inputs.list("heads")) answers.reals({hp});
  // A head above 100 asks for the table's ends; one above 0 leaves.
  if (inputs.integer("head_table") == 1) answers.reals({101}).reals({inputs.number("top"), inputs.number("bottom")});
  answers.reals({1});
  return answers.text();
}

const core::Calculator& calculator() {
  static const core::Calculator c{schema, run, dialogue_answers};
  return c;
}

}  // namespace functions_of_head

namespace functions_of_theta {

bool accepts(const Soil& soil, double theta) { return !(theta <= soil.thr || theta >= soil.ths); }

HydraulicState at_water_content(const Soil& soil, double theta) {
  return vangen_from_water_content(soil, theta).value();
}

namespace {

enum Table { kPointsTable };

constexpr std::string_view kRejected = "rejected, must be between theta-r and theta-s";

core::CalculatorSchema make_schema() {
  using core::ValueKind;
  core::CalculatorSchema s;
  s.name = "hydraulic-functions-of-water-content";
  s.title = "Hydraulic functions of water content";
  s.summary = "Pressure head, saturation, capacity, conductivity and diffusivity at water contents";
  s.topic = core::Topic::unsaturated;
  s.uses_soil = true;
  s.inputs = {
      {"water_contents", "cm3/cm3", "water contents of the points looked up, between thr and ths, in order",
       ValueKind::list, {}, 0, 1},
  };
  s.tables = {kPoints};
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
  if (refuses_bimodal_inverse(soil)) return events.end(core::Ending::refused, kNoBimodalInverse);
  bool open = false;
  std::size_t points = 0;
  for (const double theta : inputs.list("water_contents")) {
    if (!accepts(soil, theta)) {
      events.notice(kRejected);
      continue;
    }
    // The table opens with its first row, as in the dialogue.
    if (!open) points = events.table(schema().tables[kPointsTable]);
    open = true;
    events.row(points, point_row(at_water_content(soil, theta)));
  }
  events.end(core::Ending::completed, "");
}

std::optional<std::string> dialogue_answers(const core::NamedInputs& inputs) {
  const auto made = soil_from_inputs(inputs);
  if (!std::holds_alternative<Soil>(made)) return std::nullopt;
  const Soil& soil = std::get<Soil>(made);
  const std::span<const double> thetas = inputs.list("water_contents");
  // Only an accepted water content is followed by the exit question: the
  // dialogue is left after the last one, which must be accepted.
  if (thetas.empty() || !accepts(soil, thetas.back())) return std::nullopt;
  core::AnswerLines answers;
  for (std::size_t i = 0; i < thetas.size(); ++i) {
    answers.reals({thetas[i]});
    if (accepts(soil, thetas[i])) answers.whole(i + 1 == thetas.size() ? 1 : 0);
  }
  return answers.text();
}

const core::Calculator& calculator() {
  static const core::Calculator c{schema, run, dialogue_answers};
  return c;
}

}  // namespace functions_of_theta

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

// The evaluation's water content is what the run keeps for later calculators.
const HydraulicState& kept(const HydraulicFunctions& soil, const HydraulicState& st) {
  soil.last().theta = st.theta;
  return st;
}

// press: writes the state as one block, to the report and then to the
// console; the block is a row of the table of typed points, which opens with
// its first row.
void press(Dialogue& io, const HydraulicState& st, tables::Table& points, const tables::TableSpec& spec) {
  io.open_table_once(points, spec);
  const std::array<double, 7> r = point_row(st);
  io.report_and_show(kPressBlock, {r[0], r[1], r[2], r[3], r[4], r[5], r[6]}, points);
}

// Eleven evenly spaced pressure heads from top to bottom (both typed as hp <= 0).
void head_table(Dialogue& io, const HydraulicFunctions& soil) {
  using namespace functions_of_head;
  const core::CalculatorSchema& s = schema();
  io.say({"  top, bottom  "});
  io.say({"  Both of them should be <0 ! "});
  double top = 0;
  double bottom = 0;
  io.read("top and bottom pressure heads", top, bottom);
  io.input(s.inputs[kTop], top);
  io.input(s.inputs[kBottom], bottom);
  tables::Table rows = io.open_table(s.tables[kListTable]);
  io.show_and_report(kTableHeading);
  list(soil.parameters(), top, bottom, [&](const HydraulicState& st) {
    const std::array<double, 5> r = list_row(kept(soil, st));
    io.show_and_report(kTableRow, {r[0], r[1], r[2], r[3], r[4]}, rows);
  });
  io.close_table(rows);
}

}  // namespace

void functions_of_head_dialogue(Dialogue& io, const HydraulicFunctions& soil) {
  using namespace functions_of_head;
  const core::CalculatorSchema& s = schema();  // its title names the pass
  io.show(kHeadTitle);
  io.begin_pass(s.title);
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
      press(io, kept(soil, at_head(soil.parameters(), hp)), points, s.tables[kPointsTable]);
    }
  }
}

void functions_of_theta_dialogue(Dialogue& io, const HydraulicFunctions& soil) {
  using namespace functions_of_theta;
  const core::CalculatorSchema& s = schema();
  write_entry_block(io, {kThetaTitle, TitleOrder::console_first, nullptr});
  io.begin_pass(s.title);
  if (refuse_bimodal_inverse(io, soil.parameters())) return;
  tables::Table points;
  for (;;) {
    io.say({" Input of theta (cm3/cm3):   "});
    // An answer without a value keeps the water content of the last evaluation.
    io.read("water content", soil.last().theta);
    const double theta = soil.last().theta;
    if (!accepts(soil.parameters(), theta)) {
      io.say({" rejected, must be between theta-r and theta-s  "});
      continue;
    }
    press(io, kept(soil, at_water_content(soil.parameters(), theta)), points, s.tables[kPointsTable]);
    io.say({"  Exit from this menu item ? (no=0,yes=1)   "});
    std::int32_t leave = 0;
    io.read("exit answer", leave);
    if (leave == 1) return;
  }
}

}  // namespace quillo
