#include "soil/parameter_dialogue.hpp"

#include <cmath>
#include <cstdint>

#include "console/report_rules.hpp"
#include "console/session.hpp"
#include "soil/soils.hpp"
#include "soil/vangen.hpp"

namespace quillo {
namespace {

// Suction below which every dialogue lets the soil count as saturated (cm).
constexpr double saturated_suction = double(0.01f);

// Parameters written to the report: unimodal, or Durner's two pore systems.
void echo_parameters(Session& s) {
  static const Format unimodal("(/,2X,'THR,THS, ALPHA, N, EXPO, CONDS: ',/,2X,6E13.5)");
  static const Format bimodal(
      "(/,2X,'Bimodal Durner function in use',  /,                   5X,'thr,          ths,"
      "          w1,          alpha1,       ',     'gn1, ',/,                              "
      "                          5X,'w2,           alpha2,       gn2,         expo,         ',"
      "     'conds, film, pfilm: ',/,3(2X,5E14.5,/))");
  const Par& p = s.par;
  if (s.global.bimodal == 0) {
    s.io.report(unimodal, {p.thr, p.ths, p.alpha, p.n, p.expo, p.conds});
  } else if (s.global.bimodal == 1) {
    s.io.report(bimodal, {p.thr, p.ths, p.w1, p.alpha1, p.gn1, p.w2, p.alpha2, p.gn2, p.expo,
                          p.conds, p.film, p.pfilm});
  }
}

// Moves the conductivity scale so that the curve passes through a measured
// unsaturated conductivity instead of Ks; the shape of kr stays as it is.
void offer_matching_point(Session& s) {
  Global& g = s.global;
  if (g.schaap >= 1 || g.bimodal >= 1) return;
  s.io.say({" Do you want to use a  matching point other than Ks ",
            "for the prediction of hydraulic conductivity? (0,1) "});
  std::int32_t wanted = 0;
  s.io.read("matching point choice", wanted);
  if (wanted != 1) return;
  s.io.say({" Do not select this option for groundwater flow!"});
  s.io.say({" input of matching point conductivity (cm/d) and ", "corresponding pressure head (<0)"});
  double km = 0;
  double hm = 0;
  s.io.read("matching point conductivity and pressure head", km, hm);
  g.h = -hm;
  g.task = 1;
  g.given = 2;
  vangen(s);
  s.par.conds = km / g.kr;
}

void read_flags(Session& s) {
  Global& g = s.global;
  s.io.say({" Schaap/vGenuchten modification near saturation?(0,1)"});
  s.io.read("near-saturation modification choice", g.schaap);
  s.io.say({" Do you want to use bimodal porosity functions? (0,1)"});
  s.io.read("bimodal choice", g.bimodal);
  s.io.say({" Do you want to consider film flow? ", "(Peters and Durner, 2008),yes,no (1,0) "});
  s.io.read("film flow choice", g.filmflow);
}

void read_bimodal_curve(Session& s) {
  Par& p = s.par;
  s.io.say({" Bimodal Durner function, order of input: "});
  s.io.say({" w1,alpha1,gn1, w2,alpha2, gn2 "});
  s.io.read("bimodal parameters", p.w1, p.alpha1, p.gn1, p.w2, p.alpha2, p.gn2);
  p.m1 = 1 - 1 / p.gn1;
  p.m2 = 1 - 1 / p.gn2;
}

void read_unimodal_curve(Session& s) {
  Par& p = s.par;
  s.io.say({" ALPHA (1/cm), N   "});
  s.io.read("alpha and n", p.alpha, p.n);
  if (p.n < double(1.02f)) s.io.say({"  Warning: N too small !  "});
  derive_van_genuchten(p);
  // The near-saturation modification only matters for fine-textured soils
  // with small n; for larger n the request stays without effect.
  if (s.global.schaap == 1 && p.n < double(1.2f)) s.global.schaap = 2;
}

// Film flow only enters Durner's bimodal conductivity.
void read_film_flow(Session& s) {
  Par& p = s.par;
  for (;;) {
    p.film = 0;
    p.pfilm = 1;
    if (!(s.global.bimodal == 1 && s.global.filmflow == 1)) return;
    s.io.say({"input film, pfilm "});
    s.io.read("film and pfilm", p.film, p.pfilm);
    if (!(p.film < 0 || p.pfilm < 0)) return;
    s.io.say({" values > 0 expected "});
  }
}

// One pass of the manual input; true when the user confirms the data.
bool manual_pass(Session& s) {
  static const Format title(
      "(//,' Soil hydraulic parameters,',                          ' vanGenuchten/Mualem model',/)");
  Par& p = s.par;
  s.global.task = 1;
  s.io.show(title);
  s.io.report(separator_rule());
  read_flags(s);
  p.hcrit = saturated_suction;
  s.io.say({"  THETA-R, THETA-S(cm3/cm3)   "});
  s.io.read("theta-r and theta-s", p.thr, p.ths);
  if (s.global.bimodal != 0) {
    read_bimodal_curve(s);
  } else {
    read_unimodal_curve(s);
  }
  s.io.say({"  EXPO (tortuosity parameter, recommended:-1..0.5)"});
  s.io.read("tortuosity exponent", p.expo);
  s.io.say({"  SATURATED CONDUCTIVITY cm/d  "});
  s.io.say({"  Throughout the program the time unit is assumed to be"});
  s.io.say({"  days, except for infiltration time input"});
  s.io.read("saturated conductivity", p.conds);
  read_film_flow(s);
  s.io.say({"  Data ok?  (no=0, yes=1)   "});
  std::int32_t ok = 0;
  s.io.read("data confirmation", ok);
  return ok != 0;
}

// The selection prompt, until the user gives a class number of the table.
std::int32_t read_soil_number(Session& s) {
  for (;;) {
    s.io.say({" Standard soil hydraulic parameters of german ", "texture classes, enter soil number: "});
    s.io.say({" Ss  1      Su2 8     Lt3 15    Ut3  22     Ts2  29 "});
    s.io.say({" Sl2 2      Su3 9     Lts 16    Ut4  23     Ts3  30 "});
    s.io.say({" Sl3 3      Su4 10    Lu  17    Tt   24     Ts4  31 "});
    s.io.say({" Sl4 4      Ls2 11    Uu  18    Tl   25     fS   32 "});
    s.io.say({" Slu 5      Ls3 12    Uls 19    Tu2  26     mS   33 "});
    s.io.say({" St2 6      Ls4 13    Us  20    Tu3  27     gS   34 "});
    s.io.say({" St3 7      Lt2 14    Ut2 21    Tu4  28 "});
    s.io.say({"  "});
    std::int32_t number = 0;
    s.io.read("soil number", number);
    if (number >= 1 && number <= soil_classes) return number;
    s.io.say({" wrong number!"});
  }
}

}  // namespace

void derive_van_genuchten(Par& p) {
  p.m = 1 - 1 / p.n;
  p.inv_m = 1 / p.m;
  p.inv_n = 1 / p.n;
  p.alpha_n = std::pow(p.alpha, p.n);
}

void manual_parameters(Session& s) {
  while (!manual_pass(s)) {
  }
  echo_parameters(s);
  offer_matching_point(s);
}

void texture_class_parameters(Session& s) {
  static const Format soil_number("(2X,'  Soil number: ',I2)");
  const std::int32_t number = read_soil_number(s);
  Global& g = s.global;
  g.schaap = 0;
  g.bimodal = 0;
  g.filmflow = 0;
  Par& p = s.par;
  p.hcrit = saturated_suction;
  const SoilRow& row = soils[static_cast<std::size_t>(number - 1)];
  p.thr = row.thr;
  p.ths = row.ths;
  p.alpha = row.alpha;
  p.n = row.n;
  p.expo = row.expo;
  p.conds = row.conds;
  derive_van_genuchten(p);
  s.io.report(soil_number, {number});
  echo_parameters(s);
  offer_matching_point(s);
}

}  // namespace quillo
