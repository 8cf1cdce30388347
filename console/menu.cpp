/*
 * A console menu tree two levels deep: the main loop prints its entries, reads a number and calls
 * a sub-menu, which in turn asks one question, runs the chosen entry and returns. Control then
 * falls back to the main loop, so a sub-menu is never repeated by itself. All calls work on the
 * same Session, so what a calculator stores there is still present for later choices. Numbers that
 * no entry claims are not rejected or asked again: they lead to the texture class parameters.
 */
#include "console/menu.hpp"

#include <cstdint>

#include "console/calculators.hpp"
#include "console/session.hpp"

namespace quillo {
namespace {

void parameter_menu(Session& s) {
  s.io.say({" Input of soil hydraulic parameters (VanGen./Mual.)  1"});
  s.io.say({" Standard soil parameters of texture classes         2"});
  std::int32_t choice = 0;
  s.io.read("parameter menu choice", choice);
  // Only 1 is tested, so 2 shares its branch with every other number: 0, 7 or -1 also open the
  // texture classes.
  if (choice == 1) {
    manual_parameters(s);
  } else {
    texture_class_parameters(s);
  }
}

void unsaturated_menu(Session& s) {
  s.io.say({" VAN GENUCHTEN relations of (h)                      1"});
  s.io.say({" VAN GENUCHTEN relations of (theta)                  2"});
  s.io.say({" Matrix flux potential between 2 reference pressures 3"});
  s.io.say({" Steady-state vertical flow from or to groundwater   4"});
  s.io.say({" Drying of bare soil by evaporation                  5"});
  s.io.say({" Internal drainage, bottom boundary: pressure head   6"});
  s.io.say({" Unit gradient transient drainage                    7"});
  s.io.say({" Infiltration (1D, 3D)                               8"});
  s.io.say({" Green and Ampt Infiltration (shallow groundwater)   9"});
  // The start value matters: a read that leaves `choice` untouched, as a null value does in
  // list-directed input, leaves 0 here. No case has that number, so the default branch takes it.
  std::int32_t choice = 0;
  s.io.read("unsaturated menu choice", choice);
  // The case numbers must agree with the digits printed at the ends of the lines above; nothing
  // else ties the two together. After the chosen calculator returns, so does this function, and
  // the user is back at the main menu.
  switch (choice) {
    case 1: functions_of_head(s); break;
    case 2: functions_of_theta(s); break;
    case 3: flux_potential(s); break;
    case 4: steady_vertical_flow(s); break;
    case 5: evaporation(s); break;
    case 6: internal_drainage(s); break;
    case 7: unit_gradient_drainage(s); break;
    case 8: infiltration(s); break;
    case 9: green_ampt(s); break;
    default: texture_class_parameters(s); break;
  }
}

// Recharge has its own stand-alone program; this entry only says so.
void recharge_notice(Session& s) {
  s.global.task = 18;
  s.io.say({"    "});
  s.io.say({" ***************************************************"});
  s.io.say({" The prediction of average long-term actual         "});
  s.io.say({" evapotranspiration and groundwater recharge was    "});
  s.io.say({" excluded from this program and a stand-alone code  "});
  s.io.say({" was generated, see first item on this website      "});
  s.io.say({" ***************************************************"});
  s.io.say({"  "});
}

void groundwater_menu(Session& s) {
  // A spacer line of blanks, then the heading on a line of its own.
  s.io.say({"       "});
  s.io.say({" Groundwater Flow: "});
  s.io.say({" Horizontal steady-state flow                1 "});
  s.io.say({" Radial symmetric  flow                      2 "});
  s.io.say({" Long-term average groundwater recharge      3 "});
  std::int32_t choice = 0;
  s.io.read("groundwater menu choice", choice);
  switch (choice) {
    case 1: horizontal_flow(s); break;
    case 2: well_flow(s); break;
    // Unlike its neighbours this entry calculates nothing; it prints its notice and the main menu
    // follows.
    case 3: recharge_notice(s); break;
    default: texture_class_parameters(s); break;
  }
}

void drainage_menu(Session& s) {
  s.io.say({" Steady-state drainage                              1"});
  s.io.say({" Non steady-state drainage                          2"});
  s.io.say({" 2D constant flux infiltration (furrow-irrigation)  3"});
  std::int32_t choice = 0;
  s.io.read("drainage menu choice", choice);
  switch (choice) {
    case 1: drain_spacing(s); break;
    case 2: nonsteady_drainage(s); break;
    case 3: furrow_infiltration(s); break;
    // An answer such as 4, valid in the main menu but not here, ends up in this branch.
    default: texture_class_parameters(s); break;
  }
}

void solute_menu(Session& s) {
  s.io.say({"         "});
  s.io.say({" Solute Transport: "});
  s.io.say({" Piston flow, linear sorption,first-order-decay     1 "});
  s.io.say({" Breakthrough curve, step  input                    2 "});
  s.io.say({" Breakthrough curve, pulse input                    3 "});
  s.io.say({" 2-D transient solute transport in groundwater      4 "});
  std::int32_t choice = 0;
  s.io.read("solute menu choice", choice);
  switch (choice) {
    case 1: piston_flow(s); break;
    case 2: step_breakthrough(s); break;
    case 3: pulse_breakthrough(s); break;
    case 4: solute_plume(s); break;
    default: texture_class_parameters(s); break;
  }
}

}  // namespace

// The loop has no counter or flag; answering 6 is its only return. An exception thrown further
// down is not caught here and passes on to run_program.
void main_menu(Session& s) {
  for (;;) {
    s.io.say({"           "});
    s.io.say({" Input of soil hydraulic parameters (MANDATORY !)  1"});
    s.io.say({" Unsaturated soil hydrology                        2"});
    s.io.say({" Groundwater hydrology                             3"});
    s.io.say({" Agricultural drainage                             4"});
    s.io.say({" Solute transport                                  5"});
    s.io.say({" EXIT                                              6"});
    // Declared inside the loop so that every round starts from 0. Declared outside, an answer that
    // sets nothing would repeat the previous choice.
    std::int32_t choice = 0;
    s.io.read("main menu choice", choice);
    switch (choice) {
      case 1: parameter_menu(s); break;
      case 2: unsaturated_menu(s); break;
      case 3: groundwater_menu(s); break;
      case 4: drainage_menu(s); break;
      case 5: solute_menu(s); break;
      // This has to be a return, since a break would leave only the switch and show the menu
      // again.
      case 6: s.io.say({" exit "}); return;
      default: texture_class_parameters(s); break;
    }
  }
}

}  // namespace quillo
