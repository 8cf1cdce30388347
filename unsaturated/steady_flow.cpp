// Steady vertical flow from or to the groundwater: the pressure head profile
// for one flux, or the heights at which a top pressure head is reached for a
// series of upward fluxes, in a homogeneous soil or a profile of three layers.
#include "unsaturated/steady_flow.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "unsaturated/calculators.hpp"
#include "console/session.hpp"
#include "soil/vangen.hpp"
#include "unsaturated/bound.hpp"
#include "console/report_rules.hpp"

namespace quillo {

Profile integrate_profile(Session& s, double q, double lim, double first_dz, bool layered) {
  Global& g = s.global;
  Profile out;
  double dz = first_dz;
  double z = 0;
  double h_last = 0;
  double z_last = 0;
  g.h = 0;
  g.k = s.par.conds;
  if (layered) bound(s, 0);
  for (std::int32_t step = 1;; ++step) {
    z = z + dz;
    // Midpoint rule: K half a step up, then the full step with that K.
    const double half = dz * 0.5 * (q / g.k + 1);
    g.h = g.h + half;
    vangen(s);
    g.h = g.h - half;
    const double dh = (q / g.k + 1) * dz;
    g.h = g.h + dh;

    // Rows thin out as the profile grows: by suction for rising water, by
    // elevation for percolation.
    const bool row_due = q >= 0 ? std::fabs(g.h - h_last) >= std::fabs(g.h) / 50 + 2
                                : std::fabs(z - z_last) >= z / 10 + 2;
    if (row_due) {
      out.rows.push_back({z, -g.h});
      h_last = g.h;
      z_last = z;
    }
    const bool at_limit = q >= 0 ? g.h >= -lim : z >= lim;
    if (at_limit) {
      out.end = ProfileEnd::limit;
      break;
    }

    vangen(s);
    // Upward flow stalls where K falls far below q; no flux (or no
    // conductivity) keeps the half-centimetre step.
    dz = std::fmin(std::fabs(g.k / q), 0.5);
    if (dz < double(0.001f) || std::fabs(dh) < double(0.001f)) {
      out.end = ProfileEnd::converged;
      break;
    }
    if (step >= kMaxProfileSteps) {
      out.end = ProfileEnd::step_limit;
      break;
    }
    if (layered) bound(s, z);
  }
  out.z = z;
  out.h = g.h;
  return out;
}

double height_of_head(Session& s, double q, double hp_top, bool layered) {
  Global& g = s.global;
  double z = 0;
  if (layered) bound(s, 0);
  g.h = 0;
  // Suction steps grow with suction, so every top head is reached; dz/dh = K/(K + q).
  do {
    const double dh = g.h / 400 + double(0.2f);
    g.h = g.h + dh / 2;
    vangen(s);
    g.h = g.h + dh / 2;
    z = z + g.k * dh / (q + g.k);
    if (layered) bound(s, z);
  } while (g.h < -hp_top);
  return z;
}

namespace {

// Water content halfway between 63 cm and 15800 cm suction, and its pressure head.
double drought_point(Session& s) {
  Global& g = s.global;
  g.h = 63;
  vangen(s);
  const double theta63 = g.theta;
  g.h = 15800;
  vangen(s);
  const double theta15800 = g.theta;
  g.given = 3;
  g.theta = (theta63 - theta15800) * 0.5 + theta15800;
  vangen(s);
  const double hp_dry = -g.h;
  g.given = 2;
  return hp_dry;
}

// Layer 1 is the current soil; layers 2 and 3 are typed.
void enter_layers(Session& s) {
  static const Format table(
      "(2X,/,                                                      "
      "2X,'Layer Low Bound theta-r    theta-s    alpha',                 "
      "'       n      expo      conds   ',/,3X,                          "
      "I4,F5.1,2X,6F10.5)");
  Layered& l = s.layered;
  const Par& p = s.par;
  s.io.say({" Parameters given assumed to be valid in lowest layer (1), 3 layers assumed "});
  l.thr[0] = p.thr;
  l.ths[0] = p.ths;
  l.alpha[0] = p.alpha;
  l.n[0] = p.n;
  l.m[0] = p.m;
  l.expo[0] = p.expo;
  l.conds[0] = p.conds;
  for (std::int32_t k = 2; k <= 3; ++k) {
    const int i = k - 1;
    s.io.say({" Lowest elevation of layer #", k, "(give cm above water table):"});
    s.io.read("lowest elevation of the layer", l.low_bound[i]);
    s.io.say({" thr, ths, alpha, n,  expo, conds "});
    if (!s.io.try_read("layer parameters", l.thr[i], l.ths[i], l.alpha[i], l.n[i], l.expo[i],
                       l.conds[i])) {
      s.io.say({" Error, please repeat input "});
      k = 1;  // the layer input starts again at layer 2
    }
  }
  const std::array<FormatItem, 24> items{
      std::int32_t(1), l.low_bound[0], l.thr[0], l.ths[0], l.alpha[0], l.n[0], l.expo[0], l.conds[0],
      std::int32_t(2), l.low_bound[1], l.thr[1], l.ths[1], l.alpha[1], l.n[1], l.expo[1], l.conds[1],
      std::int32_t(3), l.low_bound[2], l.thr[2], l.ths[2], l.alpha[2], l.n[2], l.expo[2], l.conds[2]};
  s.io.report(table, items);
}

void closing(Session& s, bool layered) {
  s.io.say({" Job finished, for results see output file "});
  s.io.say({" ========================================= "});
  s.io.say({"                                           "});
  if (layered) bound(s, 0);  // par holds layer 1 again
}

// Option 1: the pressure head profile for one flux. Returns false when the
// limit ended it (no closing block then).
bool profile_option(Session& s, bool layered) {
  static const Format flux("(2X,' q= ',F5.2,' cm/day')");
  static const Format heading(
      "(2X,/,2X,'Elevation above   pressure head',/,                2X,'water table,cm       cm ')");
  static const Format row("(F12.6, 5X, E14.4)");
  s.io.say({" flow rate, cm/day : "});
  s.io.say({" please note: q is positive upward, negative q means downward flow "});
  double q = 0;
  s.io.read("flow rate", q);
  s.io.say({" smallest desirable hp in case of q>0 or greatest z in case of q<0 "});
  double lim = 0;
  s.io.read("limit", lim);

  const double conds = s.par.conds;
  double first_dz = conds <= 5 ? 0.25 : 0.5;
  s.io.report(flux, {q});
  s.io.show(heading);
  s.io.report(heading);
  // Percolation near Ks in a slowly conducting soil: start with a short step.
  if (conds < 10 && q / conds <= -0.5) {
    s.io.say({" Warning, soil may get close to saturation and solution might be instable "});
    s.io.say({" Check: Is K of final hp approaching given q ?"});
    first_dz = double(0.1f);
  }

  const Profile profile = integrate_profile(s, q, lim, first_dz, layered);
  for (const ProfileRow& r : profile.rows) s.io.report(row, {r.z, r.hp});

  if (profile.end == ProfileEnd::limit) {
    s.io.say({" done, limit reached "});
    s.io.say({" z,h:  ", profile.z, -profile.h});
    s.io.say({" ====================== "});
    s.io.say({"                     "});
    if (layered) bound(s, 0);
    return false;
  }
  s.io.show(row, {profile.z, -profile.h});
  s.io.report(row, {profile.z, -profile.h});
  if (q > 0) s.io.say({"z does not change any more "});
  if (q < 0) s.io.say({"hp does not change any more "});
  s.io.say({" continue with any integer"});
  std::int32_t ignored = 0;
  s.io.read("any integer", ignored);
  return true;
}

// Option 2: the height at which one top pressure head is reached, for 25 upward fluxes.
void heights_option(Session& s, bool layered, double hp_dry) {
  static const Format heading(
      "(/,                                                         "
      "' hmin:',E13.5,'  units:cm/d and cm',/,                           "
      "'    q     z               q     z               q     z ')");
  static const Format pairs("(3(1X,F4.2,2X,F6.1,10X))");
  double hp_top = 0;
  for (;;) {
    s.io.say({" Make sure sat.conductivity is given in cm per day!"});
    if (!layered && s.global.bimodal == 0) {
      s.io.say({"For orientation: h of drought point is ", hp_dry, " cm"});
    }
    s.io.say({" Top boundary pressure head chosen hp= "});
    s.io.read("top boundary pressure head", hp_top);
    if (hp_top <= -10) break;
    s.io.say({" wrong value, hp<-30  cm expected"});
  }
  std::vector<FormatItem> table;
  for (std::int32_t j = 1; j <= 25; ++j) {
    const double q = double(0.02f) * j;
    const double z = height_of_head(s, q, hp_top, layered);
    s.io.say({" q,z ", q, z});
    table.push_back(q);
    table.push_back(z);
  }
  s.io.show(heading, {hp_top});
  s.io.show(pairs, table);
  s.io.report(heading, {hp_top});
  s.io.report(pairs, table);
  s.io.say({"            "});
}

}  // namespace

void steady_vertical_flow(Session& s) {
  static const Format report_title("(2X,//,2X,'STEADY-STATE VERTICAL FLOW ')");
  static const Format console_title(
      "(//,'  Steady-state vertical flow, ',                         "
      "'UPWARD POSITIVE, DOWNWARD NEGATIVE ',/)");
  Global& g = s.global;
  for (;;) {
    g.task = 5;
    s.io.report(separator_rule());
    s.io.report(report_title);
    s.io.show(console_title);
    g.given = 2;
    double hp_dry = 0;
    if (g.bimodal == 0) hp_dry = drought_point(s);
    s.layered.low_bound[0] = 0;
    s.layered.low_bound[1] = 0;
    s.layered.low_bound[2] = 0;
    s.layered.low_bound[3] = 10000;

    s.io.say({" Do you want to take into account layered soil?(0,1)"});
    std::int32_t layered_flag = 0;
    s.io.read("layered soil answer", layered_flag);
    const bool layered = layered_flag == 1;
    if (layered) {
      if (g.bimodal == 1) {
        s.io.say({" Layered soil AND bimodal porosity not implemented"});
        s.io.say({" Not yet"});
        continue;
      }
      enter_layers(s);
    }

    s.io.say({"      "});
    s.io.say({" press 1 for z(h), press  2 for h(z) "});
    s.io.say({"                      Explanation:   "});
    s.io.say({" option 1: pressure head h(z) above groundw. table for one chosen value of q "});
    s.io.say({" option 2 calculates height z for a variety of q using one boundary value of h"});
    std::int32_t option = 0;
    s.io.read("option", option);
    s.io.say({"   "});
    if (option == 2) {
      heights_option(s, layered, hp_dry);
    } else if (!profile_option(s, layered)) {
      return;
    }
    closing(s, layered);
    return;
  }
}

}  // namespace quillo
