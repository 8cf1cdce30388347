// What the groundwater and furrow calculators leave in the evaluation record:
// their calculator code, the position of the last profile row in `x`, and the
// suction at which the furrow calculator evaluates the soil.
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "drainage/calculators.hpp"
#include "groundwater/calculators.hpp"
#include "console/session.hpp"

namespace quillo {
namespace {

struct StateCase {
  const char* what;
  void (*calculator)(Session&);
  const char* answers;
  std::int32_t task;
  double x;  // expected global.x afterwards
  std::int32_t given;
  double h;
};

TEST(CalculatorState, CodeAndLastPosition) {
  const StateCase cases[] = {
      // D, recharge, H0, R, head boundary, HR, then exit: the last row is x = R.
      {"horizontal flow", horizontal_flow, "10\n300\n8\n150\n1\n9\n-1\n", 12, 150.0, 0, 0.0},
      // D, r0, recharge, H, V, then exit; x is not touched.
      {"well flow", well_flow, "10\n0.2\n300\n9\n-100\n-1\n", 13, -7.0, 0, 0.0},
      {"furrow", furrow_infiltration, "100\n10\n0.5\n50\n-1\n", 11, -7.0, 2, 60.0},
  };
  const auto report = std::filesystem::temp_directory_path() / "quillo_calculator_state.txt";
  for (const auto& c : cases) {
    std::istringstream in(c.answers);
    std::ostringstream console;
    std::ostringstream diagnostics;
    Dialogue io(in, console, diagnostics);
    io.open_report(report.string());
    Session s(io);
    s.par.conds = 250.0;
    s.global.x = -7.0;
    c.calculator(s);
    EXPECT_EQ(s.global.task, c.task) << c.what;
    EXPECT_EQ(s.global.x, c.x) << c.what;
    EXPECT_EQ(s.global.given, c.given) << c.what;
    EXPECT_EQ(s.global.h, c.h) << c.what;
    EXPECT_EQ(diagnostics.str(), "") << c.what;
  }
  std::filesystem::remove(report);
}

}  // namespace
}  // namespace quillo
