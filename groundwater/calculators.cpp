#include "groundwater/calculators.hpp"

#include "groundwater/horizontal_flow.hpp"
#include "groundwater/well_flow.hpp"

namespace quillo {

std::span<const core::Calculator* const> groundwater_calculators() {
  static const core::Calculator* const list[] = {
      &horizontal_flow::calculator(),
      &well_flow::calculator(),
  };
  return list;
}

}  // namespace quillo
