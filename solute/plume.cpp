#include "solute/plume.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "aquifer/girinski.hpp"
#include "console/dialogue_events.hpp"
#include "console/report_rules.hpp"
#include "core/answer_lines.hpp"
#include "soil/constants.hpp"
#include "soil/soil_factory.hpp"
#include "solute/calculators.hpp"

namespace quillo {

double saturated_thickness(double d, double h0) { return d <= h0 ? d : h0; }

double pore_velocity(double q, double b, double porosity) { return q / b / porosity; }

double piston_distance(const Plume& p, double t) { return p.velocity * t / p.retardation; }

double peak_factor(const Plume& p, double t) {
  return p.mass /
         (std::sqrt(p.alpha_l * p.alpha_t) * (4 * pi * p.porosity * p.thickness * p.velocity * t));
}

double plume_concentration(const Plume& p, double x, double y, double t) {
  const double xp = piston_distance(p, t);
  const double along = x - xp;
  return std::exp(-(along * along) / (4 * p.alpha_l * xp) - y * y / (4 * p.alpha_t * xp)) *
         peak_factor(p, t) * std::exp(-(p.decay * t));
}

double plume_row_distance(int j, double xp) { return (j - 1) * (5 * xp) / 50; }

namespace plume {

Flow flow(const Aquifer& a, double conductivity) {
  Flow f;
  f.conductivity = conductivity;
  f.phi_0 = girinski_potential(a.head_0, a.thickness);
  f.phi_r = girinski_potential(a.head_r, a.thickness);
  f.specific_flow = (f.phi_0 - f.phi_r) * f.conductivity / a.distance;
  return f;
}

Carrier carrier(const Aquifer& a, const Flow& f, double porosity) {
  Carrier c;
  c.thickness = saturated_thickness(a.thickness, a.head_0);
  c.velocity = pore_velocity(f.specific_flow, c.thickness, porosity);
  if (!(std::isfinite(c.velocity) && c.velocity > 0)) {
    c.ending = core::Ending::refused;
    c.message = kNoFlow;
  }
  return c;
}

Plume make_plume(const Inputs& in, const Carrier& c) {
  Plume p;
  p.mass = in.mass;
  p.alpha_l = in.dispersivity;
  p.alpha_t = double(0.1f) * in.dispersivity;
  p.porosity = in.porosity;
  p.thickness = c.thickness;
  p.velocity = c.velocity;
  p.retardation = in.retardation;
  p.decay = in.decay;
  return p;
}

namespace {

enum In {
  kThickness, kHead0, kDistance, kHeadR, kPorosity, kMass, kDispersivity, kRetardation, kDecay, kTime,
  kPointTime, kPointX, kPointY
};
enum Out { kConductivity, kPotential0, kPotentialR, kSpecificFlow, kVelocity, kPistonDistance };

// The grid: a row per distance along the flow, a column per lateral distance.
tables::TableSpec grid_table() {
  tables::TableSpec s{.what = "grid", .title = "Concentration of the plume", .columns = {{"x", "m"}}};
  tables::ColourMap map{.y = {"y", "m"}, .value = {"c", "kg/m3"}};
  for (std::int32_t k = 1; k <= kLateral; ++k) {
    s.columns.push_back({"c at y=" + std::to_string(k - 1) + " m", "kg/m3"});
    map.y_values.push_back(lateral_distance(k));
  }
  s.charts.push_back(map);
  return s;
}

core::CalculatorSchema make_schema() {
  using core::ValueKind;
  const double inf = core::unbounded;
  core::CalculatorSchema s;
  s.name = "solute-plume";
  s.title = "Solute plume";
  s.summary = "Concentration of a solute pulse spreading in groundwater flow: a grid at one time, then points";
  s.topic = core::Topic::solute;
  s.uses_soil = true;  // the conductivity is the soil's ks / 100
  s.inputs = {
      {"thickness", "m", "aquifer thickness D", ValueKind::number, {}, 0, inf, {}, "aquifer thickness"},
      {"head_0", "m", "hydraulic head at x = 0 above the base", ValueKind::number, {}, -inf, inf, {},
       "head at x=0"},
      {"distance", "m", "distance R between the boundaries", ValueKind::number, {}, 0, inf, {}, "distance R"},
      {"head_r", "m", "hydraulic head at x = R above the base", ValueKind::number, {}, -inf, inf, {},
       "head at x=R"},
      {"porosity", "-", "drainable porosity", ValueKind::number, {}, 0, 1, {}, "drainable porosity"},
      {"mass", "kg", "mass of solute injected at the origin over the aquifer thickness", ValueKind::number, {}, 0,
       inf, {}, "solute mass"},
      {"dispersivity", "m", "dispersivity along the flow (across it: a tenth)", ValueKind::number, {}, 0, inf, {},
       "dispersivity along the flow"},
      {"retardation", "-", "retardation coefficient", ValueKind::number, {}, 0, inf, {}, "retardation"},
      {"decay", "1/d", "first-order decay coefficient beta of exp(-beta t)", ValueKind::number, {}, 0, inf, {},
       "decay coefficient"},
      {"time", "d", "time since injection of the grid", ValueKind::number, {}, 0, inf, {}, "time since injection"},
      {"point_time", "d", "times of the single points, one for each point", ValueKind::list, std::nullopt, 0, inf,
       {}, "point time"},
      {"point_x", "m", "distances along the flow of the points, one for each point", ValueKind::list, std::nullopt,
       -inf, inf, {}, "point x"},
      {"point_y", "m", "lateral distances of the points, one for each point", ValueKind::list, std::nullopt, -inf,
       inf, {}, "point y"},
  };
  s.results = {
      {"conductivity", "m/d", "hydraulic conductivity K, the soil's ks / 100", "conductivity"},
      {"potential_0", "m2", "Girinski potential at x = 0", "potential at x=0"},
      {"potential_r", "m2", "Girinski potential at x = R", "potential at x=R"},
      {"specific_flow", "m2/d", "specific flow (phi0 - phiR) K / R", "specific flow"},
      {"velocity", "m/d", "pore-water velocity at x = 0", "pore-water velocity"},
      {"piston_distance", "m", "distance the plume centre has travelled at the grid's time", "piston-flow distance"},
  };
  s.tables = {grid_table(),
              tables::TableSpec{.what = "points",
                                .title = "Concentration at the typed times and places",
                                .columns = {{"t", "d"}, {"x", "m"}, {"y", "m"}, {"c", "kg/m3"}},
                                .charts = {tables::LineChart{.series = {3}, .joined = false}}}};
  return s;
}

}  // namespace

const core::CalculatorSchema& schema() {
  static const core::CalculatorSchema s = make_schema();
  return s;
}

void publish(const Inputs& in, const Flow& f, const Carrier& c, core::Events& events) {
  const core::CalculatorSchema& s = schema();
  events.input(s.inputs[kThickness], in.aquifer.thickness);
  events.input(s.inputs[kHead0], in.aquifer.head_0);
  events.input(s.inputs[kDistance], in.aquifer.distance);
  events.input(s.inputs[kHeadR], in.aquifer.head_r);
  events.input(s.inputs[kPorosity], in.porosity);
  events.input(s.inputs[kMass], in.mass);
  events.input(s.inputs[kDispersivity], in.dispersivity);
  events.input(s.inputs[kRetardation], in.retardation);
  events.input(s.inputs[kDecay], in.decay);
  events.input(s.inputs[kTime], in.time);
  if (c.ending != core::Ending::completed) return;
  events.result(s.results[kConductivity], f.conductivity);
  events.result(s.results[kPotential0], f.phi_0);
  events.result(s.results[kPotentialR], f.phi_r);
  events.result(s.results[kSpecificFlow], f.specific_flow);
  events.result(s.results[kVelocity], c.velocity);
  events.result(s.results[kPistonDistance], piston_distance(make_plume(in, c), in.time));
}

void run(const core::NamedInputs& inputs, core::Events& events) {
  const auto soil = soil_from_inputs(inputs);
  if (const std::string* why = std::get_if<std::string>(&soil)) return events.end(core::Ending::refused, *why);
  Inputs in;
  in.aquifer.thickness = inputs.number("thickness");
  if (in.aquifer.thickness < 0) {
    return events.end(core::Ending::refused, "thickness: a negative thickness leaves the calculator");
  }
  in.aquifer.head_0 = inputs.number("head_0");
  in.aquifer.distance = inputs.number("distance");
  in.aquifer.head_r = inputs.number("head_r");
  in.porosity = inputs.number("porosity");
  in.mass = inputs.number("mass");
  in.dispersivity = inputs.number("dispersivity");
  in.retardation = inputs.number("retardation");
  in.decay = inputs.number("decay");
  in.time = inputs.number("time");
  const auto times = inputs.list("point_time");
  const auto xs = inputs.list("point_x");
  const auto ys = inputs.list("point_y");
  if (xs.size() != times.size() || ys.size() != times.size()) {
    return events.end(core::Ending::refused, "point_time, point_x, point_y: one x and one y for each time");
  }
  for (const double t : times) {
    if (t < 0) return events.end(core::Ending::refused, "point_time: a negative time leaves the calculator");
  }
  const Flow f = flow(in.aquifer, conductivity(std::get<Soil>(soil)));
  const Carrier c = carrier(in.aquifer, f, in.porosity);
  publish(in, f, c, events);
  if (c.ending != core::Ending::completed) return events.end(c.ending, c.message);
  const Plume p = make_plume(in, c);
  const std::size_t id = events.table(schema().tables[0]);
  grid(p, in.time, [&](const GridRow& row) {
    double values[1 + kLateral] = {row.x};
    for (std::size_t k = 0; k < row.concentration.size(); ++k) values[k + 1] = row.concentration[k];
    events.row(id, values);
  });
  std::optional<std::size_t> points;
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (!points) points = events.table(schema().tables[1]);
    const double values[] = {times[i], xs[i], ys[i], plume_concentration(p, xs[i], ys[i], times[i])};
    events.row(*points, values);
  }
  events.end(core::Ending::completed, "");
}

std::optional<std::string> dialogue_answers(const core::NamedInputs& inputs) {
  core::AnswerLines answers;
  for (const char* name : {"thickness", "head_0", "distance", "head_r", "porosity", "mass", "dispersivity",
                           "retardation", "decay", "time"}) {
    answers.reals({inputs.number(name)});
  }
  const std::span<const double> t = inputs.list("point_time");
  const std::span<const double> x = inputs.list("point_x");
  const std::span<const double> y = inputs.list("point_y");
  for (std::size_t i = 0; i < t.size() && i < x.size() && i < y.size(); ++i) answers.reals({t[i]}).reals({x[i], y[i]});
  answers.reals({-1});  // a negative time leaves
  return answers.text();
}

const core::Calculator& calculator() {
  static const core::Calculator c{schema, run, dialogue_answers};
  return c;
}

}  // namespace plume

