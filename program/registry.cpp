#include "program/registry.hpp"

#include "drainage/calculators.hpp"
#include "groundwater/calculators.hpp"
#include "program/recharge_notice.hpp"
#include "program/run.hpp"
#include "soil/parameter_dialogue.hpp"
#include "solute/calculators.hpp"
#include "unsaturated/calculators.hpp"

namespace quillo {
namespace {

constexpr Calculator kCalculators[] = {
    {Menu::parameters, 1, " Input of soil hydraulic parameters (VanGen./Mual.)  1", 1,
     [](Run& r) { manual_parameters(r.io, r.soil, r.last); }},
    {Menu::parameters, 2, " Standard soil parameters of texture classes         2", -1,
     [](Run& r) { texture_class_parameters(r.io, r.soil, r.last); }},

    {Menu::unsaturated, 1, " VAN GENUCHTEN relations of (h)                      1", 2,
     [](Run& r) { functions_of_head_dialogue(r.io, r.functions()); }},
    {Menu::unsaturated, 2, " VAN GENUCHTEN relations of (theta)                  2", 3,
     [](Run& r) { functions_of_theta_dialogue(r.io, r.functions()); }},
    {Menu::unsaturated, 3, " Matrix flux potential between 2 reference pressures 3", 4,
     [](Run& r) { flux_potential_dialogue(r.io, r.functions()); }},
    {Menu::unsaturated, 4, " Steady-state vertical flow from or to groundwater   4", 5,
     [](Run& r) { steady_vertical_flow(r.io, r.functions(), r.layered); }},
    {Menu::unsaturated, 5, " Drying of bare soil by evaporation                  5", 6,
     [](Run& r) { evaporation_dialogue(r.io, r.functions(), r.drying_time); }},
    {Menu::unsaturated, 6, " Internal drainage, bottom boundary: pressure head   6", 7,
     [](Run& r) { internal_drainage_dialogue(r.io, r.functions()); }},
    {Menu::unsaturated, 7, " Unit gradient transient drainage                    7", 8,
     [](Run& r) { unit_gradient_drainage_dialogue(r.io, r.functions(), r.drying_time); }},
    {Menu::unsaturated, 8, " Infiltration (1D, 3D)                               8", 9,
     [](Run& r) { infiltration_dialogue(r.io, r.soil, r.last); }},
    {Menu::unsaturated, 9, " Green and Ampt Infiltration (shallow groundwater)   9", 10,
     [](Run& r) { green_ampt_dialogue(r.io, r.functions()); }},

    {Menu::groundwater, 1, " Horizontal steady-state flow                1 ", 12,
     [](Run& r) { horizontal_flow_dialogue(r.io, r.soil); }},
    {Menu::groundwater, 2, " Radial symmetric  flow                      2 ", 13,
     [](Run& r) { well_flow_dialogue(r.io, r.soil); }},
    {Menu::groundwater, 3, " Long-term average groundwater recharge      3 ", 18,
     [](Run& r) { recharge_notice(r.io); }},

    {Menu::drainage, 1, " Steady-state drainage                              1", 19,
     [](Run& r) { drain_spacing_dialogue(r.io); }},
    {Menu::drainage, 2, " Non steady-state drainage                          2", 0,
     [](Run& r) { nonsteady_drainage_dialogue(r.io, r.functions()); }},
    {Menu::drainage, 3, " 2D constant flux infiltration (furrow-irrigation)  3", 11,
     [](Run& r) { furrow_irrigation_dialogue(r.io, r.functions()); }},

    {Menu::solute, 1, " Piston flow, linear sorption,first-order-decay     1 ", 14,
     [](Run& r) { piston_flow_dialogue(r.io, r.functions()); }},
    {Menu::solute, 2, " Breakthrough curve, step  input                    2 ", 15,
     [](Run& r) { step_breakthrough_dialogue(r.io, r.soil); }},
    {Menu::solute, 3, " Breakthrough curve, pulse input                    3 ", 16,
     [](Run& r) { pulse_breakthrough_dialogue(r.io, r.soil); }},
    {Menu::solute, 4, " 2-D transient solute transport in groundwater      4 ", 17,
     [](Run& r) { solute_plume(r.io, r.soil); }},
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
