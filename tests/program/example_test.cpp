// The example answers file of the README runs its tour to the end: a
// texture-class soil, a hydraulic table, a drain spacing and a step-input
// breakthrough curve, each in the report, then EXIT.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

TEST(ExampleAnswers, TourRunsEveryStopToExit) {
  const std::string answers = testing::read_file(QUILLO_SOURCE_DIR "/examples/tour.answers");
  ASSERT_TRUE(answers.starts_with("tour.txt\n"));
  const auto run = testing::run_quillo(answers, "tour.txt");
  EXPECT_EQ(run.status, 0) << run.diagnostics;
  EXPECT_EQ(run.diagnostics, "");
  EXPECT_TRUE(run.console.ends_with("  exit \n"));
  // Each stop's block in the report, in the order of the tour.
  const std::vector<std::string> stops = {
      "    Soil number: 11\n",
      "        h      theta       eff.sat.    dth/dh       cond\n",
      "Drain spacing=  ",
      "   STEP INPUT BREAKTHROUGH CURVE \n",
      "  Time (days)    Relative effluent concentration\n",
  };
  std::size_t from = 0;
  for (const std::string& stop : stops) {
    const std::size_t at = run.report.find(stop, from);
    ASSERT_NE(at, std::string::npos) << stop << "\n" << run.report;
    from = at + stop.size();
  }
  // The hydraulic table has its eleven rows (-10 to -1010 cm), the
  // breakthrough curve its 26 times (1 to 40 days).
  std::size_t table_rows = 0, curve_rows = 0;
  std::istringstream report(run.report);
  for (std::string line; std::getline(report, line);) {
    if (line.starts_with("  -0.") && line.size() == 61) ++table_rows;
    if (line.starts_with("  0.") && line.find('D') == 8 && line.size() == 29) ++curve_rows;
  }
  EXPECT_EQ(table_rows, 11u);
  EXPECT_EQ(curve_rows, 26u);
}

}  // namespace
}  // namespace quillo