namespace {

const ProgramFormat kTitle(
    "(//,2X,' 2D non steady-state solute transport in 1D ',      "
    "'horizontal groundwater flow (Csanady equation) ',/,              "
    "2X,'Pulse input at t=0,x=0, y=0 into entire aquifer,',/,          "
    "2X,'Assumption: Groundwater flow parallel to x-axis')");
const ProgramFormat kBlock(
    "(5X,/,2X,' Thickness of aquifer, m:',T50,F12.1,/,           "
    "2X,' Hydraulic head at x=0, m:           ',T50,F12.1,/,           "
    "2X,' Distance left to right boundary:',    T50,F12.1,/,           "
    "2X,' Hydraulic head at x=R: ',             T50,F12.1,/,           "
    "2X,' Specific flow, m*m/day              ',T50,E12.4,/,           "
    "2X,' Drainable porosity:                 ',T50,F12.4,/,           "
    "2X,' Pore water velocity, m/day:         ',T50,E12.4,/,           "
    "2X,' Mass of solute added to aquifer, kg:',T50,F12.3,/,           "
    "2X,' Dispersivity in flow direction, m  :',T50,F12.3,/,           "
    "2X,' Retardation coefficient:            ',T50,F12.3,/,           "
    "2X,' Decay coefficient beta,1/days:      ',T50,E12.4,/,           "
    "2X,' Time since injection, days:         ',T50,F12.3,//,          "
    "1X,'Concentration unit: kg/m3 ',/,                                "
    "1X,'Distance      Lateral distance (m) from injection well',      "
    "' perpendicular to groundwater flow direction',/, 6X,8F12.1)");
const ProgramFormat kRow("(F6.2,8(1X,E11.4))");
const ProgramFormat kPoint("(2X,'time= ',E10.4,'  x= ',F7.2,'  y= ',F7.3,'  conc= ',     E12.6)");
const ProgramFormat kPiston("(2X,'Piston flow distance, m: ',E13.5)");
const ProgramFormat kNoFlowRecord("(/,2X,'No plume: groundwater must flow from x=0 towards x=R')");

void header(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::console_first});
}

