// The calculators that invert the retention curve refuse the bimodal model,
// which has no inverse, before they ask for anything.
#pragma once

#include "console/dialogue.hpp"
#include "soil/soil.hpp"

namespace quillo {

// True (after the notice) when the calculator must leave.
inline bool refuse_bimodal_inverse(Dialogue& io, const Soil& soil) {
  if (soil.bimodal != 1) return false;
  io.say({" Inverse bimodal function not yet implemented"});
  return true;
}

}  // namespace quillo
