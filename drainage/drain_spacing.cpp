#include "drainage/drain_spacing.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "console/dialogue_events.hpp"
#include "console/report_rules.hpp"
#include "core/answer_lines.hpp"
#include "drainage/calculators.hpp"
#include "drainage/drain_factors.hpp"
#include "soil/constants.hpp"

namespace quillo::drain_spacing {

double entrance_factor(std::int32_t tile) { return tile == 1 ? double(0.1f) : double(0.2f); }

double wet_perimeter(const Drain& drain) {
  return entrance_factor(drain.tile) * pi * (drain.width + 2 * drain.filter);
}

std::int32_t case_number(const Aquifer& aquifer) { return static_cast<std::int32_t>(aquifer.index()) + 1; }

bool Result::found() const { return std::isfinite(spacing) && spacing > 0; }

namespace {

// Rounds of the equivalent-depth and confined-aquifer iterations before they give up.
constexpr std::int32_t max_rounds = 500;

// The common quantities of every case.
struct Geometry {
  double f = 0;  // entrance factor: 0.1 tile drain, 0.2 ditch
  double d = 0;  // tile diameter or ditch bottom width
  double u = 0;  // effective wet perimeter
  double h = 0;  // head at the midpoint above drain level
  double q = 0;  // drain discharge
};

Geometry geometry(const Drain& drain) {
  return {entrance_factor(drain.tile), drain.width, wet_perimeter(drain), drain.head, drain.discharge};
}

// Spacing over a deep aquifer: L = pi K h / (q ln(L/u)), solved by iteration
// from l_start. Gives up after 501 evaluations and keeps the last one.
void deep_aquifer(const Geometry& dr, double k, double l_start, Result& r) {
  double l_old = l_start;
  double change = 1000;
  double l = l_old;
  std::int32_t counter = 0;
  while (change > double(0.01f)) {
    l = pi * k * dr.h / (dr.q * std::log(l_old / dr.u));
    change = std::fabs(l - l_old);
    l_old = l;
    counter = counter + 1;
    if (counter > 500) {
      r.gave_up = r.gave_up + 1;
      break;
    }
  }
  r.method = Method::deep_aquifer;
  r.deep_k = k;
  r.spacing = l;
}

// Hooghoudt-type spacing over a flowing layer of mean thickness dm with the
// radial term cr: 2 Dm (sqrt(cr^2 + g) - cr).
double hooghoudt(double dm, double cr, double g) { return 2 * dm * (std::sqrt(cr * cr + g) - cr); }

Result homogeneous(const Geometry& dr, const Homogeneous& aq) {
  const double k = aq.ks;
  Result r;
  if (aq.close_to_base != 0) {
    r.method = Method::close_to_base;
    r.spacing = dr.h / (double(0.5f) * std::sqrt(dr.q / k) - dr.q * std::log(dr.f) / (pi * k));
    r.low_conductivity = k < double(0.2f);
    return r;
  }
  const double d0 = aq.d0;
  const double dm = dr.h * double(0.5f) + d0;
  const double cr = drainc(1, d0, dr.u);
  const double l = hooghoudt(dm, cr, (dr.h / dm) * (2 * k / dr.q - 1));
  if (l * double(0.25f) >= d0) {
    r.method = Method::shallow_base;
    r.spacing = l;
    return r;
  }
  deep_aquifer(dr, k, l, r);
  return r;
}

// The bottom layer's conductivity K2 is what hands over to the deep-aquifer
// iteration.
Result at_boundary(const Geometry& dr, const AtBoundary& aq) {
  const double d0 = aq.d0;
  const double k1 = aq.k_top;
  const double k2 = aq.k_bottom;
  Result r;
  const double cr = drainc(1, d0, dr.u);
  // Spacing with the equivalent depth of the bottom layer, which itself depends
  // on the spacing: iterate to a metre.
  double l_old = 1000;
  double change = 1000;
  double l = l_old;
  std::int32_t rounds = 0;
  while (change > 1) {
    const double deq = d0 / (1 + (4 * d0 / l_old) * (cr + double(0.32f)));
    if (k1 / k2 >= double(0.1f)) {
      l = 2 * std::sqrt((dr.h / dr.q) * (k1 * dr.h + 2 * k2 * deq));
    } else {
      l = 2 * std::sqrt((2 * deq * dr.h * k2 / k1) * (k1 / dr.q - 1));
    }
    change = std::fabs(l - l_old);
    l_old = l;
    rounds = rounds + 1;
    if (rounds >= max_rounds) {
      r.gave_up = r.gave_up + 1;
      break;
    }
  }
  if (d0 > l * double(0.25f)) {
    deep_aquifer(dr, k2, 1000, r);
    return r;
  }
  r.method = Method::at_boundary;
  r.spacing = l;
  return r;
}

Result in_top_layer(const Geometry& dr, const InTopLayer& aq) {
  const double d0 = aq.d0;
  const double d2 = aq.d2;
  const double k1 = aq.k_top;
  const double k2 = aq.k_bottom;
  Result r;
  double a = 0;
  bmatrix(d2, d0, k1, k2, a);
  r.geometry_factor = a;
  const double cr = drainc(a, d0, dr.u);
  if (k1 / k2 >= double(0.1f)) {
    const double dm = dr.h / 2 + d0 + d2 * k2 / k1;
    r.method = Method::top_layer;
    r.spacing = hooghoudt(dm, cr, (dr.h / dm) * (2 * k1 / dr.q - 1));
  } else {
    const double dm = d0 + d2 * k2 / k1;
    r.method = Method::top_layer_low_ratio;
    r.spacing = hooghoudt(dm, cr, (dr.h / dm) * (2 * k1 / dr.q + dr.q / k1 - 3));
  }
  return r;
}

Result in_bottom_layer(const Geometry& dr, const InBottomLayer& aq) {
  const double dt = aq.dt;
  const double d0 = aq.d0;
  const double k1 = aq.k_top;
  const double k2 = aq.k_bottom;
  const double ds = d0 + dt;
  const double cr = drainc(1, d0, dr.u);
  Result r;
  r.method = Method::bottom_layer;
  r.spacing = hooghoudt(ds, cr, (2 * k2 / (k1 * ds)) * ((k1 / dr.q - 2) * dr.h + dt));
  return r;
}

// phi(L) = L ((A - 1) ln(2 L / (pi r2)) + 0.69315) - pi D0, whose root is the
// case-5 spacing L2 over a confined aquifer.
double confined_balance(double a, double d0, double r2, double l) {
  return l * ((a - 1) * std::log(2 * l / (pi * r2)) + double(0.69315f)) - pi * d0;
}

// The root of confined_balance above its pole, where the bracket is zero and
// phi rises for good: double an upper bound until phi is positive, then
// halve the bracket down to neighbouring doubles. Needs A > 1 and positive
// finite D0 and r2.
double confined_spacing_root(double a, double d0, double r2) {
  double lo = (pi * r2 / 2) * std::exp(-double(0.69315f) / (a - 1));
  // A pole below the smallest double: every positive spacing lies above it.
  double hi = lo > 0 ? 2 * lo : std::numeric_limits<double>::denorm_min();
  while (!(confined_balance(a, d0, r2, hi) > 0) && std::isfinite(hi)) hi = 2 * hi;
  for (;;) {
    const double mid = (lo + hi) / 2;
    if (!(mid > lo && mid < hi)) break;  // also ends on a bound that is not a number
    if (confined_balance(a, d0, r2, mid) <= 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

Result confined(const Geometry& dr, const Confined& aq) {
  const double dd = aq.drain_depth;
  const double d0 = aq.d0;
  const double k = aq.ks;
  const double f = dr.f;
  const double d = dr.d;
  const double h = dr.h;
  const double a = (dr.q * d0 / k + dd) / h;
  const double b = pi * k * a * h / (8 * d0);
  const double r1 = std::sqrt(2 * f * d * (f * d + h));
  const double e = b * std::log(8 * d0 / (pi * r1));
  const double ff = (a - 1) * pi * k * h / e;
  const double l1 = (4 * d0 / pi) * std::log(4 / std::tanh(ff));
  const double r2 = std::sqrt(2 * f * d * (f * d + dd));
  double l_old = 500;
  double change = 100;
  double l2 = l_old;
  std::int32_t rounds = 0;
  bool at_limit = false;
  while (change > double(0.01f)) {
    l2 = pi * d0 / ((a - 1) * std::log(2 * l_old / (pi * r2)) + double(0.69315f));
    change = std::fabs(l2 - l_old);
    l_old = l2;
    rounds = rounds + 1;
    if (rounds >= max_rounds) {
      at_limit = true;
      break;
    }
  }
  Result r;
  // The undamped iteration can jump below the pole of its logarithm (and
  // then takes the logarithm of a negative spacing) or swing round the root
  // too slowly for its round limit; with A > 1 the equation still has its
  // one root above the pole.
  const bool failed = at_limit || !(std::isfinite(l2) && l2 > 0);
  if (failed) {
    if (a > 1 && d0 > 0 && std::isfinite(d0) && r2 > 0 && std::isfinite(r2)) {
      l2 = confined_spacing_root(a, d0, r2);
    } else {
      r.gave_up = 1;
    }
  }
  r.l1 = l1;
  r.l2 = l2;
  const bool first = double(0.33f) * l1 > d0;
  r.method = first ? Method::confined_l1 : Method::confined_l2;
  r.spacing = first ? l1 : l2;
  return r;
}

}  // namespace

Result compute(const Drain& drain, const Aquifer& aquifer) {
  const Geometry dr = geometry(drain);
  struct Case {
    const Geometry& dr;
    Result operator()(const Homogeneous& aq) const { return homogeneous(dr, aq); }
    Result operator()(const AtBoundary& aq) const { return at_boundary(dr, aq); }
    Result operator()(const InTopLayer& aq) const { return in_top_layer(dr, aq); }
    Result operator()(const InBottomLayer& aq) const { return in_bottom_layer(dr, aq); }
    Result operator()(const Confined& aq) const { return confined(dr, aq); }
  };
  return std::visit(Case{dr}, aquifer);
}

namespace {

enum In {
  kTile, kWidth, kFilter, kHead, kDischarge, kCase, kKs, kCloseToBase, kAboveBase, kKsTop, kKsBottom,
  kAboveBoundary, kBottomThickness, kBelowBoundary, kDrainDepth, kAboveConfiningBottom
};
enum Out { kGeometryFactor, kSpacingL1, kSpacingL2, kSpacing };

core::CalculatorSchema make_schema() {
  using core::Applies;
  using core::ValueKind;
  const core::Applies homogeneous{"case", {1}};
  const core::Applies layered{"case", {2, 3, 4}};
  const core::Applies top_layer{"case", {3}};
  const core::Applies bottom_layer{"case", {4}};
  const core::Applies confined{"case", {5}};
  core::CalculatorSchema s;
  s.name = "drain-spacing";
  s.title = "Drain spacing";
  s.summary = "Spacing of parallel tile drains or ditches for a steady discharge and midpoint head, five aquifer cases";
  s.topic = core::Topic::drainage;
  s.inputs = {
      {"tile", "-", "1: tile drain (entrance factor 0.1); 0: ditch (0.2)", ValueKind::integer, {}, 0, 1, {},
       "tile drain (1: yes)"},
      {"width", "m", "tile diameter or ditch bottom width", ValueKind::number, {}, 0, core::unbounded, {},
       "tile diameter or ditch width"},
      {"filter", "m", "thickness of the filter layer around the drain", ValueKind::number, {}, 0, core::unbounded,
       {}, "filter layer thickness"},
      {"head", "m", "water table midway between the drains, above drain level", ValueKind::number, {}, 0,
       core::unbounded, {}, "head at the midpoint"},
      {"discharge", "m/d", "steady drain discharge", ValueKind::number, {}, 0, core::unbounded, {},
       "drain discharge"},
      {"case", "-",
       "aquifer: 1 homogeneous, 2 two layers with the drain at their boundary, 3 drain in the top layer, "
       "4 drain in the bottom layer, 5 confining layer on a water-filled aquifer",
       ValueKind::integer, {}, 1, 5, {}, "case"},
      {"ks", "m/d", "saturated hydraulic conductivity of the aquifer", ValueKind::number, {}, 0, core::unbounded,
       Applies{"case", {1, 5}}, "Ks"},
      {"close_to_base", "-", "1: the drain lies close to the impervious base; 0: it does not", ValueKind::integer,
       0.0, 0, 1, homogeneous, "drain close to the base (0: no)"},
      {"above_base", "m",
       "distance from the drain down to the impervious base, D0 (case 1: only when not close to the base)",
       ValueKind::number, {}, 0, core::unbounded, Applies{"case", {1, 2, 4}}, "drain above the impervious base D0"},
      {"ks_top", "m/d", "saturated hydraulic conductivity of the top layer, K1", ValueKind::number, {}, 0,
       core::unbounded, layered, "Ks of the top layer"},
      {"ks_bottom", "m/d", "saturated hydraulic conductivity of the bottom layer, K2", ValueKind::number, {}, 0,
       core::unbounded, layered, "Ks of the bottom layer"},
      {"above_boundary", "m", "distance from the drain down to the boundary between the layers, D0",
       ValueKind::number, {}, 0, core::unbounded, top_layer, "drain above the layer boundary D0"},
      {"bottom_thickness", "m", "thickness of the bottom layer, D2", ValueKind::number, {}, 0, core::unbounded,
       top_layer, "bottom layer thickness"},
      {"below_boundary", "m", "distance from the drain up to the boundary between the layers, Dt",
       ValueKind::number, {}, 0, core::unbounded, bottom_layer, "drain below the layer boundary Dt"},
      {"drain_depth", "m", "depth of the drain below the land surface", ValueKind::number, {}, 0, core::unbounded,
       confined, "drain depth below the surface"},
      {"above_confining_bottom", "m", "distance from the drain down to the confining bottom, D0",
       ValueKind::number, {}, 0, core::unbounded, confined, "drain above the confining bottom D0"},
  };
  s.results = {
      {"geometry_factor", "-", "geometry factor a of the table (case 3)", "geometry factor"},
      {"spacing_l1", "m", "spacing L1 (case 5)", "spacing L1"},
      {"spacing_l2", "m", "spacing L2, by iteration (case 5)", "spacing L2"},
      {"drain_spacing", "m", "drain spacing L", "drain spacing"},
  };
  return s;
}

}  // namespace

const core::CalculatorSchema& schema() {
  static const core::CalculatorSchema s = make_schema();
  return s;
}

void publish_drain(const Drain& drain, core::Events& events) {
  const core::CalculatorSchema& s = schema();
  events.input(s.inputs[kTile], drain.tile);
  events.input(s.inputs[kWidth], drain.width);
  events.input(s.inputs[kFilter], drain.filter);
  events.input(s.inputs[kHead], drain.head);
  events.input(s.inputs[kDischarge], drain.discharge);
}

void publish_case(std::int32_t answer, core::Events& events) { events.input(schema().inputs[kCase], answer); }

void publish_aquifer(const Aquifer& aquifer, core::Events& events) {
  const core::CalculatorSchema& s = schema();
  struct Inputs {
    const core::CalculatorSchema& s;
    core::Events& events;
    void operator()(const Homogeneous& aq) const {
      events.input(s.inputs[kKs], aq.ks);
      events.input(s.inputs[kCloseToBase], aq.close_to_base);
      if (aq.close_to_base == 0) events.input(s.inputs[kAboveBase], aq.d0);
    }
    void operator()(const AtBoundary& aq) const {
      events.input(s.inputs[kAboveBase], aq.d0);
      events.input(s.inputs[kKsTop], aq.k_top);
      events.input(s.inputs[kKsBottom], aq.k_bottom);
    }
    void operator()(const InTopLayer& aq) const {
      events.input(s.inputs[kAboveBoundary], aq.d0);
      events.input(s.inputs[kBottomThickness], aq.d2);
      events.input(s.inputs[kKsTop], aq.k_top);
      events.input(s.inputs[kKsBottom], aq.k_bottom);
    }
    void operator()(const InBottomLayer& aq) const {
      events.input(s.inputs[kBelowBoundary], aq.dt);
      events.input(s.inputs[kAboveBase], aq.d0);
      events.input(s.inputs[kKsTop], aq.k_top);
      events.input(s.inputs[kKsBottom], aq.k_bottom);
    }
    void operator()(const Confined& aq) const {
      events.input(s.inputs[kDrainDepth], aq.drain_depth);
      events.input(s.inputs[kAboveConfiningBottom], aq.d0);
      events.input(s.inputs[kKs], aq.ks);
    }
  };
  std::visit(Inputs{s, events}, aquifer);
}

void publish_result(const Aquifer& aquifer, const Result& r, core::Events& events) {
  const core::CalculatorSchema& s = schema();
  if (std::holds_alternative<InTopLayer>(aquifer)) events.result(s.results[kGeometryFactor], r.geometry_factor);
  if (!r.found()) return;
  if (std::holds_alternative<Confined>(aquifer)) {
    events.result(s.results[kSpacingL1], r.l1);
    events.result(s.results[kSpacingL2], r.l2);
  }
  events.result(s.results[kSpacing], r.spacing);
}

namespace {

Aquifer aquifer_of(std::int32_t number, const core::NamedInputs& in) {
  switch (number) {
    case 1: {
      Homogeneous aq;
      aq.ks = in.number("ks");
      aq.close_to_base = in.integer("close_to_base");
      if (aq.close_to_base == 0) aq.d0 = in.number("above_base");
      return aq;
    }
    case 2: return AtBoundary{in.number("above_base"), in.number("ks_top"), in.number("ks_bottom")};
    case 3:
      return InTopLayer{in.number("above_boundary"), in.number("bottom_thickness"), in.number("ks_top"),
                        in.number("ks_bottom")};
    case 4:
      return InBottomLayer{in.number("below_boundary"), in.number("above_base"), in.number("ks_top"),
                           in.number("ks_bottom")};
    default: return Confined{in.number("drain_depth"), in.number("above_confining_bottom"), in.number("ks")};
  }
}

}  // namespace

void run(const core::NamedInputs& inputs, core::Events& events) {
  Drain drain;
  drain.tile = inputs.integer("tile");
  drain.width = inputs.number("width");
  drain.filter = inputs.number("filter");
  drain.head = inputs.number("head");
  drain.discharge = inputs.number("discharge");
  publish_drain(drain, events);
  const std::int32_t number = inputs.integer("case");
  publish_case(number, events);
  if (number < 1 || number > 5) {
    return events.end(core::Ending::refused, "case: a case number other than 1 to 5 leaves the calculator");
  }
  const Aquifer aquifer = aquifer_of(number, inputs);
  publish_aquifer(aquifer, events);
  const Result r = compute(drain, aquifer);
  for (std::int32_t i = 0; i < r.gave_up; ++i) events.notice(no_convergence);
  if (r.low_conductivity) events.notice(low_conductivity_warning);
  publish_result(aquifer, r, events);
  if (!r.found()) return events.end(core::Ending::refused, no_spacing);
  if (r.gave_up > 0) return events.end(core::Ending::no_convergence, no_convergence);
  events.end(core::Ending::completed, "");
}

std::optional<std::string> dialogue_answers(const core::NamedInputs& inputs) {
  core::AnswerLines answers;
  const auto real = [&](const char* name) { answers.reals({inputs.number(name)}); };
  answers.whole(0);  // not the exit
  answers.whole(inputs.integer("tile"));
  for (const char* name : {"width", "filter", "head", "discharge"}) real(name);
  const std::int32_t number = inputs.integer("case");
  answers.whole(number);
  const auto layers = [&] { answers.reals({inputs.number("ks_top"), inputs.number("ks_bottom")}); };
  switch (number) {
    case 1: {
      real("ks");
      const std::int32_t close = inputs.integer("close_to_base");
      answers.whole(close);
      if (close == 0) real("above_base");
      break;
    }
    case 2:
      real("above_base");
      layers();
      break;
    case 3:
      answers.reals({inputs.number("above_boundary"), inputs.number("bottom_thickness")});
      layers();
      break;
    case 4:
      real("below_boundary");
      real("above_base");
      layers();
      break;
    default:
      real("drain_depth");
      real("above_confining_bottom");
      real("ks");
      break;
  }
  answers.whole(1);  // the exit
  return answers.text();
}

const core::Calculator& calculator() {
  static const core::Calculator c{schema, run, dialogue_answers};
  return c;
}

}  // namespace quillo::drain_spacing

namespace quillo {
namespace {

using namespace drain_spacing;

const ProgramFormat kDeep(
    "(/,2X,' Dzero large',/,2X,'Dzero= ',F6.2,' m, Ks= ',        F8.4,' m/d',"
    "' DRSP= ',F6.2,' m')");
const ProgramFormat kClose(
    "(/,2X,'Homogeneous aquifer, drain close to bottom ',         /, 2X,'Ks= ',F6.2,' m/d',"
    "'Drain spacing= ',F6.2,' m')");
const ProgramFormat kSmall(
    "(/,2X,'Homogeneous aquifer, Dzero small',/,2X,             'Ks (m/d)= ',F6.2,"
    "' Dzero (m)= ',F6.2,' DRSP (m)= ',F6.2)");
const ProgramFormat kBoundary(
    "(/,2x,  'Two-layered aquifer, drain at boundary',/,2X,       'Dzero= ',F6.2,' m, Ks= ',F6.2,"
    "' m/d, DRSP= ',F6.2,' m')");
const ProgramFormat kTop(
    "(/,2X, 'Two-layered aquifer, drain in top layer ',/,2X,      'Dzero  = ',F6.2,"
    "' m, Ks (top layer)= ',F6.2,' m/d',  /,2X,       'Ks bott= ',F6.2,"
    "' m/d,thickness of bottom layer= ',F8.4,' m')");
const ProgramFormat kSpacing("(2X,  ' DRSP= ',F6.2,'m')");
const ProgramFormat kBottom(
    "(/,2X, 'Two-layered aquifer, drain in bottom layer',/,2X,    "
    "' Distance drain to upper boundary between layers ',F6.2,/,2X,    "
    "' Distance drain to bottom, Ks top and bottom layer: ',3F6.2,     "
    "' Drain spacing (m) = ',F6.2)");
const ProgramFormat kConfined(
    "(/,2X,'Confining layer on top of water-filled aquifer',/,    2X,"
    "'distance soil  surface to drain depth= ',F6.2,' m',/,         2X,"
    "'distance drain to  confining  bottom = ',F6.2,' m',/,         2X,'Ks= ' ,F6.2,' m/d',/,"
    "                                         2X,'DRSP= ',F6.2,' m')");
const ProgramFormat kNoSpacing("(/,2X,'No drain spacing: no positive solution for these values')");
const ProgramFormat kTitle(
    "(/,2X,' Steady-state field drainage, ',                      'units here meter and day ')");
const ProgramFormat kGeometry(
    "(/,5X,  'Diam./width  Rfilter    hgeo      QE',               /,8X,3(F6.2,3X),E12.4)");

// A prompt line and the answer to it, one length or rate. An answer that
// supplies no value leaves 0.
double ask(Dialogue& io, std::string_view prompt, std::string_view what) {
  io.say({prompt});
  double value = 0;
  io.read(what, value);
  return value;
}

// The conductivities of the top and the bottom layer, typed in one answer.
void ask_layers(Dialogue& io, std::string_view prompt, double& k1, double& k2) {
  io.say({prompt});
  io.read("conductivities of top and bottom layer", k1, k2);
}

// The questions of each case. The conductivity k of cases 1 and 5 is the
// dialogue's: an answer that supplies no value keeps the one before.
Aquifer ask_homogeneous(Dialogue& io, double& k) {
  Homogeneous aq;
  io.say({" saturated hydraulic conductivity (Ks), m/d "});
  io.read("saturated hydraulic conductivity", k);
  aq.ks = k;
  io.say({" drain close to bottom? (0,1)"});
  io.read("drain close to bottom", aq.close_to_base);
  if (aq.close_to_base == 0) aq.d0 = ask(io, " Drain elevation above impervious layer (m):", "drain elevation");
  return aq;
}

Aquifer ask_at_boundary(Dialogue& io) {
  AtBoundary aq;
  io.say({" Two-layered aquifer, drain at boundary "});
  aq.d0 = ask(io, " Drain elevation above imp. stratum (m):", "drain elevation");
  ask_layers(io, "  Ks m/d top layer, bottom layer:", aq.k_top, aq.k_bottom);
  return aq;
}

Aquifer ask_in_top_layer(Dialogue& io) {
  InTopLayer aq;
  io.say({"two-layered aquifer, drain in top layer "});
  io.say({"Enter drain elevation above boundary and thickness ", "of bottom layer, m "});
  io.read("drain elevation above boundary and thickness of bottom layer", aq.d0, aq.d2);
  ask_layers(io, " Ks m/d top layer, bottom layer:", aq.k_top, aq.k_bottom);
  return aq;
}

Aquifer ask_in_bottom_layer(Dialogue& io) {
  InBottomLayer aq;
  io.say({" case 4: two-layered aquifer, drain in bottom layer"});
  aq.dt = ask(io, " Distance drain to upper boundary between layers ", "distance to boundary");
  aq.d0 = ask(io, " Distance drain to impervious bottom ", "distance to bottom");
  ask_layers(io, " Ks m/d top layer, bottom layer:", aq.k_top, aq.k_bottom);
  return aq;
}

Aquifer ask_confined(Dialogue& io, double& k) {
  Confined aq;
  aq.drain_depth = ask(io, " Enter depth of drain beneath land surface ", "depth of drain");
  aq.d0 = ask(io, "Enter distance drain to confining bottom,dzero", "distance to bottom");
  io.say({" Ks, m/d "});
  io.read("conductivity", k);
  aq.ks = k;
  return aq;
}

// The spacing on the console and its block in the report, or, when there is
// no spacing, the message in place of both. The messages of the iterations
// come first, the warning of case 1 after the console line.
void write_spacing(Dialogue& io, const Aquifer& aquifer, const Result& r) {
  for (std::int32_t i = 0; i < r.gave_up; ++i) io.say({" no convergence "});
  const double l = r.spacing;
  if (!r.found()) {
    io.say({" No drain spacing: no positive solution for these values"});
  } else {
    switch (r.method) {
      case Method::close_to_base: io.say({"DRSP= ", l, "m"}); break;
      case Method::at_boundary: io.say({"  DRSP= ", l, " m"}); break;
      case Method::top_layer: io.say({" DRSP= ", l, "m"}); break;
      default: io.say({" DRSP= ", l, " m"}); break;
    }
  }
  if (r.low_conductivity) io.say({" Warning:Condition k>0.2 violated"});
  if (!r.found()) {
    io.report(kNoSpacing);
    return;
  }
  switch (r.method) {
    case Method::close_to_base: io.report(kClose, {std::get<Homogeneous>(aquifer).ks, l}); break;
    case Method::shallow_base: {
      const Homogeneous& aq = std::get<Homogeneous>(aquifer);
      io.report(kSmall, {aq.ks, aq.d0, l});
      break;
    }
    case Method::deep_aquifer: {
      const double d0 = std::holds_alternative<Homogeneous>(aquifer) ? std::get<Homogeneous>(aquifer).d0
                                                                     : std::get<AtBoundary>(aquifer).d0;
      io.report(kDeep, {d0, r.deep_k, l});
      break;
    }
    case Method::at_boundary: {
      const AtBoundary& aq = std::get<AtBoundary>(aquifer);
      io.report(kBoundary, {aq.d0, aq.k_bottom, l});
      break;
    }
    case Method::top_layer:
    case Method::top_layer_low_ratio: io.report(kSpacing, {l}); break;
    case Method::bottom_layer: {
      const InBottomLayer& aq = std::get<InBottomLayer>(aquifer);
      io.report(kBottom, {aq.dt, aq.d0, aq.k_top, aq.k_bottom, l});
      break;
    }
    case Method::confined_l1:
    case Method::confined_l2: {
      const Confined& aq = std::get<Confined>(aquifer);
      io.report(kConfined, {aq.drain_depth, aq.d0, aq.ks, l});
      break;
    }
  }
}

// One pass: title, common questions, geometry block, case menu and the case.
// Returns false when the user leaves the calculator.
bool pass(Dialogue& io, double& k) {
  io.report(kTitle);
  io.report(separator_rule());
  io.show(kTitle);

  io.say({" exit from this menu point? (0,1)"});
  std::int32_t leave = 0;
  io.read("exit from this menu point", leave);
  if (leave == 1) return false;
  io.begin_pass(schema().title);
  DialogueEvents events(io);

  Drain dr;
  io.say({" tile drainage? (0,1)"});
  io.read("tile drainage", dr.tile);
  dr.width = ask(io, " tile diameter or ditch bottom width,m: ", "tile diameter or ditch bottom width");
  dr.filter = ask(io, "Thickness of filter layer,m", "thickness of filter layer");
  dr.head = ask(io, " Hydraulic head at midpoint over drain, m", "hydraulic head at midpoint");
  dr.discharge = ask(io, " Drain discharge, m/d", "drain discharge");
  publish_drain(dr, events);
  io.report(kGeometry, {dr.width, dr.filter, dr.head, dr.discharge});

  io.say({" Description                              case no."});
  io.say({" ------------------------------------------------ "});
  io.say({" homogeneous aquifer                            1 "});
  io.say({" two-layered aquifer, drain at boundary         2"});
  io.say({" two-layered aquifer, drain in top layer        3"});
  io.say({" two-layered aquifer, drain in bottom layer     4"});
  io.say({" Confining layer on top of water-filled aquifer 5 "});
  io.say({" Exit drain spacing section                     6"});
  std::int32_t choice = 0;
  io.read("case number", choice);
  publish_case(choice, events);
  Aquifer aquifer;
  switch (choice) {
    case 1: aquifer = ask_homogeneous(io, k); break;
    case 2: aquifer = ask_at_boundary(io); break;
    case 3: aquifer = ask_in_top_layer(io); break;
    case 4: aquifer = ask_in_bottom_layer(io); break;
    case 5: aquifer = ask_confined(io, k); break;
    default: return false;
  }
  publish_aquifer(aquifer, events);
  if (const InTopLayer* top = std::get_if<InTopLayer>(&aquifer)) {
    // The block goes out first so that it stands in the report whatever follows.
    io.report(kTop, {top->d0, top->k_top, top->k_bottom, top->d2});
  }
  const Result r = compute(dr, aquifer);
  // Case 2 hands its bottom layer's conductivity over to the deep-aquifer
  // iteration, and so to the passes after it.
  if (r.method == Method::deep_aquifer) k = r.deep_k;
  write_spacing(io, aquifer, r);
  publish_result(aquifer, r, events);
  return true;
}

}  // namespace

void drain_spacing_dialogue(Dialogue& io) {
  // The aquifer conductivity of cases 1 and 5 stays from pass to pass (an
  // answer that supplies no value keeps it); case 2 leaves its bottom layer's.
  double k = 0;
  while (pass(io, k)) {
  }
}

}  // namespace quillo
