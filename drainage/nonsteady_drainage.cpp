#include "drainage/nonsteady_drainage.hpp"

#include <cmath>

#include "console/dialogue_events.hpp"
#include "core/answer_lines.hpp"
#include "drainage/calculators.hpp"
#include "soil/hydraulic_functions.hpp"
#include "soil/soil_factory.hpp"

namespace quillo::nonsteady_drainage {

Refusal refusal(const Inputs& in) {
  if (in.initial_height <= 0) return Refusal::unsaturated;
  if (in.initial_height > in.drain_depth) return Refusal::above_surface;
  return Refusal::none;
}

namespace {

enum In { kKs, kRadius, kSpacing, kDrainDepth, kAboveStratum, kInitialHeight, kShape, kInfiltration };
enum Out { kEquivalentDepth, kSettled, kEndTime, kDischarge };

core::CalculatorSchema make_schema() {
  using core::ValueKind;
  core::CalculatorSchema s;
  s.name = "non-steady-drainage";
  s.title = "Non-steady drainage";
  s.summary = "Fall of the water table midway between pipe drains and the cumulative drain discharge over time";
  s.topic = core::Topic::drainage;
  s.uses_soil = true;
  s.inputs = {
      {"ks", "m/d", "saturated hydraulic conductivity of the aquifer", ValueKind::number, {}, 0, core::unbounded, {},
       "Ks"},
      {"drain_radius", "m", "radius of the drain tube", ValueKind::number, {}, 0, core::unbounded, {},
       "drain radius"},
      {"spacing", "m", "drain spacing", ValueKind::number, {}, 0, core::unbounded, {}, "drain spacing"},
      {"drain_depth", "m", "drain depth below the soil surface", ValueKind::number, {}, 0, core::unbounded, {},
       "drain depth"},
      {"above_stratum", "m", "distance from the drains down to the impervious stratum", ValueKind::number, {}, 0,
       core::unbounded, {}, "drain above the impervious stratum"},
      {"initial_height", "m", "initial height of the water table above the drains at the midpoint",
       ValueKind::number, {}, -core::unbounded, core::unbounded, {}, "initial water table above the drains"},
      {"shape", "-", "shape factor of the water table: mean over midpoint height (ellipse 0.78, parabola 0.67)",
       ValueKind::number, {}, 0, 1, {}, "shape factor"},
      {"infiltration", "m/d", "constant-flux infiltration at the surface (positive downwards)", ValueKind::number,
       0.0, -core::unbounded, core::unbounded, {}, "infiltration"},
  };
  s.results = {
      {"equivalent_depth", "m", "equivalent depth of the layer below the drains", "equivalent depth"},
      {"settled_height", "m", "height at which the water table settled, above the drains", "settled water table"},
      {"end_time", "d", "time at the end of the computation", "end time"},
      {"discharge", "m", "cumulative drain discharge per unit area at the end", "discharge"},
  };
  s.tables = {tables::TableSpec{
      .what = "series",
      .title = "Falling water table and drain discharge",
      .columns = {{"t", "d"}, {"HS", "m"}, {"W", "m"}},
      .charts = {tables::LineChart{.what = "level", .title = "Water table at the midpoint above the drains",
                                   .series = {1}},
                 tables::LineChart{.what = "discharge", .title = "Cumulative drain discharge", .series = {2}}}}};
  return s;
}

}  // namespace

const core::CalculatorSchema& schema() {
  static const core::CalculatorSchema s = make_schema();
  return s;
}

void publish_inputs(const Inputs& in, core::Events& events) {
  const core::CalculatorSchema& s = schema();
  events.input(s.inputs[kKs], in.ks);
  events.input(s.inputs[kRadius], in.drain_radius);
  events.input(s.inputs[kSpacing], in.spacing);
  events.input(s.inputs[kDrainDepth], in.drain_depth);
  events.input(s.inputs[kAboveStratum], in.above_stratum);
  events.input(s.inputs[kInitialHeight], in.initial_height);
  events.input(s.inputs[kShape], in.shape);
}

void publish_infiltration(const Inputs& in, core::Events& events) {
  events.input(schema().inputs[kInfiltration], in.infiltration);
}

void publish_equivalent_depth(const Result& r, core::Events& events) {
  events.result(schema().results[kEquivalentDepth], r.equivalent_depth);
}

void publish_end(const Result& r, core::Events& events) {
  const core::CalculatorSchema& s = schema();
  if (r.end == End::settled) events.result(s.results[kSettled], r.hs);
  events.result(s.results[kEndTime], r.t);
  events.result(s.results[kDischarge], r.w);
}

void run(const core::NamedInputs& inputs, core::Events& events) {
  const auto soil = soil_from_inputs(inputs);
  if (const std::string* why = std::get_if<std::string>(&soil)) return events.end(core::Ending::refused, *why);
  Inputs in;
  in.ks = inputs.number("ks");
  in.drain_radius = inputs.number("drain_radius");
  in.spacing = inputs.number("spacing");
  in.drain_depth = inputs.number("drain_depth");
  in.above_stratum = inputs.number("above_stratum");
  in.initial_height = inputs.number("initial_height");
  in.shape = inputs.number("shape");
  publish_inputs(in, events);
  switch (refusal(in)) {
    case Refusal::unsaturated: return events.end(core::Ending::refused, unsaturated_message);
    case Refusal::above_surface: return events.end(core::Ending::refused, above_surface_message);
    case Refusal::none: break;
  }
  in.infiltration = inputs.number("infiltration");
  publish_infiltration(in, events);
  const std::size_t series = events.table(schema().tables[0]);
  const Result r = compute(std::get<Soil>(soil), in, [&](const Row& row) {
    const double values[] = {row.t, row.hs, row.w};
    events.row(series, values);
  });
  publish_equivalent_depth(r, events);
  publish_end(r, events);
  switch (r.end) {
    case End::terminated: return events.end(core::Ending::completed, "");
    case End::settled: return events.end(core::Ending::stopped, settled_message);
    case End::bound: return events.end(core::Ending::stopped, bound_message);
  }
}

std::optional<std::string> dialogue_answers(const core::NamedInputs& inputs) {
  core::AnswerLines answers;
  answers.reals({inputs.number("ks")}).reals({inputs.number("drain_radius")});
  answers.reals({inputs.number("spacing"), inputs.number("drain_depth")}).reals({inputs.number("above_stratum")});
  answers.reals({inputs.number("initial_height"), inputs.number("shape")}).reals({inputs.number("infiltration")});
  return answers.text();
}

const core::Calculator& calculator() {
  static const core::Calculator c{schema, run, dialogue_answers};
  return c;
}

}  // namespace quillo::nonsteady_drainage

