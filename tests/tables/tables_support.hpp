// Helpers of the tables tests: temporary directories, files, outside tools,
// and a sample run that uses every kind of table and chart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tables/sink.hpp"
#include "tests/support/temp_dir.hpp"

namespace quillo::tables::test_support {

// A fresh directory under the system's temporary directory, removed afterwards.
using TempDir = ::quillo::testing::TempDir;

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);
std::vector<std::string> file_names(const std::filesystem::path& dir);  // sorted
std::size_t count(const std::string& text, const std::string& what);

// The full path of a program on PATH, or empty.
std::string find_program(const std::string& name);

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and standard error
};
CommandResult run_command(const std::string& command);
std::string shell_quoted(const std::string& text);  // for the shell

// The program run to its end with `args`, standard input from `input`, in
// `dir` (its working directory), the console thrown away: its status and its
// processor time (user and system); with `gnu_time` (the path of GNU time)
// also its peak resident memory, and the processor time then includes that
// of GNU time.
struct MeasuredRun {
  int status = -1;
  double cpu_seconds = 0;
  long peak_rss_kb = -1;
  std::string diagnostics;
};
MeasuredRun run_measured(const std::vector<std::string>& args, const std::filesystem::path& input,
                         const std::filesystem::path& dir, const std::string& gnu_time = {});

// Headless Chromium on a page (`what`: --dump-dom, --screenshot=...): a
// fresh profile in `profile`, nothing that would reach the network.
std::string chromium_command(const std::string& chromium, const std::filesystem::path& profile,
                             const std::string& what, const std::filesystem::path& page);

// A PNG of 8-bit RGB or RGBA, as the browser writes its screenshots: its size
// and how many colours it shows (counted with zlib when the tests have it).
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t colours = 0;  // distinct colours, counted up to 4096
  std::string error;
};
Image decode_png(const std::string& data);

// Five passes: a function table with two log-axis charts, a day table holding
// non-finite values, a colour map, a pass with single results only, and two
// series in one chart.
void write_sample_run(Sink& sink);

}  // namespace quillo::tables::test_support
