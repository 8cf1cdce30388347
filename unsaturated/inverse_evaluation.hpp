// Evaluations from a water content inside the unsaturated calculators. The
// evaluator has no inverse of the bimodal curve and says so by an empty
// result; a calculator that meets it leaves the run to the program, which
// writes the refusal and ends the run with status 0.
#pragma once

#include "soil/hydraulic_functions.hpp"

namespace quillo {

// Thrown to the program when an evaluation from a water content met a
// bimodal soil.
struct BimodalInverseRefused {};

// The state at water content theta (cm3/cm3).
inline HydraulicState state_at_water_content(const HydraulicFunctions& soil, double theta) {
  if (const auto state = soil.at_water_content(theta)) return *state;
  throw BimodalInverseRefused{};
}

// The same with the inverse of the retention curve that led there.
inline InverseEvaluation inverse_at_water_content(const HydraulicFunctions& soil, double theta) {
  if (const auto evaluation = soil.inverse_at_water_content(theta)) return *evaluation;
  throw BimodalInverseRefused{};
}

}  // namespace quillo
