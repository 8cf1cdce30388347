// The four calculators of the solute sub-menu. Each runs its dialogue until
// its exit answer and returns to the main menu.
#pragma once

namespace quillo {

struct Session;

void piston_flow(Session& s);         // piston_flow.cpp
void step_breakthrough(Session& s);   // step_breakthrough.cpp
void pulse_breakthrough(Session& s);  // pulse_breakthrough.cpp
void solute_plume(Session& s);        // plume.cpp

}  // namespace quillo
