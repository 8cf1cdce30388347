#include "drainage/calculators.hpp"

#include "drainage/drain_spacing.hpp"
#include "drainage/furrow_infiltration.hpp"
#include "drainage/nonsteady_drainage.hpp"

namespace quillo {

std::span<const core::Calculator* const> drainage_calculators() {
  static const core::Calculator* const list[] = {
      &drain_spacing::calculator(),
      &nonsteady_drainage::calculator(),
      &furrow_irrigation::calculator(),
  };
  return list;
}

}  // namespace quillo
