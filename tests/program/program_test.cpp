// Start-up and end of a run: the report file name, opening failures, the
// exit status, and a report that keeps every record while the run waits.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

using testing::read_file;
using testing::run_quillo;

const std::string banner = "\n     QUILLO\n ================================================\n";
const std::string prompt = "  Name of output file: \n";

TEST(ProgramStartUp, ReportIsNamedByTheFirstTwelveCharactersWithoutTrailingBlanks) {
  struct Case {
    const char* typed;   // the answer to the file-name prompt
    const char* opened;  // the report that must hold the banner
    const char* not_opened;
  };
  const std::vector<Case> cases = {
      {"short.txt", "short.txt", "short.txt.txt"},
      {"abcdefghijklmnop", "abcdefghijkl", "abcdefghijklmnop"},
      {"rep.txt     ", "rep.txt", "rep.txt     "},
      {"rep.txt  ", "rep.txt", "rep.txt  "},
      {"abc         xyz", "abc", "abc         x"},
      {" lead", " lead", "lead"},
  };
  for (const Case& c : cases) {
    const std::string input = std::string(c.typed) + "\n6\n";
    const auto run = run_quillo(input, c.opened);
    EXPECT_EQ(run.status, 0) << c.typed << ": " << run.diagnostics;
    EXPECT_TRUE(run.report_exists) << c.typed;
    EXPECT_EQ(run.report, banner) << c.typed;
    EXPECT_FALSE(run_quillo(input, c.not_opened).report_exists) << c.typed;
  }
}

TEST(ProgramStartUp, ExistingReportIsReplaced) {
  char name[] = "/tmp/qXXXXXX";  // twelve characters, as the prompt takes them
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream old(name);
    for (int i = 0; i < 50; ++i) old << "an old line of a previous run that must not survive\n";
  }
  const auto run = run_quillo(std::string(name) + "\n6\n", name);
  std::filesystem::remove(name);
  EXPECT_EQ(run.status, 0) << run.diagnostics;
  EXPECT_EQ(run.report, banner);
}

TEST(ProgramStartUp, ReportThatCannotBeWrittenEndsTheRunBeforeTheBanner) {
  struct Case {
    const char* input;
    const char* what;
  };
  const std::vector<Case> cases = {
      {"\n6\n", "empty name"},
      {"            \n6\n", "name of blanks"},
      {"/dev/full\n6\n", "a device that takes no data"},
      {"/tmp\n6\n", "a directory"},
      {".\n6\n", "the working directory"},
      {"nodir/r.txt\n6\n", "a missing directory"},
      {"", "no answer at all"},
  };
  for (const Case& c : cases) {
    const auto run = run_quillo(c.input, "nodir/r.txt");
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.console, prompt) << c.what;
    EXPECT_EQ(run.diagnostics.rfind("quillo: ", 0), 0u) << c.what << ": " << run.diagnostics;
    EXPECT_FALSE(run.report_exists) << c.what;
  }
}

// A NUL byte would cut the name short and open another file than the one typed.
TEST(ProgramStartUp, ReportNameWithNulByteIsRefused) {
  const auto run = run_quillo(std::string("r.txt\0x\n6\n", 9), "r.txt");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.console, prompt);
  EXPECT_EQ(run.diagnostics, "quillo: report: the file name holds a NUL byte\n");
  EXPECT_FALSE(run.report_exists);
}

TEST(ProgramEnd, ExitStatusFollowsHowTheRunEnds) {
  struct Case {
    const char* answers;
    int status;
    const char* what;
  };
  const std::vector<Case> cases = {
      {"6\n", 0, "EXIT"},
      {"6\n7\n", 0, "answers after EXIT are not read"},
      {"", 2, "end of input at the main menu"},
      {"1\n", 2, "end of input in the parameter menu"},
      {"1\n2\n", 2, "end of input in the texture-class dialogue"},
  };
  for (const Case& c : cases) {
    const auto run = run_quillo(std::string("report.txt\n") + c.answers);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.diagnostics.empty(), c.status == 0) << c.what << ": " << run.diagnostics;
    EXPECT_EQ(run.report, banner) << c.what;
    const bool said_exit = run.console.size() >= 7 && run.console.ends_with("  exit \n");
    EXPECT_EQ(said_exit, c.status == 0) << c.what;
  }
}

// The program with a pipe for its standard input, so that a test can look at
// the report while the program waits for the next answer.
class WaitingRun {
 public:
  WaitingRun() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-wait-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const std::string out = (dir_ / "stdout.txt").string();
    const std::string err = (dir_ / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    char* argv[] = {const_cast<char*>(QUILLO_EXE), nullptr};
    char* envp[] = {nullptr};
    const int spawned = posix_spawn(&pid_, QUILLO_EXE, &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    input_ = fds[1];
    if (spawned != 0) throw std::runtime_error("cannot start " QUILLO_EXE);
  }
  ~WaitingRun() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void type(const std::string& text) {
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("write to the program failed");
    }
  }
  // The report once it equals `expected`, or what it holds after 20 s.
  std::string report_when(const std::string& expected) {
    std::string now;
    for (int i = 0; i < 2000; ++i) {
      now = read_file((dir_ / "report.txt").string());
      if (now == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return now;
  }
  bool still_running() { return waitpid(pid_, nullptr, WNOHANG) == 0; }
  // Ends the input and returns the exit status.
  int finish() {
    close(input_);
    input_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int input_ = -1;
};

TEST(ProgramReport, HoldsEveryRecordWhileTheRunWaitsForAnAnswer) {
  WaitingRun run;
  run.type("report.txt\n");
  EXPECT_EQ(run.report_when(banner), banner);
  // The manual dialogue writes its separator, then waits at its first question.
  run.type("1\n1\n");
  const std::string with_separator = banner + " ================================================\n";
  EXPECT_EQ(run.report_when(with_separator), with_separator);
  EXPECT_TRUE(run.still_running());
  EXPECT_EQ(run.finish(), 2);
}

// A report that stops taking data half-way through the run (here: a file
// size limit of 512 bytes) is a lost report, never a run that ends with 0.
TEST(ProgramReport, LostRecordsEndTheRunWithStatusTwo) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillo-limit-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  std::string answers = "report.txt\n";
  for (int i = 0; i < 8; ++i) answers += "1\n2\n5\n0\n";  // eight texture-class echoes
  answers += "6\n";
  {
    std::ofstream in(dir / "in.txt");
    in << answers;
  }
  const std::string command = "cd '" + dir.string() + "' && sh -c \"trap '' XFSZ; ulimit -f 1; exec '" +
                              QUILLO_EXE + "'\" < in.txt > /dev/null 2> err.txt";
  const int status = std::system(command.c_str());
  const std::string diagnostics = read_file((dir / "err.txt").string());
  const auto report_size = std::filesystem::file_size(dir / "report.txt");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(diagnostics.rfind("quillo: ", 0), 0u) << diagnostics;
  EXPECT_LE(report_size, 512u);
}

}  // namespace
}  // namespace quillo
