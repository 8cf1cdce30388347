#include "drainage/calculators.hpp"

#include "drainage/drain_spacing.hpp"

namespace quillo {

std::span<const core::Calculator* const> drainage_calculators() {
  static const core::Calculator* const list[] = {
      &drain_spacing::calculator(),
  };
  return list;
}

}  // namespace quillo
