// `quillo describe [NAME] [--json]`: the description of catalog/describe.hpp
// on standard output. `--json` prints the same as JSON, the form other
// front-ends read.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "catalog/describe.hpp"

namespace quillo {

using catalog::describable;
using catalog::describe_json;
using catalog::describe_list_json;
using catalog::describe_list_text;
using catalog::describe_text;

struct DescribeOptions {
  std::optional<std::string> name;  // none: the list
  bool json = false;
};

// Writes the description asked for; an unknown name is a diagnostic on
// `diagnostics` with the nearest names. Returns the exit status, 0 or 2.
int describe(const DescribeOptions& options, std::ostream& out, std::ostream& diagnostics);

}  // namespace quillo
