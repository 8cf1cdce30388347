// Second-stage drying of bare soil: desorption from a soil of uniform water
// content towards a drier surface, with the constant diffusivity of the surface
// water content (rate and cumulative evaporation of the diffusion solution).
#include <cmath>

#include "unsaturated/calculators.hpp"
#include "console/session.hpp"
#include "soil/constants.hpp"
#include "soil/vangen.hpp"
#include "unsaturated/bimodal_refusal.hpp"
#include "console/report_rules.hpp"

namespace quillo {
namespace {

enum class Next { restart, leave };

// Diffusivity at a water content; the evaluator takes theta from x here.
double diffusivity(Session& s, double theta) {
  s.global.x = theta;
  vangen(s);
  return s.global.diff;
}

// One visit from the title on: rows until the user leaves or a restart is due.
Next drying_dialogue(Session& s) {
  static const Format title("(2X,/,2X,'Drying of soils by evaporation ')");
  static const Format echo(
      "(/, ' theta inside= ',F7.4, 9X,                              'theta surface=',F7.4,/, "
      "' diff inside= ',E12.4, 5X,              'diff surface =',E12.4, 5X,'time=',F9.4,//,"
      "                       '     time         q            integral q(t)dt ')");
  static const Format row("(3X,3E13.5)");
  Global& g = s.global;
  g.task = 6;
  s.io.report(separator_rule());
  s.io.show(title);
  s.io.report(title);
  if (refuse_bimodal_inverse(s)) return Next::leave;
  double theta_i = 0;
  double theta_s = 0;
  for (;;) {
    s.io.say({"                                       "});
    s.io.say({" inside theta, theta<0 -->exit "});
    if (!s.io.try_read("inside water content", theta_i)) return Next::restart;
    if (theta_i <= 0) return Next::leave;
    s.io.say({" theta at drying surface: "});
    if (!s.io.try_read("surface water content", theta_s)) return Next::restart;
    if (theta_s <= 0) return Next::leave;

    g.given = 3;
    const double d_surface = diffusivity(s, theta_s);
    const double d_inside = diffusivity(s, theta_i);

    do {
      s.io.say({" time (days) since 2nd stage drying began : "});
    } while (!s.io.try_read("time", g.time));
    if (g.time < double(1e-6f)) return Next::restart;

    const double dtheta = theta_i - theta_s;
    s.io.say({"        time            q       sum (q(t)*dt)"});
    s.io.report(echo, {theta_i, theta_s, d_inside, d_surface, g.time});
    // Only the surface diffusivity enters the solution.
    const double t = g.time;
    const double rate = std::sqrt(d_surface / (pi * t)) * dtheta;
    const double cumulative = std::sqrt(d_surface * t / pi) * 2 * dtheta;
    s.io.show(row, {t, rate, cumulative});
    s.io.report(row, {t, rate, cumulative});
  }
}

}  // namespace

void evaporation(Session& s) {
  while (drying_dialogue(s) == Next::restart) {
  }
}

}  // namespace quillo
