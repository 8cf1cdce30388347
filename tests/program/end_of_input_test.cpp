// Cutting the answers short must never cost report lines: for every recorded
// session, the input cut after any answer line ends the run with status 2 and
// one diagnostic line, and the report is a prefix of the whole session's report.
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

std::vector<std::string> recorded_sessions() {
  std::vector<std::string> paths;
  for (const char* folder : {"program", "soil", "unsaturated", "groundwater", "drainage", "solute"}) {
    const fs::path dir = fs::path(QUILLO_SOURCE_DIR) / "tests" / folder / "transcripts";
    for (const std::string& name : quillo::testing::transcript_names(dir.string())) {
      paths.push_back(std::string(folder) + "/" + name);
    }
  }
  return paths;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

std::size_t count_lines(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

class CutAnswers : public ::testing::TestWithParam<std::string> {};

TEST_P(CutAnswers, ReportIsPrefixOfWholeSession) {
  const std::string path = GetParam();
  const std::string folder = path.substr(0, path.find('/'));
  const std::string name = path.substr(path.find('/') + 1);
  const std::string answers =
      read_file(QUILLO_SOURCE_DIR "/tests/" + folder + "/transcripts/" + name + ".in");
  const auto whole = run_quillo("report.txt\n" + answers);
  ASSERT_FALSE(whole.timed_out);

  const std::vector<std::string> lines = lines_of(answers);
  std::string typed = "report.txt\n";
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto cut = run_quillo(typed);
    ASSERT_FALSE(cut.timed_out) << name << " cut after " << k << " answers";
    if (cut.status == 2) {
      EXPECT_EQ(count_lines(cut.diagnostics), 1u) << name << " cut after " << k << ": " << cut.diagnostics;
      EXPECT_EQ(whole.report.compare(0, cut.report.size(), cut.report), 0)
          << name << " cut after " << k << " answers: report is not a prefix";
      // Everything shown before the program waited is what the whole session showed.
      EXPECT_EQ(whole.console.compare(0, cut.console.size(), cut.console), 0)
          << name << " cut after " << k << " answers: console is not a prefix";
    } else {
      // The session ended by itself before the cut (exit or the evaluator's refusal).
      EXPECT_EQ(cut.status, whole.status) << name << " cut after " << k;
      EXPECT_EQ(cut.report, whole.report) << name << " cut after " << k;
    }
    typed += lines[k];
  }
}

INSTANTIATE_TEST_SUITE_P(RecordedSessions, CutAnswers, ::testing::ValuesIn(recorded_sessions()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string id = info.param;
                           for (char& c : id) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return id;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CutAnswers);

}  // namespace
