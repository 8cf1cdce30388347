// The entries of the menu tree. Each runs its dialogue and returns to the main menu.
#pragma once

namespace quillo {

struct Session;

// Soil parameters
void manual_parameters(Session& s);         // soil/parameter_dialogue.cpp
void texture_class_parameters(Session& s);  // soil/parameter_dialogue.cpp

// Unsaturated soil hydrology
void functions_of_head(Session& s);          // unsaturated/hydraulic_tables.cpp
void functions_of_theta(Session& s);         // unsaturated/hydraulic_tables.cpp
void flux_potential(Session& s);             // unsaturated/flux_potential.cpp
void steady_vertical_flow(Session& s);       // unsaturated/steady_flow.cpp
void evaporation(Session& s);                // unsaturated/evaporation.cpp
void internal_drainage(Session& s);          // unsaturated/internal_drainage.cpp
void unit_gradient_drainage(Session& s);     // unsaturated/unit_gradient.cpp
void infiltration(Session& s);               // unsaturated/infiltration.cpp
void green_ampt(Session& s);                 // unsaturated/green_ampt.cpp

// Groundwater hydrology
void horizontal_flow(Session& s);            // groundwater/horizontal_flow.cpp
void well_flow(Session& s);                  // groundwater/well_flow.cpp

// Agricultural drainage
void drain_spacing(Session& s);              // drainage/drain_spacing.cpp
void nonsteady_drainage(Session& s);         // drainage/nonsteady_drainage.cpp
void furrow_infiltration(Session& s);        // drainage/furrow_infiltration.cpp

// Solute transport
void piston_flow(Session& s);                // solute/piston_flow.cpp
void step_breakthrough(Session& s);          // solute/step_breakthrough.cpp
void pulse_breakthrough(Session& s);         // solute/pulse_breakthrough.cpp
void solute_plume(Session& s);               // solute/plume.cpp

}  // namespace quillo
