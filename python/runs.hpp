// The runs the Python module makes, without Python: one run of a checked
// scenario recorded whole, many scenarios on threads, and the rows of a
// sweep as columns, the same columns and values as the batch runner's
// results.csv for that scenario.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/scenario.hpp"
#include "core/recording.hpp"

namespace quillo::python {

// Run `index` of a scenario, every event kept. A calculator that fails other
// than by a refusal throws (std::runtime_error naming the run).
core::Recording record_run(const catalog::Scenario& scenario, std::uint64_t index);

// The one run of each scenario, in order, on `jobs` threads (0: the
// machine's cores).
std::vector<core::Recording> record_runs(const std::vector<catalog::Scenario>& scenarios, unsigned jobs);

// The columns of results.csv between `calculator` and `ending` for a batch of
// this calculator alone: its inputs, the soil's parameters when it takes a
// soil, its single results, each "name (unit)".
struct SweepLayout {
  explicit SweepLayout(const core::Calculator& calculator);

  std::vector<std::string> headings;
  std::vector<bool> text;                  // per heading: a list input, written as its values' text
  std::vector<std::string> input_names;    // per heading that is an input: its name in the inputs ("soil.ks")
  std::vector<std::size_t> result_column;  // per result of the schema: its heading
};

// Runs first to last - 1 of a scenario, as columns. A value a run does not
// have is NaN in a number column and empty in a text column.
struct SweepColumns {
  std::vector<std::vector<double>> numbers;     // per heading; empty for a text column
  std::vector<std::vector<std::string>> texts;  // per heading; empty for a number column
  std::vector<std::string> endings;             // "completed", ...; empty when the run gave none
  std::vector<std::string> messages;
};

SweepColumns sweep_columns(const catalog::Scenario& scenario, const SweepLayout& layout, std::uint64_t first,
                           std::uint64_t last, unsigned jobs);

}  // namespace quillo::python
