// The menu tree: every answer that a menu does not list leads into the
// texture-class dialogue, and no menu read forgives a malformed answer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

using testing::run_quillo;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(MenuTree, UnlistedAnswersStartTheTextureClassDialogue) {
  struct Case {
    const char* answers;  // the way into a menu and the unlisted answer
    const char* what;
  };
  const std::vector<Case> cases = {
      {"0", "main menu 0"},         {"7", "main menu 7"},           {"-1", "main menu -1"},
      {"2147483647", "main menu, largest integer"},
      {"1\n3", "parameter menu 3"}, {"1\n0", "parameter menu 0"},
      {"2\n0", "unsaturated 0"},    {"2\n10", "unsaturated 10"},
      {"3\n4", "groundwater 4"},    {"3\n0", "groundwater 0"},
      {"4\n4", "drainage 4"},       {"4\n-2", "drainage -2"},
      {"5\n5", "solute 5"},         {"5\n0", "solute 0"},
      {"1\n2", "parameter menu 2, the listed way in"},
  };
  for (const Case& c : cases) {
    // Soil number 5, no matching point; then the main menu must come back.
    const auto run = run_quillo(std::string("report.txt\n") + c.answers + "\n5\n0\n6\n");
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.diagnostics;
    EXPECT_EQ(count(run.console, "enter soil number: "), 1u) << c.what;
    EXPECT_EQ(count(run.console, " EXIT                                              6"), 2u) << c.what;
    EXPECT_EQ(count(run.report, "    Soil number:  5\n"), 1u) << c.what;
  }
}

TEST(MenuTree, RechargeNoticeReturnsWithoutReading) {
  const auto run = run_quillo("report.txt\n3\n3\n6\n");
  EXPECT_EQ(run.status, 0) << run.diagnostics;
  EXPECT_EQ(count(run.console, " EXIT                                              6"), 2u);
  EXPECT_EQ(count(run.console, "  was generated, see first item on this website      \n"), 1u);
  EXPECT_EQ(run.report, "\n     QUILLO\n ================================================\n");
}

TEST(MenuTree, MalformedAnswerOrEndOfInputAtAnyMenuEndsTheRun) {
  const std::vector<std::string> ways_in = {"", "1\n", "2\n", "3\n", "4\n", "5\n"};
  const std::vector<std::string> answers = {"2.0\n6\n", "x\n6\n", "1.\n6\n", "", "6.5\n"};
  for (const std::string& way : ways_in) {
    for (const std::string& answer : answers) {
      const auto run = run_quillo("report.txt\n" + way + answer);
      const std::string what = "after '" + way + "' the answer '" + answer + "'";
      EXPECT_EQ(run.status, 2) << what;
      EXPECT_EQ(run.diagnostics.rfind("quillo: ", 0), 0u) << what << ": " << run.diagnostics;
      EXPECT_EQ(count(run.console, "  exit \n"), 0u) << what;
      EXPECT_EQ(count(run.console, "enter soil number"), 0u) << what;
    }
  }
}

}  // namespace
}  // namespace quillo
