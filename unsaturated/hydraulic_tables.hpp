// The block of one hydraulic state (pressure head, water content, effective
// saturation, capacity, relative and absolute conductivity, diffusivity).
#pragma once

#include "console/dialogue.hpp"
#include "soil/vangen.hpp"

namespace quillo {

// press: writes the state as one block, to the report and then to the
// console; the block is a row of the table of typed points, which opens with
// its first row.
void press(Dialogue& io, const HydraulicState& state, tables::Table& points);

}  // namespace quillo
