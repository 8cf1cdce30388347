#include "unsaturated/calculators.hpp"

#include "unsaturated/internal_drainage.hpp"

namespace quillo {

std::span<const core::Calculator* const> unsaturated_calculators() {
  static const core::Calculator* const list[] = {
      &internal_drainage::calculator(),
  };
  return list;
}

}  // namespace quillo
