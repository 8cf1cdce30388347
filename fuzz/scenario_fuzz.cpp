// Coverage-guided fuzzing of the scenario readers and their checks: the
// fuzzer's bytes are read as a TOML scenario file and as a CSV one, checked
// against the catalog's schemas, and a few runs of every scenario are made
// from their index (first, middle, last). Every fault of the text must be a
// Problem naming the file; anything thrown, and any fault a sanitizer finds,
// ends the run so that the fuzzer records the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/scenario.hpp"
#include "catalog/scenario_csv.hpp"
#include "catalog/scenario_toml.hpp"

namespace {

void check(const std::optional<quillo::catalog::Source>& source, std::vector<quillo::catalog::Problem>& problems,
           const std::string& file) {
  std::vector<quillo::catalog::Scenario> scenarios;
  if (source) scenarios = quillo::catalog::check(*source, problems);
  // A text is either scenarios or problems, never both, never neither.
  if (scenarios.empty() == problems.empty()) std::abort();
  for (const quillo::catalog::Problem& problem : problems) {
    if (!quillo::catalog::problem_text(problem).starts_with(file)) std::abort();
  }
  for (const quillo::catalog::Scenario& scenario : scenarios) {
    if (scenario.runs == 0) std::abort();
    for (const std::uint64_t index : {std::uint64_t{0}, scenario.runs / 2, scenario.runs - 1}) {
      const quillo::core::NamedInputs inputs = scenario.inputs(index);
      if (inputs.values().size() < scenario.fixed.values().size()) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::vector<quillo::catalog::Problem> problems;
    check(quillo::catalog::read_toml(text, "fuzz.toml", problems), problems, "fuzz.toml");
  }
  {
    std::vector<quillo::catalog::Problem> problems;
    check(quillo::catalog::read_csv(text, "fuzz.csv", problems), problems, "fuzz.csv");
  }
  return 0;
}
