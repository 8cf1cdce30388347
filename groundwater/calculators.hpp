// The two calculators of the groundwater sub-menu. Each runs its dialogue
// until its exit answer and returns to the main menu. The aquifer
// conductivity is the soil's saturated conductivity (cm/d) over 100.
#pragma once

#include <span>

#include "console/dialogue.hpp"
#include "core/calculator.hpp"
#include "soil/soil.hpp"

namespace quillo {

void horizontal_flow_dialogue(Dialogue& io, const Soil& soil);  // horizontal_flow.cpp
void well_flow_dialogue(Dialogue& io, const Soil& soil);        // well_flow.cpp

// The domain's calculators as the scenario runs see them, in menu order.
std::span<const core::Calculator* const> groundwater_calculators();  // calculators.cpp

}  // namespace quillo
