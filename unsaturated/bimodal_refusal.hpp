// The calculators that invert the retention curve refuse the bimodal model,
// which has no inverse, before they ask for anything.
#pragma once

#include <string_view>

#include "console/dialogue.hpp"
#include "soil/soil.hpp"

namespace quillo {

// Why such a calculator refuses the soil (the ending of its run).
inline constexpr std::string_view kNoBimodalInverse = "Inverse bimodal function not yet implemented";

inline bool refuses_bimodal_inverse(const Soil& soil) { return soil.bimodal == 1; }

// True (after the notice) when the calculator must leave.
inline bool refuse_bimodal_inverse(Dialogue& io, const Soil& soil) {
  if (!refuses_bimodal_inverse(soil)) return false;
  io.say({" ", kNoBimodalInverse});
  return true;
}

}  // namespace quillo
