// Steady-state spacing of parallel drains (tile drains or ditches) that carry a
// steady discharge q while the water table midway stands h above drain level,
// for five aquifer configurations (Hooghoudt- and Ernst-type solutions).
// Lengths in metres, rates in metres per day.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "console/report_rules.hpp"
#include "drainage/calculators.hpp"
#include "drainage/drain_factors.hpp"
#include "soil/constants.hpp"

namespace quillo {
namespace {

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
const ProgramFormat kTitle(
    "(/,2X,' Steady-state field drainage, ',                      'units here meter and day ')");
const ProgramFormat kGeometry(
    "(/,5X,  'Diam./width  Rfilter    hgeo      QE',               /,8X,3(F6.2,3X),E12.4)");

// Rounds of the equivalent-depth and confined-aquifer iterations before they give up.
constexpr std::int32_t max_rounds = 500;

// What every case needs from the common questions of a pass.
struct Drain {
  double f = 0;  // entrance factor: 0.1 tile drain, 0.2 ditch
  double d = 0;  // tile diameter or ditch bottom width
  double u = 0;  // effective wet perimeter
  double h = 0;  // head at the midpoint above drain level
  double q = 0;  // drain discharge
};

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

// Spacing over a deep aquifer: L = pi K h / (q ln(L/u)), solved by iteration
// from l_start. Gives up after 501 evaluations and keeps the last one.
void deep_aquifer(Dialogue& io, const Drain& dr, double k, double d0, double l_start) {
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
      io.say({" no convergence "});
      break;
    }
  }
  io.say({" DRSP= ", l, " m"});
  io.report(kDeep, {d0, k, l});
  io.result("drain spacing", l, "m");
}

// Hooghoudt-type spacing over a flowing layer of mean thickness dm with the
// radial term cr: 2 Dm (sqrt(cr^2 + g) - cr).
double hooghoudt(double dm, double cr, double g) { return 2 * dm * (std::sqrt(cr * cr + g) - cr); }

// Counts one round of an unbounded iteration; true when the round limit is reached.
bool round_limit(Dialogue& io, std::int32_t& rounds) {
  rounds = rounds + 1;
  if (rounds < max_rounds) return false;
  io.say({" no convergence "});
  return true;
}

void homogeneous(Dialogue& io, const Drain& dr, double& k) {
  io.say({" saturated hydraulic conductivity (Ks), m/d "});
  io.read("saturated hydraulic conductivity", k);
  io.input("Ks", k, "m/d");
  io.say({" drain close to bottom? (0,1)"});
  std::int32_t close = 0;
  io.read("drain close to bottom", close);
  io.input("drain close to the base (0: no)", close, "-");
  if (close != 0) {
    const double l = dr.h / (double(0.5f) * std::sqrt(dr.q / k) - dr.q * std::log(dr.f) / (pi * k));
    io.say({"DRSP= ", l, "m"});
    if (k < double(0.2f)) io.say({" Warning:Condition k>0.2 violated"});
    io.report(kClose, {k, l});
    io.result("drain spacing", l, "m");
    return;
  }
  const double d0 = ask(io, " Drain elevation above impervious layer (m):", "drain elevation");
  io.input("drain above the impervious base D0", d0, "m");
  const double dm = dr.h * double(0.5f) + d0;
  const double cr = drainc(1, d0, dr.u);
  const double l = hooghoudt(dm, cr, (dr.h / dm) * (2 * k / dr.q - 1));
  if (l * double(0.25f) >= d0) {
    io.say({" DRSP= ", l, " m"});
    io.report(kSmall, {k, d0, l});
    io.result("drain spacing", l, "m");
    return;
  }
  deep_aquifer(io, dr, k, d0, l);
}

// The bottom layer's conductivity K2 is what the block shows as Ks, and what
// the deep-aquifer hand-over leaves in k.
void drain_at_boundary(Dialogue& io, const Drain& dr, double& k) {
  io.say({" Two-layered aquifer, drain at boundary "});
  const double d0 = ask(io, " Drain elevation above imp. stratum (m):", "drain elevation");
  double k1 = 0;
  double k2 = 0;
  ask_layers(io, "  Ks m/d top layer, bottom layer:", k1, k2);
  io.input("drain above the impervious base D0", d0, "m");
  io.input("Ks of the top layer", k1, "m/d");
  io.input("Ks of the bottom layer", k2, "m/d");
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
    if (round_limit(io, rounds)) break;
  }
  if (d0 > l * double(0.25f)) {
    k = k2;
    deep_aquifer(io, dr, k, d0, 1000);
    return;
  }
  io.say({"  DRSP= ", l, " m"});
  io.report(kBoundary, {d0, k2, l});
  io.result("drain spacing", l, "m");
}

