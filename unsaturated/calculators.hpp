// The nine calculators of the unsaturated sub-menu. Each runs its dialogue
// until its exit answer and returns to the main menu.
#pragma once

namespace quillo {

struct Session;

void functions_of_head(Session& s);          // hydraulic_tables.cpp
void functions_of_theta(Session& s);         // hydraulic_tables.cpp
void flux_potential(Session& s);             // flux_potential.cpp
void steady_vertical_flow(Session& s);       // steady_flow.cpp
void evaporation(Session& s);                // evaporation.cpp
void internal_drainage(Session& s);          // internal_drainage.cpp
void unit_gradient_drainage(Session& s);     // unit_gradient.cpp
void infiltration(Session& s);               // infiltration.cpp
void green_ampt(Session& s);                 // green_ampt.cpp

}  // namespace quillo
