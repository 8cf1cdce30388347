// The two calculators of the groundwater sub-menu. Each runs its dialogue
// until its exit answer and returns to the main menu.
#pragma once

namespace quillo {

struct Session;

void horizontal_flow(Session& s);  // horizontal_flow.cpp
void well_flow(Session& s);        // well_flow.cpp

}  // namespace quillo
