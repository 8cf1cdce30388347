#include "program/describe.hpp"

#include <ostream>
#include <vector>

#include "catalog/names.hpp"

namespace quillo {

int describe(const DescribeOptions& options, std::ostream& out, std::ostream& diagnostics) {
  if (!options.name) {
    out << (options.json ? describe_list_json() : describe_list_text()) << std::flush;
    return 0;
  }
  const core::CalculatorSchema* schema = describable(*options.name);
  if (schema == nullptr) {
    std::vector<std::string> names;
    for (const core::CalculatorSchema* s : catalog::all_schemas()) names.push_back(s->name);
    diagnostics << "quillo: no calculator is named '" << *options.name << "'"
                << catalog::did_you_mean(*options.name, names) << "; quillo describe lists them\n"
                << std::flush;
    return 2;
  }
  out << (options.json ? describe_json(*schema) : describe_text(*schema)) << std::flush;
  return 0;
}

}  // namespace quillo
