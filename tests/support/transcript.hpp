// End-to-end runs of the quillo executable on scripted standard input.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillo::testing {

struct RunResult {
  std::string console;      // standard output
  std::string diagnostics;  // standard error
  std::string report;       // the report file, empty if it was not created
  bool report_exists = false;
  int status = -1;          // exit status; -1 if killed (timeout or signal)
  bool timed_out = false;
};

// Runs the program in a fresh temporary directory (its working directory),
// with `input` as standard input, and reads the report named `report_name`
// from that directory afterwards.
RunResult run_quillo(const std::string& input, const std::string& report_name = "report.txt",
                     int timeout_seconds = 60);

// The same with command-line arguments after the program's name.
RunResult run_quillo_with(const std::vector<std::string>& args, const std::string& input,
                          const std::string& report_name = "report.txt", int timeout_seconds = 60);

// Transcript fixtures of a test folder: <dir>/<name>.in holds the answers
// after the file-name line (the harness types "report.txt" first);
// <name>.console and <name>.report hold the expected console output and
// report, <name>.status the exit status (0 when the file is missing).
// With QUILLO_BLESS=1 in the environment the expected files are rewritten
// from the actual run; read every blessed file before committing it.
std::vector<std::string> transcript_names(const std::string& dir);
void check_transcript(const std::string& dir, const std::string& name);

std::string read_file(const std::string& path);

}  // namespace quillo::testing

// Instantiates one test per fixture in tests/<folder>/transcripts.
#define QUILLO_TRANSCRIPTS(suite, folder)                                                   \
  class suite : public ::testing::TestWithParam<std::string> {};                            \
  TEST_P(suite, MatchesFixture) {                                                           \
    ::quillo::testing::check_transcript(QUILLO_SOURCE_DIR "/tests/" folder "/transcripts",  \
                                        GetParam());                                        \
  }                                                                                         \
  INSTANTIATE_TEST_SUITE_P(                                                                 \
      Fixtures, suite,                                                                      \
      ::testing::ValuesIn(::quillo::testing::transcript_names(                              \
          QUILLO_SOURCE_DIR "/tests/" folder "/transcripts")),                              \
      [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });        \
  GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(suite)
