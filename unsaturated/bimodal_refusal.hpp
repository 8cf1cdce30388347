// The calculators that invert the retention curve refuse the bimodal model,
// which has no inverse.
#pragma once

#include "console/session.hpp"

namespace quillo {

// True (after the notice) when the calculator must leave.
inline bool refuse_bimodal_inverse(Session& s) {
  if (s.global.bimodal != 1) return false;
  s.io.say({" Inverse bimodal function not yet implemented"});
  return true;
}

}  // namespace quillo
