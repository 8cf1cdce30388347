#include "solute/piston_flow.hpp"

#include <cmath>

#include "console/dialogue_events.hpp"
#include "console/report_rules.hpp"
#include "core/answer_lines.hpp"
#include "soil/hydraulic_functions.hpp"
#include "soil/soil_factory.hpp"
#include "soil/vangen.hpp"
#include "solute/calculators.hpp"

namespace quillo {

double bulk_density(double typed, double ths) {
  if (typed < double(0.1f)) return (1 - ths) * double(2.65f);
  return typed;
}

double retardation(double kd, double rho, double theta) { return kd * rho / theta + 1; }

double arrival_time(double z, double theta, double r, double q) { return -(z * theta * r / q); }

// 0.69315 stands for ln 2.
double remaining_fraction(double t, double half_life) { return std::exp(-(t * double(0.69315f) / half_life)); }

namespace piston_flow {

Result compute(const Soil& soil, const Inputs& in) {
  Result r;
  r.bulk_density = bulk_density(in.bulk_density, soil.ths);
  const HydraulicState at_head = vangen_from_suction(soil, -in.head);
  r.theta = at_head.theta;
  r.flux = -at_head.k;
  r.retardation = retardation(in.kd, r.bulk_density, r.theta);
  r.arrival_time = arrival_time(in.depth, r.theta, r.retardation, r.flux);
  r.concentration = remaining_fraction(r.arrival_time, in.half_life);
  return r;
}

namespace {

enum In { kHalfLife, kBulkDensity, kKd, kHead, kDepth };
enum Out { kWaterContent, kFlux, kRetardation, kArrival, kConcentration };

core::CalculatorSchema make_schema() {
  using core::InputSpec;
  using core::ValueKind;
  core::CalculatorSchema s;
  s.name = "piston-flow";
  s.title = "Piston flow";
  s.summary = "Arrival time and remaining fraction of a sorbing, decaying solute in steady piston flow";
  s.topic = core::Topic::solute;
  s.uses_soil = true;
  s.inputs = {
      {"half_life", "d", "half-life of the compound (first-order decay)", ValueKind::number, {}, 0,
       core::unbounded, {}, "half-life"},
      {"bulk_density", "g/cm3", "bulk density; below 0.1 (unknown): 2.65 (1 - ths)", ValueKind::number, 0.0, 0,
       core::unbounded, {}, "bulk density"},
      {"kd", "cm3/g", "linear adsorption coefficient Kd", ValueKind::number, {}, 0, core::unbounded, {}, "Kd"},
      {"head", "cm", "soil water pressure head (negative) of the steady flow", ValueKind::number, {},
       -core::unbounded, 0, {}, "pressure head"},
      {"depth", "cm", "depth below the soil surface", ValueKind::number, {}, 0, core::unbounded, {}, "depth"},
  };
  s.results = {
      {"water_content", "cm3/cm3", "water content at the pressure head", "water content"},
      {"flux", "cm/d", "water flux, -K(h) (downward negative)", "water flux (downward negative)"},
      {"retardation", "-", "retardation coefficient R = Kd rho / theta + 1", "retardation"},
      {"arrival_time", "d", "arrival time of the front at the depth", "arrival time"},
      {"concentration", "-", "relative concentration on arrival", "relative concentration on arrival"},
  };
  return s;
}

}  // namespace

const core::CalculatorSchema& schema() {
  static const core::CalculatorSchema s = make_schema();
  return s;
}

void publish(const Inputs& in, const Result& r, core::Events& events) {
  const core::CalculatorSchema& s = schema();
  events.input(s.inputs[kHalfLife], in.half_life);
  events.input(s.inputs[kBulkDensity], r.bulk_density);
  events.input(s.inputs[kKd], in.kd);
  events.input(s.inputs[kHead], in.head);
  events.input(s.inputs[kDepth], in.depth);
  events.result(s.results[kWaterContent], r.theta);
  events.result(s.results[kFlux], r.flux);
  events.result(s.results[kRetardation], r.retardation);
  events.result(s.results[kArrival], r.arrival_time);
  events.result(s.results[kConcentration], r.concentration);
}

void run(const core::NamedInputs& inputs, core::Events& events) {
  const auto soil = soil_from_inputs(inputs);
  if (const std::string* why = std::get_if<std::string>(&soil)) return events.end(core::Ending::refused, *why);
  Inputs in;
  in.half_life = inputs.number("half_life");
  if (in.half_life < 0) return events.end(core::Ending::refused, "half_life: a negative half-life leaves the calculator");
  in.kd = inputs.number("kd");
  in.head = inputs.number("head");
  in.depth = inputs.number("depth");
  in.bulk_density = inputs.number("bulk_density");
  publish(in, compute(std::get<Soil>(soil), in), events);
  events.end(core::Ending::completed, "");
}

std::optional<std::string> dialogue_answers(const core::NamedInputs& inputs) {
  core::AnswerLines answers;
  for (const char* name : {"half_life", "bulk_density", "kd", "head", "depth"}) answers.reals({inputs.number(name)});
  answers.reals({-1});  // a negative half-life leaves
  return answers.text();
}

const core::Calculator& calculator() {
  static const core::Calculator c{schema, run, dialogue_answers};
  return c;
}

}  // namespace piston_flow

namespace {

const ProgramFormat kTitle(
    "(2x,/,' Steady-state piston flow of a solute, linear ',      /,' sorption and first-order decay')");
const ProgramFormat kInputs(
    "(5X,/,                                                      "
    "2X,'Half-life period of compound, days:',T50,E12.3,/,             "
    "2X,'Bulk density, cm/cm3: ',             T50,F7.3, /,             "
    "2X,'Distribution coefficient Kd, cm3/g:',T50,E12.4,/,             "
    "2X,'Soil water pressure head ,cm :',     T50,E12.4,/,             "
    "2X,'Retardation coeff. R: ',             T50,F8.3, /,             "
    "2X,'Depth considered, cm: ',             T50,F7.1)");
const ProgramFormat kArrivalRecord(
    "(5X,/,2X,'Arrival time (days) and relative concentration ', 'in depth chosen: ',/,2X,2E12.4)");

void pass_header(Dialogue& io) { write_entry_block(io, {kTitle, TitleOrder::report_first}); }

}  // namespace

void piston_flow_dialogue(Dialogue& io, const HydraulicFunctions& soil) {
  using namespace piston_flow;
  const core::CalculatorSchema& s = schema();  // its title names the pass
  for (;;) {
    pass_header(io);
    Inputs in;
    io.say({" Half-life period of compound, days(<0 means exit)"});
    io.read("half-life", in.half_life);
    if (in.half_life < 0) return;
    io.begin_pass(s.title);
    io.say({" bulk density, g/cm3:(if unknown, type 0) "});
    io.read("bulk density", in.bulk_density);
    io.say({" Linear adsorption coefficient, Kd, cm3 water/g soil "});
    io.read("adsorption coefficient", in.kd);
    io.say({" soil water pressure head, cm: "});
    io.read("pressure head", in.head);
    io.say({" Depth beneath soil surface to be considered, cm"});
    io.read("depth", in.depth);
    const Result r = compute(soil.parameters(), in);
    soil.last().theta = r.theta;
    DialogueEvents events(io);
    publish(in, r, events);
    io.report(kInputs, {in.half_life, r.bulk_density, in.kd, in.head, r.retardation, in.depth});
    io.show_and_report(kArrivalRecord, {r.arrival_time, r.concentration});
  }
}

}  // namespace quillo
