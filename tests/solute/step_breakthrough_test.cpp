// Step-input breakthrough curve: the column data, the row times, the
// concentration formula, and the dialogue's exits and error restarts.
#include "solute/step_breakthrough.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "solute/calculators.hpp"
#include "solute/erff.hpp"
#include "tests/solute/calculator_run.hpp"

namespace quillo {
namespace {

using testing::column;
using testing::count_lines_starting;
using testing::run_calculator;
using testing::soil;

TEST(SoilColumnData, MobileWaterCarriesTheFlowAndSetsTheDispersion) {
  SoilColumn c;
  c.dispersivity = 2;
  c.diffusion = 1;
  c.area = 4;
  c.flow = 2;
  c.theta_im = 0.1;
  mobilise(c, 0.5);
  EXPECT_DOUBLE_EQ(c.theta_m, 0.4);
  EXPECT_DOUBLE_EQ(c.velocity, 1.25);  // (2/4) / 0.4
  // 0.4^3.333 / 0.25 + 1.25 * 2, with the exponent held in single precision
  // (the double 3.333 would give 2.688680032518889, 10/3 gives 2.68862).
  EXPECT_NEAR(c.deff, 2.6886800420817387, 1e-14);
}

TEST(SoilColumnData, SpansHave26RowsBothEndsIncludedEitherDirection) {
  struct Case {
    double t0, t1;
    int j;
    double t;
  };
  const Case cases[] = {
      {1, 26, 1, 1},   {1, 26, 2, 2},     {1, 26, 26, 26}, {2, 52, 2, 4},
      {2, 52, 26, 52}, {10, 5, 1, 10},    {10, 5, 2, 9.8}, {10, 5, 26, 5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(span_time(c.j, c.t0, c.t1), c.t, 1e-12) << c.t0 << " to " << c.t1 << ", row " << c.j;
  }
}

TEST(StepConcentration, WorkedValues) {
  struct Case {
    const char* what;
    SoilColumn c;
    double t;
    double expected;
  };
  const Case cases[] = {
      // No flow: pure diffusion, 1 - erff(R L / (2 sqrt(Deff R t))) = 1 - erff(1).
      {"pure diffusion", column(1, 10, 0, 1), 25, 1 - 0.8427010387717874},
      // R L = v t: the first term is exactly one half.
      {"front at the outlet", column(1, 10, 1, 1), 10, 0.5865289242263285},
      {"retarded front", column(2, 10, 1, 1), 10, 0.08070410853441215},
      {"Pe = 100, second term vanishes", column(1, 100, 1, 1), 100, 0.5},
  };
  for (const Case& c : cases) {
    const double e = std::exp(column_peclet(c.c));
    EXPECT_NEAR(step_concentration(c.c, e, c.t), c.expected, 1e-13) << c.what;
  }
  EXPECT_EQ(column_peclet(column(1, 10, 0, 1)), 0.0);
  EXPECT_EQ(column_peclet(column(1, 100, 1, 1)), 100.0);
}

TEST(StepConcentration, RowsNeedDeffRTimeAbove1e8) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double deff, r, t;
    bool spread;
  };
  const Case cases[] = {
      {1e-8, 1, 1, false}, {2e-8, 1, 1, true}, {1, 1, 0, false},
      {1, -1, 5, false},   {nan, 1, 1, false}, {1, 1, 1e-7, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dispersion_spread(column(c.r, 10, 1, c.deff), c.t), c.spread)
        << "Deff " << c.deff << " R " << c.r << " t " << c.t;
  }
}

// Column answers with v = 1 cm/d in a soil of ths = 0.5 (no immobile water),
// no molecular diffusion and dispersivity 1 cm, so Deff = 1 and Pe = L.
std::string column_answers(double length) {
  return "1\n0\n1\n0.5\n0\n1\n" + std::to_string(length) + "\n";
}

TEST(StepBreakthroughDialogue, PecletOf100IsAcceptedAboveIsRefused) {
  const auto accepted = run_calculator(step_breakthrough, soil(0.5, 100), column_answers(100) + "1\n26\n-1\n");
  EXPECT_TRUE(accepted.returned);
  EXPECT_EQ(accepted.console.find("ERROR"), std::string::npos);

  const auto refused =
      run_calculator(step_breakthrough, soil(0.5, 100), column_answers(100.001) + "1\n26\n-1\n");
  EXPECT_TRUE(refused.returned);
  EXPECT_NE(refused.console.find("\n  ERROR: v*depth/Deff greater 100 \n"), std::string::npos);
  // The refusal starts a new pass: header and dispersivity prompt again, and
  // the -1 meant for the next span is read as the dispersivity.
  EXPECT_EQ(count_lines_starting(refused.console, "  Dispersivity in cm (negative value means exit):"), 2);
}

TEST(StepBreakthroughDialogue, SpanStartingAtZeroRestartsThePass) {
  const auto run = run_calculator(step_breakthrough, soil(0.5, 100), column_answers(10) + "0\n5\n-1\n");
  EXPECT_TRUE(run.returned);
  EXPECT_NE(run.console.find("\n ERROR: Deff*R*time smaller than 1E-8 \n"), std::string::npos);
  EXPECT_EQ(count_lines_starting(run.console, "  Dispersivity in cm (negative value means exit):"), 2);
}

TEST(StepBreakthroughDialogue, ExitAnswers) {
  struct Case {
    const char* what;
    std::string answers;
    bool span_started;
  };
  const Case cases[] = {
      {"negative dispersivity", "-1\n", false},
      {"negative start time", column_answers(10) + "-0.5\n", false},
      {"end time 0 after a positive start", column_answers(10) + "3\n0\n", false},
      {"negative end time", column_answers(10) + "3\n-2\n", false},
      {"start time 0 is no exit", column_answers(10) + "0\n5\n-1\n", true},
  };
  for (const Case& c : cases) {
    // A read past the exit answer would meet the end of input and end the run.
    const auto run = run_calculator(step_breakthrough, soil(0.5, 100), c.answers);
    EXPECT_TRUE(run.returned) << c.what;
    EXPECT_EQ(run.console.find("  Time        Rel. effluent conc. ") != std::string::npos, c.span_started)
        << c.what;
  }
}

}  // namespace
}  // namespace quillo