namespace quillo {
namespace {

using namespace nonsteady_drainage;

const ProgramFormat kInput(
    "(/,2X,'Non steady-state drainage ',/,                        2X,"
    "'Ks, m/d                              ',F6.2,/,                2X,"
    "'Drain spacing, m                     ',F6.2,/,                2X,"
    "'drain depth,   m                     ',F6.2,/,                2X,"
    "'Distance drain to impervious stratum ',F6.2,/,                2X,"
    "'Initial water level above drain      ',F6.2,/,                2X,"
    "'Shape factor                         ',F6.2,/,                2X,"
    "'Constant-flux infiltration, m/d      ',F6.4,//,               2X,"
    "'Time,d     HS, m    Discharge, m')");
const ProgramFormat kRow("(2F8.4,4X,E12.4)");

// The dialogue up to the infiltration flux. False when the soil above the
// drains is unsaturated; a water table above the surface asks again.
bool ask(Dialogue& io, Inputs& in) {
  for (;;) {
    io.say({" Non steady-state drainage "});
    io.say({" Ks  m/d "});
    io.read("saturated conductivity", in.ks);
    io.say({" Radius of drain tube, m"});
    io.read("radius of drain tube", in.drain_radius);
    io.say({" Drain spacing (m) and drain depth (m) "});
    io.read("drain spacing and drain depth", in.spacing, in.drain_depth);
    io.say({" Distance drain to impervious stratum, m "});
    io.read("distance drain to impervious stratum", in.above_stratum);
    io.say({" Initial water level at midpoint above drain (m) ",
              "and shape factor (ellipse:0.78, parabola:0.67) "});
    io.read("initial water level and shape factor", in.initial_height, in.shape);
    switch (refusal(in)) {
      case Refusal::unsaturated:
        io.say({" Soil above drain is unsaturated, model applied here", " not valid "});
        return false;
      case Refusal::above_surface: io.say({" Water table above ground surface, not included "}); continue;
      case Refusal::none: break;
    }
    in.infiltration = 0;
    io.say({" constant-flux infiltration, m/d (q>0) "});
    io.read("constant-flux infiltration", in.infiltration);
    return true;
  }
}

}  // namespace

void nonsteady_drainage_dialogue(Dialogue& io, const HydraulicFunctions& soil) {
  io.begin_pass(schema().title);
  DialogueEvents events(io);
  Inputs in;
  const bool saturated = ask(io, in);
  publish_inputs(in, events);
  if (!saturated) return;
  publish_infiltration(in, events);

  io.report(kInput, {in.ks, in.spacing, in.drain_depth, in.above_stratum, in.initial_height, in.shape,
                     in.infiltration});

  tables::Table rows = io.open_table(schema().tables[0]);
  const Result r = compute(soil.parameters(), in, [&](const Row& row) {
    io.say({" t(d), HS(m), discharge(m) ", row.t, row.hs, row.w});
    io.report(kRow, {row.t, row.hs, row.w}, rows);
  });
  soil.last().theta = r.last_theta;
  switch (r.end) {
    case End::settled: io.say({" water table settled, HS(m) ", r.hs}); break;
    case End::bound: io.say({" no steady end reached, computation stopped "}); break;
    case End::terminated: io.say({" drainage terminated"}); break;
  }
  io.say({" Time(d), discharge (m) ", r.t, r.w});
  publish_equivalent_depth(r, events);
  publish_end(r, events);
}

}  // namespace quillo
