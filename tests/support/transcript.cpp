#include "tests/support/transcript.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace quillo::testing {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

fs::path make_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "quillo-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

int wait_with_timeout(pid_t pid, int timeout_seconds, bool& timed_out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      timed_out = true;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

RunResult run_quillo(const std::string& input, const std::string& report_name, int timeout_seconds) {
  return run_quillo_with({}, input, report_name, timeout_seconds);
}

RunResult run_quillo_with(const std::vector<std::string>& args, const std::string& input,
                          const std::string& report_name, int timeout_seconds) {
  const fs::path dir = make_temp_dir();
  const std::string in_path = (dir / "stdin.txt").string();
  const std::string out_path = (dir / "stdout.txt").string();
  const std::string err_path = (dir / "stderr.txt").string();
  write_file(in_path, input);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv = {const_cast<char*>(QUILLO_EXE)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, QUILLO_EXE, &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);

  RunResult result;
  if (spawned != 0) {
    fs::remove_all(dir);
    throw std::runtime_error("cannot start " QUILLO_EXE);
  }
  result.status = wait_with_timeout(pid, timeout_seconds, result.timed_out);
  result.console = read_file(out_path);
  result.diagnostics = read_file(err_path);
  const fs::path report = fs::path(report_name).is_absolute() ? fs::path(report_name) : dir / report_name;
  std::error_code ec;
  result.report_exists = fs::is_regular_file(report, ec);
  if (result.report_exists) result.report = read_file(report.string());
  fs::remove_all(dir, ec);
  return result;
}

std::vector<std::string> transcript_names(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void check_transcript(const std::string& dir, const std::string& name) {
  const std::string base = dir + "/" + name;
  const RunResult run = run_quillo("report.txt\n" + read_file(base + ".in"));
  ASSERT_FALSE(run.timed_out) << name << ": the run did not end";
  const char* bless = std::getenv("QUILLO_BLESS");
  if (bless != nullptr && std::string(bless) == "1") {
    write_file(base + ".console", run.console);
    write_file(base + ".report", run.report);
    if (run.status != 0) {
      write_file(base + ".status", std::to_string(run.status) + "\n");
    } else {
      fs::remove(base + ".status");
    }
    return;
  }
  int expected_status = 0;
  if (fs::exists(base + ".status")) expected_status = std::stoi(read_file(base + ".status"));
  EXPECT_EQ(run.status, expected_status) << name << " diagnostics: " << run.diagnostics;
  EXPECT_EQ(run.console, read_file(base + ".console")) << name << ": console differs";
  EXPECT_EQ(run.report, read_file(base + ".report")) << name << ": report differs";
  if (expected_status == 0) {
    EXPECT_EQ(run.diagnostics, "") << name;
  }
}

}  // namespace quillo::testing
