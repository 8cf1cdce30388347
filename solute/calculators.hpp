// The four calculators of the solute sub-menu. Each dialogue runs until its
// exit answer and returns to the main menu; each core runs from named inputs.
#pragma once

#include <span>

#include "console/dialogue.hpp"
#include "core/calculator.hpp"
#include "soil/hydraulic_functions.hpp"
#include "soil/soil.hpp"

namespace quillo {

void piston_flow_dialogue(Dialogue& io, const HydraulicFunctions& soil);  // piston_flow.cpp
void step_breakthrough_dialogue(Dialogue& io, const Soil& soil);  // step_breakthrough.cpp
void pulse_breakthrough_dialogue(Dialogue& io, const Soil& soil);  // pulse_breakthrough.cpp
void solute_plume(Dialogue& io, const Soil& soil);               // plume.cpp

// The domain's calculators as the scenario runs see them, in menu order.
std::span<const core::Calculator* const> solute_calculators();  // calculators.cpp

}  // namespace quillo
