// `quillo describe [NAME] [--json]`: what each calculator takes and gives,
// from its schema. Without a name, every calculator (and `soil`, the soil's
// parameters) with a one-line summary; with a name, its inputs (unit,
// meaning, kind, default, valid range, the case or option they belong to),
// its single results and its tables with their columns. `--json` prints the
// same as JSON, the form other front-ends read.
//
// The JSON is written here rather than with a library: it is output only, a
// few kinds of value, and its numbers use the same shortest round-trip text
// as the CSV files. A range's open end, which JSON cannot write as a number,
// is null.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "core/schema.hpp"

namespace quillo {

struct DescribeOptions {
  std::optional<std::string> name;  // none: the list
  bool json = false;
};

// The schema of a name: a calculator of the catalog, or the soil.
const core::CalculatorSchema* describable(std::string_view name);

std::string describe_list_text();
std::string describe_list_json();
std::string describe_text(const core::CalculatorSchema& schema);
std::string describe_json(const core::CalculatorSchema& schema);

// Writes the description asked for; an unknown name is a diagnostic on
// `diagnostics` with the nearest names. Returns the exit status, 0 or 2.
int describe(const DescribeOptions& options, std::ostream& out, std::ostream& diagnostics);

}  // namespace quillo
