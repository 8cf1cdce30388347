#include "unsaturated/calculators.hpp"

#include "unsaturated/infiltration.hpp"
#include "unsaturated/internal_drainage.hpp"
#include "unsaturated/unit_gradient.hpp"

namespace quillo {

std::span<const core::Calculator* const> unsaturated_calculators() {
  static const core::Calculator* const list[] = {
      &internal_drainage::calculator(),
      &unit_gradient_drainage::calculator(),
      &infiltration::calculator(),
  };
  return list;
}

}  // namespace quillo
