// The three calculators of the drainage sub-menu. Each runs its dialogue
// until its exit answer and returns to the main menu.
#pragma once

namespace quillo {

struct Session;

void drain_spacing(Session& s);        // drain_spacing.cpp
void nonsteady_drainage(Session& s);   // nonsteady_drainage.cpp
void furrow_infiltration(Session& s);  // furrow_infiltration.cpp

}  // namespace quillo
