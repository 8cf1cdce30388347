// Point-by-point look-up of the hydraulic functions of the current soil: for a
// typed pressure head (optionally a table of eleven heads) or for a typed water
// content through the inverse of the retention curve.
#include "unsaturated/hydraulic_tables.hpp"

#include "unsaturated/calculators.hpp"
#include "console/session.hpp"
#include "soil/vangen.hpp"
#include "unsaturated/bimodal_refusal.hpp"
#include "console/report_rules.hpp"

namespace quillo {
namespace {

// Eleven evenly spaced pressure heads from top to bottom (both typed as hp <= 0).
void head_table(Session& s) {
  static const Format heading("(5X,/,8X,'h      theta       eff.sat.    dth/dh       ',    'cond')");
  static const Format row("(2X,5(E11.4,1X))");
  Global& g = s.global;
  s.io.say({"  top, bottom  "});
  s.io.say({"  Both of them should be <0 ! "});
  double top = 0;
  double bottom = 0;
  s.io.read("top and bottom pressure heads", top, bottom);
  s.io.show(heading);
  s.io.report(heading);
  const double step = (top - bottom) / 10;
  for (std::int32_t j = 1; j <= 11; ++j) {
    g.h = (j - 1) * step - top;
    vangen(s);
    s.io.show(row, {-g.h, g.theta, g.se, g.cap, g.k});
    s.io.report(row, {-g.h, g.theta, g.se, g.cap, g.k});
  }
}

}  // namespace

void press(Session& s) {
  static const Format block(
      "(//,'   PRESSURE HEAD',               T40, E14.6,/,                   "
      "'   WATER CONTENT',               T40, E14.6,/,                   "
      "'   RELATIVE WATER CONTENT',      T40, E14.6,/,                   "
      "'   SPEC. WATER CAPACITY dth/dh', T40, E14.6,/,                   "
      "'   REL. HYDRAULIC CONDUCTIVITY', T40, E14.6,/,                   "
      "'   HYDRAULIC CONDUCTIVITY K',    T40, E14.6,/,                   "
      "'   DIFFUSIVITY',                 T40, E14.6,/)");
  const Global& g = s.global;
  s.io.report(block, {-g.h, g.theta, g.se, g.cap, g.kr, g.k, g.diff});
  s.io.show(block, {-g.h, g.theta, g.se, g.cap, g.kr, g.k, g.diff});
}

void functions_of_head(Session& s) {
  static const Format title("(//,' Soil hydraulic functions of pressure head hp ',/)");
  Global& g = s.global;
  g.task = 2;
  g.given = 2;
  s.io.show(title);
  for (;;) {
    s.io.say({" Pressure head(cm):for exit use hp>0,to get a list", " hp>100"});
    double hp = 0;
    s.io.read("pressure head", hp);
    if (hp > 100) {
      head_table(s);
    } else if (hp > 0) {
      return;
    } else {
      g.h = -hp;
      vangen(s);
      press(s);
    }
  }
}

void functions_of_theta(Session& s) {
  static const Format title("(//,' Soil hydraulic functions of theta ')");
  Global& g = s.global;
  g.task = 3;
  s.io.report(separator_rule());
  s.io.show(title);
  s.io.report(title);
  if (refuse_bimodal_inverse(s)) return;
  for (;;) {
    s.io.say({" Input of theta (cm3/cm3):   "});
    s.io.read("water content", g.theta);
    g.given = 3;
    // Only the open interval has a finite suction on the retention curve.
    if (g.theta <= s.par.thr || g.theta >= s.par.ths) {
      s.io.say({" rejected, must be between theta-r and theta-s  "});
      continue;
    }
    vangen(s);
    press(s);
    s.io.say({"  Exit from this menu item ? (no=0,yes=1)   "});
    std::int32_t leave = 0;
    s.io.read("exit answer", leave);
    if (leave == 1) return;
  }
}

}  // namespace quillo
