// The block of one hydraulic state (pressure head, water content, effective
// saturation, capacity, relative and absolute conductivity, diffusivity).
#pragma once

#include "console/dialogue.hpp"
#include "soil/vangen.hpp"

namespace quillo {

// press: writes the state as one block, to the report and then to the console.
void press(Dialogue& io, const HydraulicState& state);

}  // namespace quillo
