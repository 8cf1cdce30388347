// Pulse-input effluent concentration: worked values and the dialogue's exits.
#include "solute/pulse_breakthrough.hpp"

#include <gtest/gtest.h>

#include "solute/calculators.hpp"
#include "tests/solute/calculator_run.hpp"

namespace quillo {
namespace {

using testing::column;
using testing::count_lines_starting;
using testing::run_calculator;
using testing::soil;

TEST(PulseConcentration, WorkedValues) {
  struct Case {
    double retardation, t, expected;
  };
  const Case cases[] = {
      {1, 10, 0.22301551141611042},  // the peak passes the outlet: exp(0)
      {1, 5, 0.18072239015365194},
      // Retardation only through R L: in prefactor and exponent, not in 4 Deff t.
      {2, 10, 0.03661245589539902},
      {2, 20, 0.15769578043211757},
  };
  for (const Case& k : cases) {
    // M = 1 g/cm2, L = 10 cm, v = 1 cm/d, Deff = 1 cm2/d, mobile water 0.4.
    const SoilColumn c = column(k.retardation, 10, 1, 1, 0.4);
    EXPECT_NEAR(pulse_concentration(c, 1, k.t), k.expected, 1e-15) << "R " << k.retardation << " t " << k.t;
  }
}

// v = 1 cm/d in a soil of ths = 0.5 (no immobile water), Deff = 1, R = 1, L = 10, M = 1.
const std::string kColumn = "1\n0\n1\n0.5\n0\n1\n10\n1\n";

TEST(PulseBreakthroughDialogue, ExitAnswers) {
  struct Case {
    const char* what;
    std::string answers;
    int spans;
  };
  const Case cases[] = {
      {"negative dispersivity", "-1\n", 0},
      {"start time 0", kColumn + "0\n", 0},
      {"negative start time", kColumn + "-3\n", 0},
      {"end time 0", kColumn + "2\n0\n", 0},
      {"two spans, then start time 0", kColumn + "2\n52\n10\n5\n0\n", 2},
  };
  for (const Case& c : cases) {
    // A read past the exit answer would meet the end of input and end the run.
    const auto run = run_calculator(pulse_breakthrough, soil(0.5, 100), c.answers);
    EXPECT_TRUE(run.returned) << c.what;
    EXPECT_EQ(count_lines_starting(run.console, "  Time,days        Effluent conc.g/cm3 "), c.spans) << c.what;
    // The header and the prompts for the column come once per entry.
    EXPECT_EQ(count_lines_starting(run.console, "  Dispersivity in cm (negative value means exit):"), 1) << c.what;
  }
}

}  // namespace
}  // namespace quillo
