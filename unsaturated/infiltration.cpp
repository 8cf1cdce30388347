#include "unsaturated/infiltration.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "unsaturated/calculators.hpp"
#include "console/session.hpp"
#include "soil/constants.hpp"
#include "soil/quadrature.hpp"
#include "soil/vangen.hpp"
#include "console/report_rules.hpp"

namespace quillo {

void fuente(Session& s) {
  Global& g = s.global;
  g.h = g.x;
  g.given = 2;
  vangen(s);
  const double k = g.k;
  g.fx = k * (2 * (k - g.k_i) / ((s.par.conds - g.k_i) * g.se) - 1);
}

void randel(Session& s, double& sorptivity_h2, double& delta_k2, double& k_surface, double& t,
            double& sorptivity, double& i_h, double& i_p) {
  const double gamma = s.global.gma;
  const double k_i = s.global.k_i;
  const double tau = 2 * delta_k2 * t / sorptivity_h2;  // dimensionless time
  if (!(1 + tau / gamma > 0)) {
    s.io.say({" Error:1+dlt/gma < 0"});
    s.io.say({" Restart infiltration!"});
    return;
  }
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
  i_h = k_i * t + sorptivity_h2 * y / (2 * (k_surface - k_i));
  i_p = sorptivity * std::sqrt(t) + double(0.6f) * k_surface * t;
}

namespace {

constexpr std::int32_t kInfiltrationTask = 9;

// The wetting branch is approximated by a larger alpha for one pass. The
// entry soil comes back when the pass ends, when the pass is refused, and on
// any other way out of the pass.
class AlphaChange {
 public:
  explicit AlphaChange(Par& p) : p_(p), alpha_(p.alpha), alpha_n_(p.alpha_n) {}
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
  Par& p_;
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

struct Parameters {
  double dtheta = 0;         // water content gained at the surface
  double k_surface = 0;      // K_s
  double sorptivity = 0;     // S
  double sorptivity_h2 = 0;  // S_H^2, corrected for ponding
  double delta_k2 = 0;       // (K_s - k_i)^2
};

void write_entry(Session& s) {
  s.global.task = kInfiltrationTask;
  s.io.say({"         "});
  s.io.report(separator_rule());
  s.io.say({"  *****  1D ponded  and 3D disc infiltration ***** "});
}

Surface read_surface(Session& s) {
  static const Format kRadius("(2X,/,2X,'disk radius (cm) = ',F5.1)");
  Surface surface;
  std::int32_t disc_flag = 0;
  s.io.say({" Do you want to deal with disc infiltration? Yes=1 "});
  s.io.read("disc infiltration", disc_flag);
  surface.disc = disc_flag == 1;
  if (surface.disc) {
    s.io.say({" Pressure head at disc, must be <0 "});
    s.io.read("pressure head at disc", surface.disc_head);
    s.io.say({" Radius of the disc, cm "});
    s.io.read("radius of the disc", surface.radius);
    s.io.report(kRadius, {surface.radius});
  } else {
    s.io.say({" Height of ponded water on soil surface (cm) "});
    s.io.read("height of ponded water", surface.ponding);
  }
  return surface;
}

// hstr from the integral of fuente over suction, never above -1.
double characteristic_head(Session& s, const Surface& surface, double k_surface) {
  double i1 = 0;
  double i2 = 0;
  double i3 = 0;
  simpson(s, 1000, 50000, 100, i1, fuente);
  simpson(s, 100, 1000, 500, i2, fuente);
  simpson(s, surface.suction(), 100, 500, i3, fuente);
  const double hstr = -(k_surface - s.global.k_i) * (i1 + i2 + i3) / (k_surface * k_surface);
  return hstr <= -1 ? hstr : -1.0;
}

// Sorptivity and the shape parameters hstr and gamma, echoed to both sinks.
Parameters infiltration_parameters(Session& s, const Surface& surface, double initial_head,
                                   double dtheta, double k_surface) {
  static const Format kBlock(
      "(5X,//,2X,' *****  1D/3D INFILTRATION     *****',//,        "
      "2X,'Presssure head at soil surface:',     F7.1,/,                 "
      "2X,'Pressure head prior to infiltration:',F7.1,/,                 "
      "2X,'Matrix potential ',                   E13.6,' cm*cm/day')");
  static const Format kShape(
      "(2X,'delta theta:',F6.3,                                    "
      "/,2X,'Sorptivity :',E14.6,' cm/day**0.5',                         "
      "/,2X,'Dependent parameters hstr and gamma: ',2F8.2)");
  Global& g = s.global;
  Parameters p;
  p.dtheta = dtheta;
  p.k_surface = k_surface;
  double phi = 0;
  mfp(s, surface.suction() + double(0.1f), -initial_head, phi);
  s.io.say({" Matrix flux potential,phi=:", phi, " cm*cm/day"});
  s.io.report(kBlock, {surface.head_shown(), initial_head, phi});
  s.io.say({"                 "});
  s.io.say({" DTHETA, CONDI =", dtheta, g.k_i});

  p.sorptivity = std::sqrt(double(1.82f) * dtheta * phi);
  s.io.say({" SORPITIVITY=", p.sorptivity});
  p.sorptivity_h2 = p.sorptivity * p.sorptivity + 2 * k_surface * surface.ponding * dtheta;
  p.delta_k2 = (k_surface - g.k_i) * (k_surface - g.k_i);

  g.hstr = characteristic_head(s, surface, k_surface);
  s.io.say({"            "});
  s.io.say({"  HSTR=", g.hstr});
  double gamma = 2 * k_surface * (surface.ponding - g.hstr) * dtheta / p.sorptivity_h2;
  if (gamma <= 0 || gamma >= 1) gamma = 0.5;  // NaN passes unchanged
  g.gma = gamma;
  s.io.say({" GMA= ", g.gma});
  s.io.report(kShape, {dtheta, p.sorptivity, g.hstr, g.gma});
  return p;
}

// One row of the table or one further time. A refused time shows NaN.
void infiltration_row(Session& s, const Surface& surface, Parameters& p, double minutes,
                      double t, const Format& ponded_row, const Format& disc_row) {
  double i_h = std::numeric_limits<double>::quiet_NaN();
  double i_p = std::numeric_limits<double>::quiet_NaN();
  randel(s, p.sorptivity_h2, p.delta_k2, p.k_surface, t, p.sorptivity, i_h, i_p);
  if (surface.disc) {
    const double r = surface.radius;
    const double volume =
        pi * r * (r * i_h + double(0.75f) * (p.sorptivity * p.sorptivity) * t / p.dtheta);
    s.io.show(disc_row, {minutes, volume});
    s.io.report(disc_row, {minutes, volume});
  } else {
    s.io.show(ponded_row, {minutes, i_h, i_p});
    s.io.report(ponded_row, {minutes, i_h, i_p});
  }
}

void infiltration_table(Session& s, const Surface& surface, Parameters& p) {
  static const Format kPondedHeading(
      "(/,2X,' Time (min.)   cumulative infiltration, cm ',        "
      "/,2X,     '               Haverkamp        Philip ')");
  static const Format kDiscHeading("(/,2X,' Time (min.)  Cumulative infiltration, cm3 ')");
  static const Format kPondedRow("(2X,3(E12.5,2X))");
  static const Format kDiscRow("(2X,2(E12.5,2X))");
  static const Format kPondedTime("(2X,' Time=',F8.2,'  Haverkamp:',E12.4,'  Philip:',E12.4)");
  static const Format kDiscTime("(2X,' Time=',F8.2,'  Cum.inf.: ',E12.4,'  cm3')");
  const Format& heading = surface.disc ? kDiscHeading : kPondedHeading;
  s.io.show(heading);
  s.io.report(heading);
  for (std::int32_t j = 1; j <= 20; ++j) {
    infiltration_row(s, surface, p, double(2 * j), double(j) / 720, kPondedRow, kDiscRow);
  }
  for (;;) {
    double minutes = 0;
    s.io.say({" Any other inf. time (minutes), for exit use t<0"});
    s.io.read("infiltration time", minutes);
    if (minutes < 0) return;
    infiltration_row(s, surface, p, minutes, minutes / 1440, kPondedTime, kDiscTime);
  }
}

enum class PassEnd { exit, next_pass, restart };

PassEnd infiltration_pass(Session& s) {
  static const Format kAlpha("(5X,' alpha temporarily changed to ', F8.5)");
  Global& g = s.global;
  double initial_head = 0;
  s.io.say({" Initial soil water pressure head prior to inf."});
  s.io.say({" Positive or zero h means exit"});
  s.io.read("initial pressure head", initial_head);
  if (initial_head >= 0) return PassEnd::exit;

  // The initial state on the entry (drying) curve.
  g.h = -initial_head;
  g.given = 2;
  vangen(s);
  g.theta_i = g.theta;
  g.k_i = g.k;

  double a = 0;
  s.io.say({" Do you want to double alpha as a rough approximation of the wetting branch ",
            "of soil water retention? (yes=1, no=0)"});
  s.io.read("alpha question", a);
  AlphaChange alpha(s.par);
  const double wetting_alpha = alpha.scale(a);
  if (a > double(0.1f)) s.io.report(kAlpha, {wetting_alpha});

  const Surface surface = read_surface(s);
  g.h = surface.suction();
  g.given = 2;
  vangen(s);
  double theta_surface = g.theta;
  const double k_surface = g.k;
  if (g.h < double(5.0f)) theta_surface = double(0.95f) * theta_surface;
  const double dtheta = theta_surface - g.theta_i;
  if (dtheta < double(0.01f)) {
    s.io.say({" No empty pore space available"});
    alpha.restore_saved();
    return PassEnd::restart;
  }

  Parameters p = infiltration_parameters(s, surface, initial_head, dtheta, k_surface);
  infiltration_table(s, surface, p);
  alpha.restore_alpha();
  return PassEnd::next_pass;
}

}  // namespace

void infiltration(Session& s) {
  for (;;) {
    write_entry(s);
    PassEnd end = PassEnd::next_pass;
    do {
      end = infiltration_pass(s);
    } while (end == PassEnd::next_pass);
    if (end == PassEnd::exit) return;
  }
}

}  // namespace quillo