void report_table(Dialogue& io, const plume::Inputs& in, const plume::Flow& f, const Plume& p) {
  using namespace plume;
  std::vector<FormatItem> items = {in.aquifer.thickness, in.aquifer.head_0, in.aquifer.distance, in.aquifer.head_r,
                                   f.specific_flow,      p.porosity,        p.velocity,          p.mass,
                                   p.alpha_l,            p.retardation,     p.decay,             in.time};
  for (std::int32_t k = 1; k <= kLateral; ++k) items.push_back(lateral_distance(k));
  io.report(kBlock, items);
  tables::Table rows = io.open_table(schema().tables[0]);
  grid(p, in.time, [&](const GridRow& row) {
    std::vector<FormatItem> values = {row.x};
    for (const double c : row.concentration) values.push_back(c);
    io.report(kRow, values, rows);
  });
  io.close_table(rows);
}

// Single points at any time and place until a negative time. The answers are
// remembered from point to point (an answer may leave a value as it was),
// the first time being the grid's. Without a plume each point gets the
// message on the console and nothing in the report.
void point_queries(Dialogue& io, const Plume& p, double t, bool plume) {
  double x = 0;
  double y = 0;
  tables::Table points;
  for (;;) {
    io.say({" Different locations and times: "});
    io.say({" Type desired time(days), time<0 means exit"});
    io.read("time", t);
    if (t < 0) return;
    io.say({" type x,y (meter) for location "});
    io.read("location x,y", x, y);
    if (!plume) {
      io.say({" No plume: groundwater must flow from x=0 towards x=R"});
      continue;
    }
    const double conc = plume_concentration(p, x, y, t);
    io.say({" time, x, y, conc ", t, x, y, conc});
    io.open_table_once(points, plume::schema().tables[1]);
    io.report(kPoint, {t, x, y, conc}, points);
  }
}

}  // namespace

