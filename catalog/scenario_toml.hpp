// Scenario files in TOML. The top-level keys are one scenario, or, when the
// file has `[[scenario]]` tables, defaults that every scenario shares:
//
//   calculator = "piston-flow"     # a default for the scenarios below
//   depth = 100.0
//   [soil]
//   texture_class = 11
//
//   [[scenario]]
//   name = "slow decay"
//   half_life = 300.0
//   kd = [0.1, 0.5, 1.0]           # a sweep: three runs
//
// The parser (toml++) gives every value its line and column.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/scenario_value.hpp"

namespace quillo::catalog {

// The scenarios of a TOML text, or nothing after a syntax error (added to
// `problems` with its line and column). `file` names the text in messages.
std::optional<Source> read_toml(std::string_view text, const std::string& file, std::vector<Problem>& problems);

}  // namespace quillo::catalog
