#include "program/registry.hpp"

#include <array>

#include "drainage/calculators.hpp"
#include "groundwater/calculators.hpp"
#include "program/recharge_notice.hpp"
#include "soil/parameter_dialogue.hpp"
#include "solute/calculators.hpp"
#include "unsaturated/calculators.hpp"

namespace quillo {
namespace {

constexpr std::array kCalculators = {
    Calculator{Menu::parameters, 1, " Input of soil hydraulic parameters (VanGen./Mual.)  1", 1, manual_parameters},
    Calculator{Menu::parameters, 2, " Standard soil parameters of texture classes         2", 1,
               texture_class_parameters},

    Calculator{Menu::unsaturated, 1, " VAN GENUCHTEN relations of (h)                      1", 2, functions_of_head},
    Calculator{Menu::unsaturated, 2, " VAN GENUCHTEN relations of (theta)                  2", 3, functions_of_theta},
    Calculator{Menu::unsaturated, 3, " Matrix flux potential between 2 reference pressures 3", 4, flux_potential},
    Calculator{Menu::unsaturated, 4, " Steady-state vertical flow from or to groundwater   4", 5,
               steady_vertical_flow},
    Calculator{Menu::unsaturated, 5, " Drying of bare soil by evaporation                  5", 6, evaporation},
    Calculator{Menu::unsaturated, 6, " Internal drainage, bottom boundary: pressure head   6", 7, internal_drainage},
    Calculator{Menu::unsaturated, 7, " Unit gradient transient drainage                    7", 8,
               unit_gradient_drainage},
    Calculator{Menu::unsaturated, 8, " Infiltration (1D, 3D)                               8", 9, infiltration},
    Calculator{Menu::unsaturated, 9, " Green and Ampt Infiltration (shallow groundwater)   9", 10, green_ampt},

    Calculator{Menu::groundwater, 1, " Horizontal steady-state flow                1 ", 12, horizontal_flow},
    Calculator{Menu::groundwater, 2, " Radial symmetric  flow                      2 ", 13, well_flow},
    Calculator{Menu::groundwater, 3, " Long-term average groundwater recharge      3 ", 18, recharge_notice},

    Calculator{Menu::drainage, 1, " Steady-state drainage                              1", 19, drain_spacing},
    Calculator{Menu::drainage, 2, " Non steady-state drainage                          2", 0, nonsteady_drainage},
    Calculator{Menu::drainage, 3, " 2D constant flux infiltration (furrow-irrigation)  3", 11, furrow_infiltration},

    Calculator{Menu::solute, 1, " Piston flow, linear sorption,first-order-decay     1 ", 14, piston_flow},
    Calculator{Menu::solute, 2, " Breakthrough curve, step  input                    2 ", 15, step_breakthrough},
    Calculator{Menu::solute, 3, " Breakthrough curve, pulse input                    3 ", 16, pulse_breakthrough},
    Calculator{Menu::solute, 4, " 2-D transient solute transport in groundwater      4 ", 17, solute_plume},
};

}  // namespace

std::span<const Calculator> calculators() { return kCalculators; }

const Calculator* find_calculator(Menu menu, std::int32_t answer) {
  for (const Calculator& c : kCalculators) {
    if (c.menu == menu && c.answer == answer) return &c;
  }
  return nullptr;
}

}  // namespace quillo
