#include "catalog/catalog.hpp"

#include "drainage/calculators.hpp"
#include "groundwater/calculators.hpp"
#include "soil/calculators.hpp"
#include "solute/calculators.hpp"
#include "unsaturated/calculators.hpp"

namespace quillo::catalog {

namespace {

std::vector<const core::Calculator*>& all() {
  static std::vector<const core::Calculator*> list = [] {
    std::vector<const core::Calculator*> domains;
    for (auto domain : {soil_calculators, unsaturated_calculators, groundwater_calculators, drainage_calculators,
                        solute_calculators}) {
      for (const core::Calculator* c : domain()) domains.push_back(c);
    }
    return domains;
  }();
  return list;
}

}  // namespace

std::span<const core::Calculator* const> calculators() { return all(); }

void add_for_tests(const core::Calculator& calculator) { all().push_back(&calculator); }

const core::Calculator* find(std::string_view name) {
  for (const core::Calculator* c : calculators()) {
    if (c->schema().name == name) return c;
  }
  return nullptr;
}

}  // namespace quillo::catalog
