// The nine calculators of the unsaturated sub-menu. Each runs its dialogue
// until its exit answer and returns to the main menu. Lengths in cm, times
// in days (infiltration times in minutes).
#pragma once

#include <span>

#include "console/dialogue.hpp"
#include "core/calculator.hpp"
#include "soil/hydraulic_functions.hpp"
#include "soil/soil.hpp"
#include "unsaturated/drying_time.hpp"
#include "unsaturated/layered.hpp"

namespace quillo {

// hydraulic_tables.cpp: the functions at typed pressure heads, and at typed
// water contents (an answer without a value takes the last evaluation's).
void functions_of_head_dialogue(Dialogue& io, const HydraulicFunctions& soil);
void functions_of_theta_dialogue(Dialogue& io, const HydraulicFunctions& soil);

void flux_potential_dialogue(Dialogue& io, const HydraulicFunctions& soil);  // flux_potential.cpp

// steady_flow.cpp: with a layered profile, layers 2 and 3 are typed into
// `profile` (layer 1 is the soil), which keeps them for the next use; the
// soil itself is never changed.
void steady_vertical_flow(Dialogue& io, const HydraulicFunctions& soil, Layered& profile);

// evaporation.cpp and unit_gradient.cpp share the last drying time.
void evaporation_dialogue(Dialogue& io, const HydraulicFunctions& soil, DryingTime& time);
void unit_gradient_drainage_dialogue(Dialogue& io, const HydraulicFunctions& soil, DryingTime& time);

void internal_drainage_dialogue(Dialogue& io, const HydraulicFunctions& soil);  // internal_drainage.cpp

// infiltration.cpp: a pass with the wetting branch computes on a copy of the
// soil with a larger alpha; a finished pass leaves alpha^n of the soil
// derived afresh from its alpha.
void infiltration_dialogue(Dialogue& io, Soil& soil, LastEvaluation& last);

void green_ampt_dialogue(Dialogue& io, const HydraulicFunctions& soil);  // green_ampt.cpp

// The domain's calculators as the scenario runs see them, in menu order.
std::span<const core::Calculator* const> unsaturated_calculators();  // calculators.cpp

}  // namespace quillo
