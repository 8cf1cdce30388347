// The block of the current evaluation (pressure head, water content, effective
// saturation, capacity, relative and absolute conductivity, diffusivity).
#pragma once

namespace quillo {

struct Session;

// Writes the evaluation left in global as one block, to the report and then
// to the console.
void press(Session& s);

}  // namespace quillo
