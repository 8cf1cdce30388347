// Answers nobody would type on purpose but scripts and pasted text produce:
// megabyte lines, NUL bytes and bytes that are not UTF-8, inside calculators.
// Each run must end cleanly, with status 0 or with status 2 and one short,
// printable diagnostic line, and never lose the report it wrote.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/transcript.hpp"

using quillo::testing::run_quillo;

namespace {

const std::string kBanner = "\n     QUILLO\n ================================================\n";
const std::string kMegabyte(1 << 20, 'x');

// Horizontal flow with an all-zero soil: thickness, recharge, head at x=0,
// distance, no head at R, flow at R, then the exit answer and EXIT.
const std::string kHorizontalPass = "30\n200\n10\n500\n0\n0.1\n-1\n6\n";

bool printable_line(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

TEST(HostileAnswers, EndCleanlyAndKeepTheReport) {
  struct Case {
    const char* what;
    std::string answers;  // after the report name
    int status;
    bool report_is_banner;  // nothing but the banner reached the report
  };
  const std::string zeros_then_six = std::string(1 << 20, '0') + "6\n";
  // Hostile answers at the main menu itself are covered with the reader's
  // whole-run tests; these reach into the calculators.
  const std::vector<Case> cases = {
      {"megabyte of leading zeros before 6", zeros_then_six, 0, true},
      {"megabyte of letters without a line end", kMegabyte, 2, true},
      {"megabyte of letters at a recovery read, then a whole pass", "3\n1\n" + kMegabyte + "\n" + kHorizontalPass,
       0, false},
      {"NUL bytes at a recovery read, then a whole pass", std::string("3\n1\n\0\0\n", 7) + kHorizontalPass, 0,
       false},
      {"invalid UTF-8 at a recovery read, then a whole pass", "3\n1\n\xc3\x28\n" + kHorizontalPass, 0, false},
  };
  for (const Case& c : cases) {
    const auto run = run_quillo("report.txt\n" + c.answers);
    ASSERT_FALSE(run.timed_out) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    if (c.status == 2) {
      EXPECT_TRUE(printable_line(run.diagnostics)) << c.what << ": " << run.diagnostics.substr(0, 200);
      EXPECT_LT(run.diagnostics.size(), 200u) << c.what;
      EXPECT_EQ(run.diagnostics.rfind("quillo: ", 0), 0u) << c.what;
    } else {
      EXPECT_EQ(run.diagnostics, "") << c.what;
      EXPECT_TRUE(run.console.ends_with("  exit \n")) << c.what;
    }
    EXPECT_EQ(run.report.rfind(kBanner, 0), 0u) << c.what;
    if (c.report_is_banner) {
      EXPECT_EQ(run.report, kBanner) << c.what;
    } else {
      EXPECT_GT(run.report.size(), kBanner.size()) << c.what;
    }
  }
}

// A hostile answer at a read without recovery ends the run after a whole
// pass: the report holds that pass exactly as a session that left normally.
TEST(HostileAnswers, FailingReadKeepsTheBlocksBefore) {
  const std::string first_pass = "3\n1\n30\n200\n10\n500\n0\n0.1\n";
  const auto clean = run_quillo("report.txt\n" + first_pass + "-1\n6\n");
  ASSERT_EQ(clean.status, 0) << clean.diagnostics;
  const std::vector<std::string> endings = {
      "30\n200\n10\n" + kMegabyte + "\n",               // distance R
      "30\n200\n10\n500\n0\n" + std::string("0.1\0\n", 5),  // flow at R
      "30\n200\n10\n500\n0\n\xff\xfe\n",                 // flow at R
      "30\n200\n",                                    // end of input at the head at x=0
  };
  for (const std::string& ending : endings) {
    const auto run = run_quillo("report.txt\n" + first_pass + ending);
    EXPECT_EQ(run.status, 2) << ending.substr(0, 40);
    EXPECT_TRUE(printable_line(run.diagnostics)) << run.diagnostics.substr(0, 200);
    EXPECT_EQ(run.report, clean.report) << ending.substr(0, 40);
  }
}

// A megabyte of answer at a recovery read costs one restart and nothing else:
// the report after it is the one of a clean session plus the restarted entry.
TEST(HostileAnswers, RecoveryReadSkipsAMegabyteLine) {
  const auto clean = run_quillo("report.txt\n3\n1\n" + kHorizontalPass);
  const auto hostile = run_quillo("report.txt\n3\n1\n" + kMegabyte + "\n" + kHorizontalPass);
  ASSERT_EQ(clean.status, 0) << clean.diagnostics;
  ASSERT_EQ(hostile.status, 0) << hostile.diagnostics;
  ASSERT_GT(hostile.report.size(), clean.report.size());
  const std::string calculation = clean.report.substr(kBanner.size());
  EXPECT_TRUE(hostile.report.ends_with(calculation));
  EXPECT_EQ(hostile.report.rfind(kBanner, 0), 0u);
}

}  // namespace
