// The groundwater plume: velocity from the boundary heads, the concentration
// field of the worked example, and the point loop.
#include "solute/plume.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "aquifer/girinski.hpp"
#include "solute/calculators.hpp"
#include "tests/solute/calculator_run.hpp"

namespace quillo {
namespace {

using testing::count_lines_starting;
using testing::run_calculator;
using testing::soil;

TEST(PlumeFlow, VelocityFromGirinskiPotentialsOfTheBoundaryHeads) {
  struct Case {
    double head, d, phi;
  };
  const Case potentials[] = {{8, 10, 32}, {6, 10, 18}, {10, 10, 50}, {12, 10, 70}};
  for (const Case& c : potentials) EXPECT_EQ(girinski_potential(c.head, c.d), c.phi) << "H = " << c.head;

  // K = 1 m/d, D = 10 m, H0 = 8 m, R = 1000 m, HR = 6 m, ne = 0.2.
  const double q = (girinski_potential(8, 10) - girinski_potential(6, 10)) * 1 / 1000;
  EXPECT_DOUBLE_EQ(q, 0.014);
  EXPECT_EQ(saturated_thickness(10, 8), 8.0);
  EXPECT_EQ(saturated_thickness(10, 12), 10.0);
  EXPECT_EQ(saturated_thickness(10, 10), 10.0);
  EXPECT_DOUBLE_EQ(pore_velocity(q, 8, 0.2), 0.00875);
}

Plume worked_plume() {
  Plume p;
  p.mass = 1;
  p.alpha_l = 1;
  p.alpha_t = double(0.1f);
  p.porosity = 0.2;
  p.thickness = 8;
  p.velocity = 0.014 / 8 / 0.2;
  p.retardation = 1;
  p.decay = 0;
  return p;
}

TEST(PlumeField, WorkedExampleAt1000Days) {
  const Plume p = worked_plume();
  const double xp = piston_distance(p, 1000);
  EXPECT_DOUBLE_EQ(xp, 8.75);
  const double peak = peak_factor(p, 1000);
  EXPECT_NEAR(peak, 0.01797471797463119, 1e-16);
  struct Case {
    double x, y, conc;
  };
  const Case cases[] = {
      {xp, 0, 0.01797471797463119},  // the centre holds the peak factor
      {0, 0, 0.002016707464733751},
      {xp, 1, 0.013507592464875763},
      {8.75, 3, 0.0013737410071452858},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(plume_concentration(p, c.x, c.y, 1000), c.conc, 1e-16) << "x " << c.x << " y " << c.y;
  }
}

TEST(PlumeField, RetardationAndDecay) {
  Plume p = worked_plume();
  const double undecayed = plume_concentration(p, 3, 1, 1000);
  p.decay = 0.001;
  EXPECT_NEAR(plume_concentration(p, 3, 1, 1000), undecayed * std::exp(-1.0), 1e-15);

  // Retardation shortens the travelled distance but leaves the peak factor.
  Plume slow = worked_plume();
  slow.retardation = 2;
  EXPECT_DOUBLE_EQ(piston_distance(slow, 1000), 4.375);
  EXPECT_EQ(peak_factor(slow, 1000), peak_factor(worked_plume(), 1000));
  EXPECT_EQ(plume_concentration(slow, 4.375, 0, 1000), peak_factor(slow, 1000));
}

TEST(PlumeField, RowsAlongTheFlowScaleWithTheTravelledDistance) {
  struct Case {
    int j;
    double xp, x;
  };
  const Case cases[] = {{1, 8.75, 0}, {2, 8.75, 0.875}, {30, 8.75, 25.375}, {30, 100, 290}, {11, 2, 2}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(plume_row_distance(c.j, c.xp), c.x) << "row " << c.j;
}

TEST(PlumeField, TimeZeroGivesNoFiniteConcentration) {
  EXPECT_FALSE(std::isfinite(plume_concentration(worked_plume(), 0, 0, 0)));
  EXPECT_FALSE(std::isfinite(plume_concentration(worked_plume(), 1, 2, 0)));
}

// The worked aquifer and solute: D = 10, H0 = 8, R = 1000, HR = 6, ne = 0.2,
// 1 kg, alpha_L = 1 m, Rf = 1, no decay, 1000 days.
const std::string kWorked = "10\n8\n1000\n6\n0.2\n1\n1\n1\n0\n1000\n";

TEST(PlumeDialogue, PointLoopEndsOnlyOnANegativeTime) {
  struct Case {
    const char* what;
    std::string answers;
    bool table;
    int points;
  };
  const Case cases[] = {
      {"negative thickness", "-1\n", false, 0},
      {"no points", kWorked + "-1\n", true, 0},
      {"time 0 is a point, not an exit", kWorked + "0\n0\n0\n1000\n8.75\n0\n-0.5\n", true, 2},
  };
  for (const Case& c : cases) {
    // A read past the exit answer would meet the end of input and end the run.
    const auto run = run_calculator(solute_plume, soil(0.4, 100), c.answers);
    EXPECT_TRUE(run.returned) << c.what;
    EXPECT_EQ(count_lines_starting(run.console, "   For results please see output file "), c.table ? 1 : 0) << c.what;
    EXPECT_EQ(count_lines_starting(run.console, "  time, x, y, conc "), c.points) << c.what;
    EXPECT_EQ(count_lines_starting(run.console, "  Type desired time(days), time<0 means exit"),
              c.table ? c.points + 1 : 0)
        << c.what;
  }
}

}  // namespace
}  // namespace quillo
