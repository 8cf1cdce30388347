// Furrow irrigation: steady pressure head midway between furrows that release
// water at a constant rate, with evapotranspiration taken from the root zone.
// Gardner's exponent is fitted to the current soil's conductivity at 60 cm.
#include "console/passes.hpp"
#include "console/report_rules.hpp"
#include "drainage/calculators.hpp"
#include "drainage/furrow_head.hpp"
#include "soil/hydraulic_functions.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle(
    "(//, 1X,'Furrow irrigation: Pressure head at midpoint ',    'between furrows')");
const ProgramFormat kBlankLine("('                                                 ')");
const ProgramFormat kResult(
    "(5X,/,                                                      "
    "2X,' Spacing of furrows, cm: ',                     T50,F5.0 ,/,  "
    "2X,' Source strength, liter/day/m ',                T50,E12.5,/,  "
    "2X,' Equivalent alpha of Gardners function, 1/cm: ',T50,E12.5,/,  "
    "2X,' Evapotranspiration, cm/d :',                   T50,F6.3 ,/,  "
    "2X,' Fraction of evapotransp. to irrigation:',      T50,F6.3 ,/,  "
    "2X,' Depth of root water uptake, cm: ',             T50,F6.0 ,/,  "
    "2X,' Soil water pressure head at midpoint, cm: ',   T50,E12.4)");

void write_header(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::console_first, &kBlankLine});
}

PassEnd calculation(Dialogue& io, const HydraulicFunctions& soil) {

  double spacing = 0;
  io.say({" Spacing between furrows,Unit:cm, value<0 means exit"});
  io.read("furrow spacing", spacing);
  if (spacing < 0) return PassEnd::leave;
  io.begin_pass("Furrow irrigation");
  io.input("furrow spacing", spacing, "cm");

  double q0 = 0;
  io.say({" Source strength", " given in liter per day per meter furrow length "});
  io.read("source strength", q0);
  if (q0 < 0) return PassEnd::leave;
  io.input("source strength", q0, "l/(d m)");
  const double q = 10 * q0;  // litre/(d m) to cm3/(d cm)

  const HydraulicState at_60 = soil.at_suction(60);
  const double alpha = gardner_alpha(at_60.k, soil.parameters().conds, at_60.h);
  if (alpha * spacing > 10) io.say({" method not valid for alpha*L>10"});
  const double mean_flux = q / spacing;

  double et = 0;
  io.say({" Evapotranspiration rate, cm/day "});
  io.read("evapotranspiration rate", et);
  if (et < 0) io.say({" evapotranspiration cannot be <0 !"});
  const double frac = et / mean_flux;

  double zr = 0;
  io.say({" depth of main root water uptake, cm "});
  io.read("root uptake depth", zr);
  io.input("evapotranspiration", et, "cm/d");
  io.input("root uptake depth", zr, "cm");
  io.result("Gardner alpha", alpha, "1/cm");
  io.result("evapotranspiration fraction", frac, "-");

  const double a = q / (spacing * soil.parameters().conds);
  const double g = furrow_factor(alpha, spacing, frac, zr);
  if (g <= 0) {
    io.say({" Irrigation does not meet evapotranspiration demand"});
    io.say({" Choose narrower furrow spacing or larger ", "uptake depth or higher source strength"});
    return PassEnd::restart;
  }
  const double hm = midpoint_head(a, g, alpha);

  io.say({" pressure head at midpoint between furrows: ", hm, "cm"});
  io.result("pressure head at the midpoint", hm, "cm");
  io.report(kResult, {spacing, q / 10, alpha, et, frac, zr, hm});
  return PassEnd::next;
}

}  // namespace

void furrow_infiltration(Dialogue& io, const HydraulicFunctions& soil) {
  run_passes([&] { write_header(io); }, [&] { return calculation(io, soil); });
}

}  // namespace quillo
