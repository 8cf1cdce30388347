// Whole runs on answers typed in other shapes than plain lines: Windows line
// ends, no line feed after the last answer, and bytes no answer should hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/transcript.hpp"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;

// The answers of every transcript fixture of the project.
std::vector<fs::path> fixture_inputs() {
  std::vector<fs::path> inputs;
  for (const auto& folder : fs::directory_iterator(QUILLO_SOURCE_DIR "/tests")) {
    const fs::path transcripts = folder.path() / "transcripts";
    if (!fs::is_directory(transcripts)) continue;
    for (const auto& entry : fs::directory_iterator(transcripts)) {
      if (entry.path().extension() == ".in") inputs.push_back(entry.path());
    }
  }
  return inputs;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string without_last_line_feed(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The same answers with CR LF line ends, or without the line feed after the
// last answer, give the same console, report and exit status.
TEST(ListInputInRuns, LineEndsDoNotChangeARun) {
  const std::vector<fs::path> inputs = fixture_inputs();
  ASSERT_FALSE(inputs.empty());
  for (const fs::path& path : inputs) {
    SCOPED_TRACE(path.filename().string());
    const std::string answers = "report.txt\n" + read_file(path.string());
    const RunResult plain = run_quillo(answers);
    ASSERT_FALSE(plain.timed_out);
    for (const std::string& variant : {with_crlf(answers), without_last_line_feed(answers)}) {
      const RunResult run = run_quillo(variant);
      EXPECT_EQ(run.status, plain.status);
      EXPECT_EQ(run.console, plain.console);
      EXPECT_EQ(run.report, plain.report);
      EXPECT_EQ(run.diagnostics, plain.diagnostics);
    }
  }
}

bool printable_line(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] < ' ' || text[i] > '~') return false;
  }
  return true;
}

// A hostile answer at the main menu ends the run with status 2 and one short
// printable diagnostic line; the report keeps its banner.
TEST(ListInputInRuns, HostileAnswersEndTheRunCleanly) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string answer;
  } cases[] = {
      {"megabyte of digits", std::string(1 << 20, '7')},
      {"megabyte of letters", std::string(1 << 20, 'q')},
      {"NUL byte", "\0"s},
      {"digit and NUL byte", "1\0"s},
      {"invalid UTF-8", "\xc3\x28\xff\xfe"},
      {"control characters", "\x1b[2J\x07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = run_quillo("report.txt\n" + c.answer + "\n6\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(printable_line(run.diagnostics)) << run.diagnostics.substr(0, 200);
    EXPECT_LT(run.diagnostics.size(), 200u);
    EXPECT_NE(run.report.find("QUILLO"), std::string::npos);
  }
}

// A megabyte of blanks before an answer is only a separator.
TEST(ListInputInRuns, MegabyteOfBlanksBeforeAnAnswer) {
  const RunResult run = run_quillo("report.txt\n" + std::string(1 << 20, ' ') + "6\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.diagnostics, "");
}

// The report name typed with a Windows line end opens the file without the
// carriage return.
TEST(ListInputInRuns, ReportNameWithWindowsLineEnd) {
  const RunResult run = run_quillo("notes.txt\r\n6\r\n", "notes.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.report_exists);
  EXPECT_NE(run.report.find("QUILLO"), std::string::npos);
}

}  // namespace
}  // namespace quillo::testing
