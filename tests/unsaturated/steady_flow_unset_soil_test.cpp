// Steady vertical flow started before any soil parameters were entered: the
// conductivity is zero or not a number everywhere, and the run must still end.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

TEST(SteadyFlowUnsetSoil, EveryFluxAndOptionEnds) {
  struct Case {
    const char* name;
    std::string answers;  // after "2 4" at the main menu; ends at the main menu
    const char* ending;   // console text that closes the calculation
  };
  const Case cases[] = {
      {"upward profile", "0\n1\n0.1\n-100\n0\n", " Job finished, for results see output file "},
      {"no flux", "0\n1\n0\n-1000000\n0\n", " Job finished, for results see output file "},
      {"downward profile", "0\n1\n-0.1\n100\n", " done, limit reached "},
      {"heights", "0\n2\n-100\n", " Job finished, for results see output file "},
      {"layered heights", "1\n50\n0\n0\n0\n0\n0\n0\n100\n0\n0\n0\n0\n0\n0\n2\n-100\n",
       " Job finished, for results see output file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = testing::run_quillo("report.txt\n2\n4\n" + c.answers + "6\n");
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0) << run.diagnostics;
    EXPECT_NE(run.console.find(c.ending), std::string::npos);
    EXPECT_NE(run.console.find(" exit "), std::string::npos);
  }
}

}  // namespace
}  // namespace quillo
