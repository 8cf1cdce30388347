/*
 * Gathers the calculator that each namespace exposes into one array of pointers and hands it out
 * as a span. The array is static because the span only refers to it and must stay valid after the
 * function returns.
 */
#include "unsaturated/calculators.hpp"

#include "unsaturated/evaporation.hpp"
#include "unsaturated/flux_potential.hpp"
#include "unsaturated/green_ampt.hpp"
#include "unsaturated/hydraulic_tables.hpp"
#include "unsaturated/infiltration.hpp"
#include "unsaturated/internal_drainage.hpp"
#include "unsaturated/steady_flow.hpp"
#include "unsaturated/unit_gradient.hpp"

namespace quillo {

std::span<const core::Calculator* const> unsaturated_calculators() {
  static const core::Calculator* const list[] = {
      &functions_of_head::calculator(),
      &functions_of_theta::calculator(),
      &flux_potential::calculator(),
      &steady_flow::calculator(),
      &evaporation::calculator(),
      &internal_drainage::calculator(),
      &unit_gradient_drainage::calculator(),
      &infiltration::calculator(),
      &green_ampt::calculator(),
  };
  return list;
}

}  // namespace quillo
