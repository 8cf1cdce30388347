#include "drainage/calculators.hpp"

namespace quillo {

std::span<const core::Calculator* const> drainage_calculators() {
  static const core::Calculator* const list[] = {nullptr};
  return std::span<const core::Calculator* const>(list, 0);
}

}  // namespace quillo
