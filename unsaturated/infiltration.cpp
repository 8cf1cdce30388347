#include "unsaturated/infiltration.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "console/report_rules.hpp"
#include "soil/constants.hpp"
#include "soil/quadrature.hpp"
#include "unsaturated/calculators.hpp"

namespace quillo {
namespace {

const ProgramFormat kRadius("(2X,/,2X,'disk radius (cm) = ',F5.1)");
const ProgramFormat kBlock(
    "(5X,//,2X,' *****  1D/3D INFILTRATION     *****',//,        "
    "2X,'Presssure head at soil surface:',     F7.1,/,                 "
    "2X,'Pressure head prior to infiltration:',F7.1,/,                 "
    "2X,'Matrix potential ',                   E13.6,' cm*cm/day')");
const ProgramFormat kShape(
    "(2X,'delta theta:',F6.3,                                    "
    "/,2X,'Sorptivity :',E14.6,' cm/day**0.5',                         "
    "/,2X,'Dependent parameters hstr and gamma: ',2F8.2)");
const ProgramFormat kPondedHeading(
    "(/,2X,' Time (min.)   cumulative infiltration, cm ',        "
    "/,2X,     '               Haverkamp        Philip ')");
const ProgramFormat kDiscHeading("(/,2X,' Time (min.)  Cumulative infiltration, cm3 ')");
const ProgramFormat kPondedRow("(2X,3(E12.5,2X))");
const ProgramFormat kDiscRow("(2X,2(E12.5,2X))");
const ProgramFormat kPondedTime("(2X,' Time=',F8.2,'  Haverkamp:',E12.4,'  Philip:',E12.4)");
const ProgramFormat kDiscTime("(2X,' Time=',F8.2,'  Cum.inf.: ',E12.4,'  cm3')");
const ProgramFormat kAlpha("(5X,' alpha temporarily changed to ', F8.5)");

// Ponded: cumulative infiltration by both formulas; disc: the volume. The
// fixed table of 20 times, then the further times typed.
const tables::TableSpec kPonded{
    .what = "infiltration",
    .title = "Cumulative infiltration under ponding",
    .columns = {{"t", "min"}, {"I Haverkamp", "cm"}, {"I Philip", "cm"}},
    .charts = {tables::LineChart{.series = {1, 2}}}};
const tables::TableSpec kDisc{.what = "infiltration",
                              .title = "Cumulative infiltration from the disc",
                              .columns = {{"t", "min"}, {"V", "cm3"}},
                              .charts = {tables::LineChart{.series = {1}}}};
const tables::TableSpec kPondedTimes{
    .what = "times",
    .title = "Cumulative infiltration under ponding at further times",
    .columns = {{"t", "min"}, {"I Haverkamp", "cm"}, {"I Philip", "cm"}},
    .charts = {tables::LineChart{.series = {1, 2}, .joined = false}}};
const tables::TableSpec kDiscTimes{.what = "times",
                                   .title = "Cumulative infiltration from the disc at further times",
                                   .columns = {{"t", "min"}, {"V", "cm3"}},
                                   .charts = {tables::LineChart{.series = {1}, .joined = false}}};

}  // namespace

double fuente(const HydraulicFunctions& soil, double k_i, double h) {
  const HydraulicState st = soil.at_suction(h);
  const double k = st.k;
  return k * (2 * (k - k_i) / ((soil.parameters().conds - k_i) * st.se) - 1);
}

std::optional<CumulativeInfiltration> randel(const InfiltrationFlow& flow, double t) {
  const double gamma = flow.gamma;
  const double k_i = flow.k_initial;
  const double tau = 2 * flow.delta_k2 * t / flow.sorptivity_h2;  // dimensionless time
  if (!(1 + tau / gamma > 0)) return std::nullopt;
  const double root = std::sqrt(2 * tau);
  const double e = -root / (1 + root / 6) - 2 * tau / 3;
  const double q1 = tau + 1 - gamma - std::exp(e);
  const double q2 = gamma / (tau + 1);
  const double tau2 = tau * tau;
  const double tau5 = tau2 * tau2 * tau;
  const double dry = 1 - gamma;
  const double dry2 = dry * dry;
  const double dry4 = dry2 * dry2;
  const double q3 = std::exp(-2 * tau / 3) * (1 - std::sqrt(tau5) * (dry4 * dry4));
  const double q4 = (2 * gamma + tau) * std::log(1 + tau / gamma);
  const double y = (q3 + q4) * q2 + q1;
  CumulativeInfiltration out;
  out.haverkamp = k_i * t + flow.sorptivity_h2 * y / (2 * (flow.k_surface - k_i));
  out.philip = flow.sorptivity * std::sqrt(t) + double(0.6f) * flow.k_surface * t;
  return out;
}

namespace {

// The wetting branch is approximated by a larger alpha for one pass. The
// entry soil comes back when the pass ends, when the pass is refused, and on
// any other way out of the pass.
class AlphaChange {
 public:
  explicit AlphaChange(Soil& p) : p_(p), alpha_(p.alpha), alpha_n_(p.alpha_n) {}
  AlphaChange(const AlphaChange&) = delete;
  AlphaChange& operator=(const AlphaChange&) = delete;
  ~AlphaChange() {
    if (active_) restore_saved();
  }

