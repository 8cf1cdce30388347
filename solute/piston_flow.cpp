#include "solute/piston_flow.hpp"

#include <cmath>

#include "console/report_rules.hpp"
#include "soil/hydraulic_functions.hpp"
#include "solute/calculators.hpp"

namespace quillo {
namespace {

const ProgramFormat kTitle(
    "(2x,/,' Steady-state piston flow of a solute, linear ',      /,' sorption and first-order decay')");
const ProgramFormat kInputs(
    "(5X,/,                                                      "
    "2X,'Half-life period of compound, days:',T50,E12.3,/,             "
    "2X,'Bulk density, cm/cm3: ',             T50,F7.3, /,             "
    "2X,'Distribution coefficient Kd, cm3/g:',T50,E12.4,/,             "
    "2X,'Soil water pressure head ,cm :',     T50,E12.4,/,             "
    "2X,'Retardation coeff. R: ',             T50,F8.3, /,             "
    "2X,'Depth considered, cm: ',             T50,F7.1)");
const ProgramFormat kArrival(
    "(5X,/,2X,'Arrival time (days) and relative concentration ', 'in depth chosen: ',/,2X,2E12.4)");

}  // namespace

double bulk_density(double typed, double ths) {
  if (typed < double(0.1f)) return (1 - ths) * double(2.65f);
  return typed;
}

double retardation(double kd, double rho, double theta) { return kd * rho / theta + 1; }

double arrival_time(double z, double theta, double r, double q) { return -(z * theta * r / q); }

// 0.69315 stands for ln 2.
double remaining_fraction(double t, double half_life) { return std::exp(-(t * double(0.69315f) / half_life)); }

namespace {

void pass_header(Dialogue& io) {
  write_entry_block(io, {kTitle, TitleOrder::report_first});
}

}  // namespace

void piston_flow(Dialogue& io, const HydraulicFunctions& soil) {
  for (;;) {
    pass_header(io);
    double half_life = 0;
    double rho = 0;
    double kd = 0;
    double head = 0;
    double depth = 0;
    io.say({" Half-life period of compound, days(<0 means exit)"});
    io.read("half-life", half_life);
    if (half_life < 0) return;
    io.begin_pass("Piston flow");
    io.say({" bulk density, g/cm3:(if unknown, type 0) "});
    io.read("bulk density", rho);
    rho = bulk_density(rho, soil.parameters().ths);
    io.say({" Linear adsorption coefficient, Kd, cm3 water/g soil "});
    io.read("adsorption coefficient", kd);
    io.say({" soil water pressure head, cm: "});
    io.read("pressure head", head);
    const HydraulicState at_head = soil.at_suction(-head);
    const double theta = at_head.theta;
    const double q = -at_head.k;
    const double r = retardation(kd, rho, theta);
    io.say({" Depth beneath soil surface to be considered, cm"});
    io.read("depth", depth);
    const double t = arrival_time(depth, theta, r, q);
    const double crel = remaining_fraction(t, half_life);
    io.input("half-life", half_life, "d");
    io.input("bulk density", rho, "g/cm3");
    io.input("Kd", kd, "cm3/g");
    io.input("pressure head", head, "cm");
    io.input("depth", depth, "cm");
    io.result("water content", theta, "cm3/cm3");
    io.result("water flux (downward negative)", q, "cm/d");
    io.result("retardation", r, "-");
    io.result("arrival time", t, "d");
    io.result("relative concentration on arrival", crel, "-");
    io.report(kInputs, {half_life, rho, kd, head, r, depth});
    io.show_and_report(kArrival, {t, crel});
  }
}

}  // namespace quillo