void drain_in_top_layer(Dialogue& io, const Drain& dr) {
  io.say({"two-layered aquifer, drain in top layer "});
  io.say({"Enter drain elevation above boundary and thickness ", "of bottom layer, m "});
  double d0 = 0;
  double d2 = 0;
  io.read("drain elevation above boundary and thickness of bottom layer", d0, d2);
  double k1 = 0;
  double k2 = 0;
  ask_layers(io, " Ks m/d top layer, bottom layer:", k1, k2);
  io.input("drain above the layer boundary D0", d0, "m");
  io.input("bottom layer thickness", d2, "m");
  io.input("Ks of the top layer", k1, "m/d");
  io.input("Ks of the bottom layer", k2, "m/d");
  // The block goes out first so that it stands in the report whatever follows.
  io.report(kTop, {d0, k1, k2, d2});
  double a = 0;
  bmatrix(d2, d0, k1, k2, a);
  io.result("geometry factor", a, "-");
  const double cr = drainc(a, d0, dr.u);
  double l = 0;
  if (k1 / k2 >= double(0.1f)) {
    const double dm = dr.h / 2 + d0 + d2 * k2 / k1;
    l = hooghoudt(dm, cr, (dr.h / dm) * (2 * k1 / dr.q - 1));
    io.say({" DRSP= ", l, "m"});
  } else {
    const double dm = d0 + d2 * k2 / k1;
    l = hooghoudt(dm, cr, (dr.h / dm) * (2 * k1 / dr.q + dr.q / k1 - 3));
    io.say({" DRSP= ", l, " m"});
  }
  io.report(kSpacing, {l});
  io.result("drain spacing", l, "m");
}

void drain_in_bottom_layer(Dialogue& io, const Drain& dr) {
  io.say({" case 4: two-layered aquifer, drain in bottom layer"});
  const double dt = ask(io, " Distance drain to upper boundary between layers ", "distance to boundary");
  const double d0 = ask(io, " Distance drain to impervious bottom ", "distance to bottom");
  double k1 = 0;
  double k2 = 0;
  ask_layers(io, " Ks m/d top layer, bottom layer:", k1, k2);
  io.input("drain below the layer boundary Dt", dt, "m");
  io.input("drain above the impervious base D0", d0, "m");
  io.input("Ks of the top layer", k1, "m/d");
  io.input("Ks of the bottom layer", k2, "m/d");
  const double ds = d0 + dt;
  const double cr = drainc(1, d0, dr.u);
  const double l = hooghoudt(ds, cr, (2 * k2 / (k1 * ds)) * ((k1 / dr.q - 2) * dr.h + dt));
  io.say({" DRSP= ", l, " m"});
  io.report(kBottom, {dt, d0, k1, k2, l});
  io.result("drain spacing", l, "m");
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

void confined_aquifer(Dialogue& io, const Drain& dr, double& k) {
  const double dd = ask(io, " Enter depth of drain beneath land surface ", "depth of drain");
  const double d0 = ask(io, "Enter distance drain to confining bottom,dzero", "distance to bottom");
  io.say({" Ks, m/d "});
  io.read("conductivity", k);
  io.input("drain depth below the surface", dd, "m");
  io.input("drain above the confining bottom D0", d0, "m");
  io.input("Ks", k, "m/d");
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
  // The undamped iteration can jump below the pole of its logarithm (and
  // then takes the logarithm of a negative spacing) or swing round the root
  // too slowly for its round limit; with A > 1 the equation still has its
  // one root above the pole.
  const bool failed = at_limit || !(std::isfinite(l2) && l2 > 0);
  if (failed) {
    if (a > 1 && d0 > 0 && std::isfinite(d0) && r2 > 0 && std::isfinite(r2)) {
      l2 = confined_spacing_root(a, d0, r2);
    } else {
      io.say({" no convergence "});
    }
  }
  const double l = double(0.33f) * l1 > d0 ? l1 : l2;
  io.say({" DRSP= ", l, " m"});
  io.report(kConfined, {dd, d0, k, l});
  io.result("spacing L1", l1, "m");
  io.result("spacing L2", l2, "m");
  io.result("drain spacing", l, "m");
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
  io.begin_pass("Drain spacing");

  Drain dr;
  io.say({" tile drainage? (0,1)"});
  std::int32_t tile = 0;
  io.read("tile drainage", tile);
  dr.f = tile == 1 ? double(0.1f) : double(0.2f);
  dr.d = ask(io, " tile diameter or ditch bottom width,m: ", "tile diameter or ditch bottom width");
  const double t = ask(io, "Thickness of filter layer,m", "thickness of filter layer");
  dr.u = dr.f * pi * (dr.d + 2 * t);
  dr.h = ask(io, " Hydraulic head at midpoint over drain, m", "hydraulic head at midpoint");
  dr.q = ask(io, " Drain discharge, m/d", "drain discharge");
  io.input("tile drain (1: yes)", tile, "-");
  io.input("tile diameter or ditch width", dr.d, "m");
  io.input("filter layer thickness", t, "m");
  io.input("head at the midpoint", dr.h, "m");
  io.input("drain discharge", dr.q, "m/d");
  io.report(kGeometry, {dr.d, t, dr.h, dr.q});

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
  io.input("case", choice, "-");
  switch (choice) {
    case 1: homogeneous(io, dr, k); return true;
    case 2: drain_at_boundary(io, dr, k); return true;
    case 3: drain_in_top_layer(io, dr); return true;
    case 4: drain_in_bottom_layer(io, dr); return true;
    case 5: confined_aquifer(io, dr, k); return true;
    default: return false;
  }
}

}  // namespace

void drain_spacing(Dialogue& io) {
  // The aquifer conductivity of cases 1 and 5 stays from pass to pass (an
  // answer that supplies no value keeps it); case 2 leaves its bottom layer's.
  double k = 0;
  while (pass(io, k)) {
  }
}

}  // namespace quillo
