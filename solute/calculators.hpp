// The four calculators of the solute sub-menu. Each runs its dialogue until
// its exit answer and returns to the main menu.
#pragma once

#include "console/dialogue.hpp"
#include "soil/hydraulic_functions.hpp"
#include "soil/soil.hpp"

namespace quillo {

void piston_flow(Dialogue& io, const HydraulicFunctions& soil);  // piston_flow.cpp
void step_breakthrough(Dialogue& io, const Soil& soil);          // step_breakthrough.cpp
void pulse_breakthrough(Dialogue& io, const Soil& soil);         // pulse_breakthrough.cpp
void solute_plume(Dialogue& io, const Soil& soil);               // plume.cpp

}  // namespace quillo
