// The opening of a calculator: the separator line that starts its block in
// the report, and the refusal of the bimodal model where it cannot serve.
#pragma once

#include "console/session.hpp"

namespace quillo {

inline void report_separator(Session& s) {
  static const Format separator("(' ================================================')");
  s.io.report(separator);
}

// The calculators that invert the retention curve refuse the bimodal model,
// which has no inverse: true (after the notice) when they must leave.
inline bool refuse_bimodal_inverse(Session& s) {
  if (s.global.bimodal != 1) return false;
  s.io.say({" Inverse bimodal function not yet implemented"});
  return true;
}

}  // namespace quillo
