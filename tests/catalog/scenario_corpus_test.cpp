// Replays the scenario fuzzer's seeds (fuzz/scenario_corpus) through both
// readers and the checks: every text gives scenarios or problems, never both
// and never neither, and every problem names its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalog/scenario.hpp"
#include "catalog/scenario_csv.hpp"
#include "catalog/scenario_toml.hpp"

namespace quillo::catalog {
namespace {

namespace fs = std::filesystem;

TEST(ScenarioCorpus, ScenariosOrProblems) {
  std::size_t files = 0;
  std::size_t good = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(QUILLO_SOURCE_DIR) / "fuzz" / "scenario_corpus")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ++files;
    for (const bool csv : {false, true}) {
      const std::string file = csv ? "seed.csv" : "seed.toml";
      std::vector<Problem> problems;
      const auto source = csv ? read_csv(text.str(), file, problems) : read_toml(text.str(), file, problems);
      std::vector<Scenario> scenarios;
      if (source) scenarios = check(*source, problems);
      EXPECT_NE(scenarios.empty(), problems.empty()) << entry.path() << (csv ? " as CSV" : " as TOML");
      for (const Problem& p : problems) EXPECT_TRUE(problem_text(p).starts_with(file + ":")) << problem_text(p);
      if (!scenarios.empty()) ++good;
    }
  }
  EXPECT_GE(files, 5u);
  EXPECT_GE(good, 3u);  // the seeds hold good scenarios too, not only faults
}

}  // namespace
}  // namespace quillo::catalog
