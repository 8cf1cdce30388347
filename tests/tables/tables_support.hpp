// Helpers of the tables tests: temporary directories, files, outside tools,
// and a sample run that uses every kind of table and chart.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tables/sink.hpp"

namespace quillo::tables::test_support {

// A fresh directory under the system's temporary directory, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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

// Five passes: a function table with two log-axis charts, a day table holding
// non-finite values, a colour map, a pass with single results only, and two
// series in one chart.
void write_sample_run(Sink& sink);

}  // namespace quillo::tables::test_support
