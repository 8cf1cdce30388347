// The eleven reads that survive an unreadable answer. Each case types one
// unreadable answer into an otherwise clean session and compares the run with
// the clean one: a read that repeats its prompt leaves the report exactly as
// the clean session wrote it; a read that restarts its calculator adds the
// calculator's entry block to the report once more and nothing else. The run
// goes on to EXIT in both cases, without a diagnostic.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/transcript.hpp"

using quillo::testing::run_quillo;

namespace {

const std::string kBanner = "\n     QUILLO\n ================================================\n";
const std::string kSeparator = "\n ================================================\n";

// Texture class 3, matching point declined.
const std::string kSoil = "1\n2\n3\n0\n";

enum class Recovery { repeat_prompt, restart_calculator };

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

struct Case {
  const char* what;
  std::string clean;  // answers after the report name
  std::string bad;    // the same session with one unreadable answer
  Recovery recovery;
  std::string prompt;  // a console line shown once more after the unreadable answer
};

std::vector<Case> cases() {
  // Horizontal flow: thickness, recharge, head at x=0, R, boundary choice, head at R.
  const std::string gw1 = kSoil + "3\n1\n";
  const std::string gw1_pass = "30\n200\n10\n500\n1\n12\n-1\n6\n";
  // Well flow: thickness, pipe radius, recharge, head before pumping, volume flow.
  const std::string gw2 = kSoil + "3\n2\n";
  const std::string gw2_pass = "30\n0.2\n200\n25\n-100\n-1\n6\n";
  // Evaporation: inside and surface water content, time.
  const std::string evap = kSoil + "2\n5\n";
  const std::string evap_pass = "0.3\n0.1\n1\n-1\n6\n";
  // Steady flow over a layered profile, option 2 with one top head.
  const std::string flow = kSoil + "2\n4\n1\n";
  const std::string layer2 = "40\n0.05 0.43 0.01 1.6 0.5 10\n";
  const std::string layer3 = "80\n0.0 0.38 0.1 2.0 0.5 500\n";
  const std::string flow_end = "2\n-200\n6\n";
  const std::string repeat_layers = " Error, please repeat input ";

  std::vector<Case> list = {
      {"horizontal flow, thickness", gw1 + gw1_pass, gw1 + "x\n" + gw1_pass, Recovery::restart_calculator,
       " Thickness of aquifer, m (negative means exit): "},
      {"horizontal flow, recharge", gw1 + gw1_pass, gw1 + "30\n2OO\n" + gw1_pass, Recovery::restart_calculator,
       " Thickness of aquifer, m (negative means exit): "},
      {"horizontal flow, head at x=0", gw1 + gw1_pass, gw1 + "30\n200\n1O.5\n" + gw1_pass,
       Recovery::restart_calculator, " Thickness of aquifer, m (negative means exit): "},
      {"horizontal flow, boundary choice", gw1 + gw1_pass, gw1 + "30\n200\n10\n500\n1.0\n1\n12\n-1\n6\n",
       Recovery::repeat_prompt, " Hydraulic head boundary condition at x=R?(0=no,1=yes)"},
      {"horizontal flow, head at R", gw1 + gw1_pass, gw1 + "30\n200\n10\n500\n1\nhigh\n12\n-1\n6\n",
       Recovery::repeat_prompt, " Hydraulic  head at R (m):"},
      {"well flow, thickness", gw2 + gw2_pass, gw2 + "thick\n" + gw2_pass, Recovery::restart_calculator,
       " Thickness of aquifer, m (negative means exit): "},
      {"well flow, recharge", gw2 + gw2_pass, gw2 + "30\n0.2\n--200\n" + gw2_pass, Recovery::restart_calculator,
       " Thickness of aquifer, m (negative means exit): "},
      {"evaporation, inside water content", evap + evap_pass, evap + ".3.\n" + evap_pass,
       Recovery::restart_calculator, " inside theta, theta<0 -->exit "},
      {"evaporation, surface water content", evap + evap_pass, evap + "0.3\nO.1\n" + evap_pass,
       Recovery::restart_calculator, " inside theta, theta<0 -->exit "},
      {"evaporation, time", evap + evap_pass, evap + "0.3\n0.1\none\n1\n-1\n6\n", Recovery::repeat_prompt,
       " time (days) since 2nd stage drying began : "},
  };
  // The six layer parameters are read at once; a bad value in any position,
  // in either layer, sends the input back to layer 2.
  const char* good2[] = {"0.05", "0.43", "0.01", "1.6", "0.5", "10"};
  for (int position = 0; position < 6; ++position) {
    std::string bad2;
    for (int i = 0; i < 6; ++i) bad2 += std::string(i ? " " : "") + (i == position ? "q" : good2[i]);
    list.push_back({"layer 2 parameters, bad value in position", flow + layer2 + layer3 + flow_end,
                    flow + "40\n" + bad2 + "\n" + layer2 + layer3 + flow_end, Recovery::repeat_prompt,
                    repeat_layers});
  }
  list.push_back({"layer 3 parameters, bad last value", flow + layer2 + layer3 + flow_end,
                  flow + layer2 + "80\n0.0 0.38 0.1 2.0 0.5 5e\n" + layer2 + layer3 + flow_end, Recovery::repeat_prompt,
                  repeat_layers});
  return list;
}

TEST(RecoveryReads, UnreadableAnswerRecoversAsTheCalculatorStates) {
  for (const Case& c : cases()) {
    const auto clean = run_quillo("report.txt\n" + c.clean);
    const auto bad = run_quillo("report.txt\n" + c.bad);
    ASSERT_EQ(clean.status, 0) << c.what << ": " << clean.diagnostics;
    EXPECT_EQ(bad.status, 0) << c.what << ": " << bad.diagnostics;
    EXPECT_EQ(bad.diagnostics, "") << c.what;
    EXPECT_EQ(occurrences(bad.console, c.prompt + "\n"), occurrences(clean.console, c.prompt + "\n") + 1)
        << c.what;
    if (c.recovery == Recovery::repeat_prompt) {
      EXPECT_EQ(bad.report, clean.report) << c.what;
      continue;
    }
    // The restart writes the calculator's entry block (from its separator
    // line on) a second time, right after the first one.
    ASSERT_GT(bad.report.size(), clean.report.size()) << c.what;
    const std::size_t extra = bad.report.size() - clean.report.size();
    bool repeated_entry = false;
    for (std::size_t at = clean.report.find(kSeparator); at != std::string::npos && !repeated_entry;
         at = clean.report.find(kSeparator, at + 1)) {
      repeated_entry = bad.report == clean.report.substr(0, at + extra) + clean.report.substr(at);
    }
    EXPECT_TRUE(repeated_entry) << c.what << "\n" << bad.report;
  }
}

// The end of input at a recovery read still ends the run, with the report kept:
// what the cut session wrote is what the whole session wrote up to there.
TEST(RecoveryReads, EndOfInputAfterTheUnreadableAnswerEndsTheRun) {
  for (const Case& c : cases()) {
    std::size_t common = 0;
    while (common < c.clean.size() && c.clean[common] == c.bad[common]) ++common;
    const std::size_t line_end = c.bad.find('\n', common);
    ASSERT_NE(line_end, std::string::npos) << c.what;
    const auto whole = run_quillo("report.txt\n" + c.bad);
    const auto cut = run_quillo("report.txt\n" + c.bad.substr(0, line_end + 1));
    EXPECT_EQ(cut.status, 2) << c.what;
    EXPECT_EQ(std::count(cut.diagnostics.begin(), cut.diagnostics.end(), '\n'), 1) << c.what;
    EXPECT_GE(occurrences(cut.console, c.prompt + "\n"), 1u) << c.what;
    EXPECT_TRUE(whole.console.starts_with(cut.console)) << c.what;
    EXPECT_TRUE(whole.report.starts_with(cut.report)) << c.what;
    EXPECT_TRUE(cut.report.starts_with(kBanner)) << c.what;
  }
}

}  // namespace
