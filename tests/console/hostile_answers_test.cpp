// Answers nobody would type on purpose but scripts and pasted text produce:
// megabyte lines, NUL bytes, bytes that are not UTF-8, and Windows line ends.
// Each run must end cleanly, with status 0 or with status 2 and one short,
// printable diagnostic line, and never lose the report it wrote.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/transcript.hpp"

namespace fs = std::filesystem;
using quillo::testing::read_file;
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
  const std::string blanks_then_six = std::string(1 << 20, ' ') + "6\n";
  const std::vector<Case> cases = {
      {"megabyte of letters at the main menu", kMegabyte + "\n6\n", 2, true},
      {"megabyte of digits at the main menu", "1" + std::string(1 << 20, '9') + "\n6\n", 2, true},
      {"megabyte of leading zeros before 6", zeros_then_six, 0, true},
      {"megabyte of blanks before 6", blanks_then_six, 0, true},
      {"megabyte of letters without a line end", kMegabyte, 2, true},
      {"megabyte of letters at a recovery read, then a whole pass", "3\n1\n" + kMegabyte + "\n" + kHorizontalPass,
       0, false},
      {"NUL byte alone at the main menu", std::string("\0\n6\n", 4), 2, true},
      {"NUL byte after the menu answer", std::string("6\0\n", 3), 2, true},
      {"NUL bytes at a recovery read, then a whole pass", std::string("3\n1\n\0\0\n", 7) + kHorizontalPass, 0,
       false},
      {"invalid UTF-8 at the main menu", "\xff\xfe\x80\n6\n", 2, true},
      {"a lone continuation byte after a digit", "6\x80\n", 2, true},
      {"invalid UTF-8 at a recovery read, then a whole pass", "3\n1\n\xc3\x28\n" + kHorizontalPass, 0, false},
      {"a valid UTF-8 letter at the main menu", "\xc3\xa9\n6\n", 2, true},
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

std::vector<std::string> recorded_sessions() {
  std::vector<std::string> paths;
  for (const char* folder : {"console", "soil", "unsaturated", "groundwater", "drainage", "solute"}) {
    const fs::path dir = fs::path(QUILLO_SOURCE_DIR) / "tests" / folder / "transcripts";
    for (const std::string& name : quillo::testing::transcript_names(dir.string())) {
      paths.push_back((dir / name).string());
    }
  }
  return paths;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Answers saved with Windows line ends. A carriage return separates values
// like a blank in every numeric answer, and ends the report name, as the
// reference compiler's runtime reads them: every recorded session runs the
// same with CR LF line ends as with LF.
class WindowsLineEnds : public ::testing::TestWithParam<std::string> {};

TEST_P(WindowsLineEnds, SessionRunsAsWithLineFeeds) {
  const std::string answers = "report.txt\n" + read_file(GetParam() + ".in");
  const auto unix_run = run_quillo(answers);
  const auto windows_run = run_quillo(with_crlf(answers));
  ASSERT_FALSE(unix_run.timed_out);
  ASSERT_FALSE(windows_run.timed_out);
  EXPECT_EQ(windows_run.status, unix_run.status);
  EXPECT_EQ(windows_run.console, unix_run.console);
  EXPECT_EQ(windows_run.report, unix_run.report);
  EXPECT_EQ(windows_run.diagnostics, unix_run.diagnostics);
}

INSTANTIATE_TEST_SUITE_P(RecordedSessions, WindowsLineEnds, ::testing::ValuesIn(recorded_sessions()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string id = fs::path(info.param).parent_path().parent_path().filename().string() +
                                            "_" + fs::path(info.param).filename().string();
                           for (char& c : id) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return id;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowsLineEnds);

// The report name typed with a Windows line end names the file without the
// carriage return.
TEST(WindowsReportName, EndsAtTheCarriageReturn) {
  const auto run = run_quillo("report.txt\r\n6\r\n");
  EXPECT_EQ(run.status, 0) << run.diagnostics;
  EXPECT_TRUE(run.report_exists);
  EXPECT_EQ(run.report, kBanner);
}

}  // namespace
