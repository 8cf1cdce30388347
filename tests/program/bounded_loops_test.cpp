// Loops whose length follows a typed value are bounded: an answer far outside
// any field situation gets a console line saying it is not computed, at once,
// and the dialogue goes on; answers up to the bound are computed as before.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/transcript.hpp"

using quillo::testing::run_quillo;

namespace {

// Texture class 3, matching point declined.
const std::string kSoil = "1\n2\n3\n0\n";

struct Case {
  const char* what;
  std::string answers;      // after the report name
  std::string message;      // console line of the bound, empty if the value is computed
  std::string next_prompt;  // the console line that must follow the message
};

TEST(BoundedLoops, ValuesBeyondTheBoundAreRefusedAtOnce) {
  const std::string depth_prompt = "   Groundwater depth (cm) (lessequal zero means exit) \n";
  const std::string depth_message = "  Groundwater depth above 1000000 cm not computed \n";
  const std::vector<Case> cases = {
      {"internal drainage, depth of 10 km and one cm", kSoil + "2\n6\n1000001\n0\n6\n", depth_message,
       depth_prompt},
      {"internal drainage, depth of 1e30 cm", kSoil + "2\n6\n1e30\n0\n6\n", depth_message, depth_prompt},
      {"internal drainage, infinite depth", kSoil + "2\n6\n1e999\n0\n6\n", depth_message, depth_prompt},
      {"internal drainage, depth of 10 km", kSoil + "2\n6\n1000000\n0\n0\n6\n", "", ""},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const auto run = run_quillo("report.txt\n" + c.answers, "report.txt", 60);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    ASSERT_FALSE(run.timed_out) << c.what;
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.diagnostics;
    if (c.message.empty()) {
      EXPECT_EQ(run.console.find(depth_message), std::string::npos) << c.what;
      EXPECT_NE(run.report.find("Equilibrium soil water storage"), std::string::npos) << c.what;
    } else {
      EXPECT_NE(run.console.find(c.message + c.next_prompt), std::string::npos) << c.what;
      // Refused values write nothing to the report and take no time.
      EXPECT_EQ(run.report.find("Equilibrium soil water storage"), std::string::npos) << c.what;
      EXPECT_LT(seconds, 10) << c.what;
    }
  }
}

}  // namespace
