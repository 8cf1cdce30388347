/*
 * Keeps pointers to the four calculators in a function-local static array, so the span stays valid
 * after the call; the array order is the menu order.
 */
#include "solute/calculators.hpp"

#include "solute/piston_flow.hpp"
#include "solute/plume.hpp"
#include "solute/pulse_breakthrough.hpp"
#include "solute/step_breakthrough.hpp"

namespace quillo {

std::span<const core::Calculator* const> solute_calculators() {
  static const core::Calculator* const list[] = {
      &piston_flow::calculator(),
      &step_breakthrough::calculator(),
      &pulse_breakthrough::calculator(),
      &plume::calculator(),
  };
  return list;
}

}  // namespace quillo
