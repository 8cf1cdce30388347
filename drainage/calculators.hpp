// The three calculators of the drainage sub-menu. Each dialogue runs until
// its exit answer and returns to the main menu; each core runs from named
// inputs. Lengths in metres (furrows in centimetres), times in days.
#pragma once

#include <span>

#include "console/dialogue.hpp"
#include "core/calculator.hpp"
#include "soil/hydraulic_functions.hpp"

namespace quillo {

void drain_spacing_dialogue(Dialogue& io);                                  // drain_spacing.cpp
void nonsteady_drainage_dialogue(Dialogue& io, const HydraulicFunctions& soil);  // nonsteady_drainage.cpp
void furrow_irrigation_dialogue(Dialogue& io, const HydraulicFunctions& soil);   // furrow_infiltration.cpp

// The domain's calculators as the scenario runs see them, in menu order.
std::span<const core::Calculator* const> drainage_calculators();  // calculators.cpp

}  // namespace quillo