  // alpha (1 + a), written as a alpha + alpha.
  double scale(double a) {
    p_.alpha = a * p_.alpha + p_.alpha;
    p_.alpha_n = std::pow(p_.alpha, p_.n);
    active_ = true;
    return p_.alpha;
  }
  // Refused pass: both fields as they were.
  void restore_saved() {
    p_.alpha = alpha_;
    p_.alpha_n = alpha_n_;
    active_ = false;
  }
  // End of a pass: alpha as it was, alpha^n derived from it again.
  void restore_alpha() {
    p_.alpha = alpha_;
    p_.alpha_n = std::pow(p_.alpha, p_.n);
    active_ = false;
  }

 private:
  Soil& p_;
  double alpha_;
  double alpha_n_;
  bool active_ = false;
};

struct Surface {
  bool disc = false;
  double ponding = 0;     // H, cm
  double disc_head = 0;   // hp_disc, cm
  double radius = 0;      // r, cm
  double suction() const { return disc ? -disc_head : 0.0; }
  double head_shown() const { return disc ? disc_head : ponding; }
};

// The initial state of a pass, on the entry (drying) curve.
struct Initial {
  double head = 0;   // pressure head, cm
  double theta = 0;  // theta_i, cm3/cm3
  double k = 0;      // k_i, cm/d
};

void write_entry(Dialogue& io) {
  io.say({"         "});
  io.report(separator_rule());
  io.say({"  *****  1D ponded  and 3D disc infiltration ***** "});
}

Surface read_surface(Dialogue& io) {
  Surface surface;
  std::int32_t disc_flag = 0;
  io.say({" Do you want to deal with disc infiltration? Yes=1 "});
  io.read("disc infiltration", disc_flag);
  surface.disc = disc_flag == 1;
  if (surface.disc) {
    io.say({" Pressure head at disc, must be <0 "});
    io.read("pressure head at disc", surface.disc_head);
    io.say({" Radius of the disc, cm "});
    io.read("radius of the disc", surface.radius);
    io.report(kRadius, {surface.radius});
    io.input("pressure head at the disc", surface.disc_head, "cm");
    io.input("disc radius", surface.radius, "cm");
  } else {
    io.say({" Height of ponded water on soil surface (cm) "});
    io.read("height of ponded water", surface.ponding);
    io.input("ponding depth", surface.ponding, "cm");
  }
  return surface;
}

// hstr from the integral of fuente over suction, never above -1.
double characteristic_head(const HydraulicFunctions& soil, const Surface& surface, double k_i, double k_surface) {
  const auto integrand = [&](double h) { return fuente(soil, k_i, h); };
  const double i1 = simpson(1000, 50000, 100, integrand);
  const double i2 = simpson(100, 1000, 500, integrand);
  const double i3 = simpson(surface.suction(), 100, 500, integrand);
  const double hstr = -(k_surface - k_i) * (i1 + i2 + i3) / (k_surface * k_surface);
  return hstr <= -1 ? hstr : -1.0;
}

// Sorptivity and the shape parameters hstr and gamma, echoed to both sinks.
InfiltrationFlow infiltration_parameters(Dialogue& io, const HydraulicFunctions& soil, const Surface& surface,
                                         const Initial& initial, double dtheta, double k_surface) {
  const double k_i = initial.k;
  InfiltrationFlow p;
  p.k_surface = k_surface;
  p.k_initial = k_i;
  const double phi = mfp(soil, surface.suction() + double(0.1f), -initial.head);
  io.say({" Matrix flux potential,phi=:", phi, " cm*cm/day"});
  io.report(kBlock, {surface.head_shown(), initial.head, phi});
  io.say({"                 "});
  io.say({" DTHETA, CONDI =", dtheta, k_i});

  p.sorptivity = std::sqrt(double(1.82f) * dtheta * phi);
  io.say({" SORPITIVITY=", p.sorptivity});
  p.sorptivity_h2 = p.sorptivity * p.sorptivity + 2 * k_surface * surface.ponding * dtheta;
  p.delta_k2 = (k_surface - k_i) * (k_surface - k_i);

  const double hstr = characteristic_head(soil, surface, k_i, k_surface);
  io.say({"            "});
  io.say({"  HSTR=", hstr});
  double gamma = 2 * k_surface * (surface.ponding - hstr) * dtheta / p.sorptivity_h2;
  if (gamma <= 0 || gamma >= 1) gamma = 0.5;  // NaN passes unchanged
  p.gamma = gamma;
  io.say({" GMA= ", gamma});
  io.report(kShape, {dtheta, p.sorptivity, hstr, gamma});
  io.result("delta theta", dtheta, "cm3/cm3");
  io.result("initial conductivity", k_i, "cm/d");
  io.result("matrix flux potential", phi, "cm2/d");
  io.result("sorptivity", p.sorptivity, "cm/d^0.5");
  io.result("hstr", hstr, "cm");
  io.result("gamma", gamma, "-");
  return p;
}

// One row of the table or one further time. A refused time shows NaN.
void infiltration_row(Dialogue& io, const Surface& surface, const InfiltrationFlow& p, double dtheta,
                      double minutes, double t, const ProgramFormat& ponded_row, const ProgramFormat& disc_row,
                      tables::Table& rows) {
  double i_h = std::numeric_limits<double>::quiet_NaN();
  double i_p = std::numeric_limits<double>::quiet_NaN();
  if (const auto infiltrated = randel(p, t)) {
    i_h = infiltrated->haverkamp;
    i_p = infiltrated->philip;
  } else {
    io.say({" Error:1+dlt/gma < 0"});
    io.say({" Restart infiltration!"});
  }
  if (surface.disc) {
    const double r = surface.radius;
    const double volume =
        pi * r * (r * i_h + double(0.75f) * (p.sorptivity * p.sorptivity) * t / dtheta);
    io.show_and_report(disc_row, {minutes, volume}, rows);
  } else {
    io.show_and_report(ponded_row, {minutes, i_h, i_p}, rows);
  }
}

void infiltration_table(Dialogue& io, const Surface& surface, const InfiltrationFlow& p, double dtheta) {
  const ProgramFormat& heading = surface.disc ? kDiscHeading : kPondedHeading;
  tables::Table rows = io.open_table(surface.disc ? kDisc : kPonded);
  io.show_and_report(heading);
  for (std::int32_t j = 1; j <= 20; ++j) {
    infiltration_row(io, surface, p, dtheta, double(2 * j), double(j) / 720, kPondedRow, kDiscRow, rows);
  }
  io.close_table(rows);
  tables::Table times;
  for (;;) {
    double minutes = 0;
    io.say({" Any other inf. time (minutes), for exit use t<0"});
    io.read("infiltration time", minutes);
    if (minutes < 0) return;
    io.open_table_once(times, surface.disc ? kDiscTimes : kPondedTimes);
    infiltration_row(io, surface, p, dtheta, minutes, minutes / 1440, kPondedTime, kDiscTime, times);
  }
}

enum class PassEnd { exit, next_pass, restart };

PassEnd infiltration_pass(Dialogue& io, Soil& entry_soil, const HydraulicFunctions& soil) {
  Initial initial;
  io.say({" Initial soil water pressure head prior to inf."});
  io.say({" Positive or zero h means exit"});
  io.read("initial pressure head", initial.head);
  if (initial.head >= 0) return PassEnd::exit;
  io.begin_pass("Infiltration");
  io.input("initial pressure head", initial.head, "cm");

  // The initial state on the entry (drying) curve.
  const HydraulicState at_initial = soil.at_suction(-initial.head);
  initial.theta = at_initial.theta;
  initial.k = at_initial.k;

  double a = 0;
  io.say({" Do you want to double alpha as a rough approximation of the wetting branch ",
            "of soil water retention? (yes=1, no=0)"});
  io.read("alpha question", a);
  io.input("alpha answer (1: doubled, 0: kept)", a, "-");
  AlphaChange alpha(entry_soil);
  const double wetting_alpha = alpha.scale(a);
  if (a > double(0.1f)) {
    io.report(kAlpha, {wetting_alpha});
    io.result("alpha of the wetting branch", wetting_alpha, "1/cm");
  }

  const Surface surface = read_surface(io);
  const HydraulicState at_surface = soil.at_suction(surface.suction());
  double theta_surface = at_surface.theta;
  const double k_surface = at_surface.k;
  if (at_surface.h < double(5.0f)) theta_surface = double(0.95f) * theta_surface;
  const double dtheta = theta_surface - initial.theta;
  if (dtheta < double(0.01f)) {
    io.say({" No empty pore space available"});
    alpha.restore_saved();
    return PassEnd::restart;
  }

  const InfiltrationFlow p = infiltration_parameters(io, soil, surface, initial, dtheta, k_surface);
  infiltration_table(io, surface, p, dtheta);
  alpha.restore_alpha();
  return PassEnd::next_pass;
}

}  // namespace

void infiltration(Dialogue& io, Soil& soil, LastEvaluation& last) {
  const HydraulicFunctions functions(soil, last);
  for (;;) {
    write_entry(io);
    PassEnd end = PassEnd::next_pass;
    do {
      end = infiltration_pass(io, soil, functions);
    } while (end == PassEnd::next_pass);
    if (end == PassEnd::exit) return;
  }
}

}  // namespace quillo
