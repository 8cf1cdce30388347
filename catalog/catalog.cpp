#include "catalog/catalog.hpp"

#include "drainage/calculators.hpp"
#include "groundwater/calculators.hpp"
#include "soil/calculators.hpp"
#include "solute/calculators.hpp"
#include "unsaturated/calculators.hpp"

namespace quillo::catalog {

std::span<const core::Calculator* const> calculators() {
  static const std::vector<const core::Calculator*> all = [] {
    std::vector<const core::Calculator*> list;
    for (auto domain : {soil_calculators, unsaturated_calculators, groundwater_calculators, drainage_calculators,
                        solute_calculators}) {
      for (const core::Calculator* c : domain()) list.push_back(c);
    }
    return list;
  }();
  return all;
}

const core::Calculator* find(std::string_view name) {
  for (const core::Calculator* c : calculators()) {
    if (c->schema().name == name) return c;
  }
  return nullptr;
}

}  // namespace quillo::catalog