void solute_plume(Dialogue& io, const Soil& soil) {
  using namespace plume;
  header(io);
  Inputs in;
  Aquifer& a = in.aquifer;
  io.say({" Thickness of aquifer, m (negative means exit): "});
  io.read("thickness of aquifer", a.thickness);
  if (a.thickness < 0) return;
  io.begin_pass(schema().title);
  const double k = conductivity(soil);
  io.say({" No groundwater recharge considered "});
  io.say({" Hydraulic conductivity ", k, " m/d"});
  io.say({" Hydraulic head at position x=0, meter "});
  io.read("head at x=0", a.head_0);
  io.say({" Girinski left boundary is ", girinski_potential(a.head_0, a.thickness), " m*m"});
  io.say({" Distance R between left and right boundary, m "});
  io.read("distance between boundaries", a.distance);
  io.say({" Hydraulic  head at x=R (m):"});
  io.read("head at x=R", a.head_r);
  const Flow f = flow(a, k);
  io.say({" Girinski right boundary is ", f.phi_r, " m*m"});
  io.say({" Specific flow ", f.specific_flow, " m*m/d"});
  io.say({" Drainable porosity: "});
  io.read("drainable porosity", in.porosity);
  const Carrier c = carrier(a, f, in.porosity);
  io.say({" Pore water velocity v, m/day: ", c.velocity});
  io.say({" Mass of solute injected, kg"});
  io.read("mass of solute", in.mass);
  io.say({"  Dispersivity in flow direction, m "});
  io.read("dispersivity", in.dispersivity);
  io.say({" coefficient of retardation: "});
  io.read("coefficient of retardation", in.retardation);
  io.say({" beta of dexp(-beta*time) to account for decay,1/days"});
  io.read("decay coefficient", in.decay);
  io.say({" time since injection, days. "});
  io.read("time since injection", in.time);
  DialogueEvents events(io);
  publish(in, f, c, events);
  const Plume p = make_plume(in, c);
  const bool plume = c.ending == core::Ending::completed;
  if (plume) {
    const double xp = piston_distance(p, in.time);
    io.say({" Piston flow distance is ", xp, " m"});
    io.report(kPiston, {xp});
    io.say({"  For results please see output file "});
    report_table(io, in, f, p);
  } else {
    io.say({" No plume: groundwater must flow from x=0 towards x=R"});
    io.report(kNoFlowRecord);
  }
  io.show(separator_rule());
  point_queries(io, p, in.time, plume);
}

}  // namespace quillo
