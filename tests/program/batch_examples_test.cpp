// The example scenarios against the dialogue, and a batch of a million runs
// in bounded memory, both through the program itself.
//
// For every examples/batch/<name>.toml with its <name>.answers (the same
// pass typed into the dialogue): `quillo run` on the scenario and `quillo
// --tables` on the answers write the same table files, byte for byte (only
// the leading number of the names differs), and results.csv holds the same
// single results as the pass's values file, matched through the schema's
// labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "catalog/catalog.hpp"
#include "tables/table.hpp"
#include "tests/support/files.hpp"
#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_quillo_with;
using testing::TempDir;

std::vector<std::string> fields(const std::string& line) { return testing::csv_fields(line); }
std::vector<std::string> lines(const std::string& text) { return testing::text_lines(text); }

struct Example {
  std::string name;
  fs::path scenario;
  fs::path answers;
};

// Test names and messages show the example by its name.
void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }

std::vector<Example> examples() {
  std::vector<Example> found;
  const fs::path dir = fs::path(QUILLO_SOURCE_DIR) / "examples" / "batch";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::path path = entry.path();
    if (path.extension() != ".toml") continue;
    fs::path answers = path;
    answers.replace_extension(".answers");
    if (fs::exists(answers)) found.push_back({path.stem().string(), path, answers});
  }
  std::sort(found.begin(), found.end(), [](const Example& a, const Example& b) { return a.name < b.name; });
  return found;
}

// The files of one pass in a directory: "<number>-<calculator>-..." by what
// follows the number.
std::map<std::string, fs::path> pass_files(const fs::path& dir, const std::string& number,
                                           const std::string& calculator) {
  std::map<std::string, fs::path> files;
  const std::string prefix = number + "-" + calculator + "-";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) files[name.substr(prefix.size())] = entry.path();
  }
  return files;
}

class Examples : public ::testing::TestWithParam<Example> {};

TEST_P(Examples, BatchWritesWhatTheDialogueWrites) {
  const Example& example = GetParam();
  TempDir dir("quillo-examples");
  const fs::path batch_dir = dir.path() / "batch";
  const fs::path dialogue_dir = dir.path() / "dialogue";
  const auto batch = run_quillo_with({"run", example.scenario.string(), "--out", batch_dir.string()}, "", "none", 300);
  ASSERT_EQ(batch.status, 0) << batch.diagnostics;
  EXPECT_EQ(batch.diagnostics, "");
  const std::string answers = read_file(example.answers.string());
  const std::string report = answers.substr(0, answers.find('\n'));
  const auto dialogue = run_quillo_with({"--tables", dialogue_dir.string()}, answers, report, 300);
  ASSERT_EQ(dialogue.status, 0) << dialogue.diagnostics;

  // One run, one pass.
  const std::vector<std::string> results = lines(read_file((batch_dir / "results.csv").string()));
  ASSERT_EQ(results.size(), 2u) << "the example is one run";
  const std::vector<std::string> heading = fields(results[0]);
  const std::vector<std::string> row = fields(results[1]);
  ASSERT_EQ(row.size(), heading.size());
  const std::string calculator = row[3];
  const core::Calculator* found = catalog::find(calculator);
  ASSERT_NE(found, nullptr) << calculator;
  const core::CalculatorSchema& schema = found->schema();
  EXPECT_EQ(row[heading.size() - 2], "completed") << row.back();

  std::vector<std::string> numbers;
  for (const auto& entry : fs::directory_iterator(dialogue_dir)) {
    const std::string name = entry.path().filename().string();
    // A pass's files: NN-<calculator>-<what>; a pass without inputs or
    // single results has tables only.
    const std::size_t dash = name.find('-');
    if (dash != std::string::npos && name.compare(dash, calculator.size() + 2, "-" + calculator + "-") == 0) {
      const std::string number = name.substr(0, dash);
      if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
    }
  }
  ASSERT_EQ(numbers.size(), 1u) << "the answers make one pass of " << calculator;
  const auto from_dialogue = pass_files(dialogue_dir, numbers[0], calculator);
  const auto from_batch = pass_files(batch_dir, row[0].size() < 2 ? "0" + row[0] : row[0], calculator);

  // The tables: the same files, the same bytes.
  std::vector<std::string> dialogue_tables;
  for (const auto& [what, path] : from_dialogue) {
    if (what != "values.csv") dialogue_tables.push_back(what);
  }
  std::vector<std::string> batch_tables;
  for (const auto& [what, path] : from_batch) batch_tables.push_back(what);
  EXPECT_EQ(batch_tables, dialogue_tables);
  for (const auto& [what, path] : from_batch) {
    if (!what.ends_with(".csv") || from_dialogue.count(what) == 0) continue;
    EXPECT_EQ(read_file(path.string()), read_file(from_dialogue.at(what).string())) << what;
  }

  // The single results: the values file's, by label, are results.csv's, by name.
  std::map<std::string, std::string> dialogue_results;
  const std::string values_csv = from_dialogue.count("values.csv") ? read_file(from_dialogue.at("values.csv").string()) : "";
  for (const std::string& line : lines(values_csv)) {
    const std::vector<std::string> f = fields(line);
    if (f.size() == 4 && f[0] == "result") dialogue_results[f[1]] = f[2];
  }
  std::map<std::string, std::string> batch_results;
  for (const core::ResultSpec& result : schema.results) {
    const auto column = std::find(heading.begin(), heading.end(), tables::heading({result.name, result.unit}));
    ASSERT_NE(column, heading.end()) << result.name;
    const std::string& cell = row[static_cast<std::size_t>(column - heading.begin())];
    if (!cell.empty()) batch_results[result.shown()] = cell;
  }
  EXPECT_FALSE(batch_results.empty() && batch_tables.empty()) << "the pass computes nothing";
  EXPECT_EQ(batch_results, dialogue_results);
}

INSTANTIATE_TEST_SUITE_P(Batch, Examples, ::testing::ValuesIn(examples()),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           std::string name;
                           for (const char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(BatchExamples, EveryExampleHasItsPair) { EXPECT_FALSE(examples().empty()); }

// A million runs of a cheap calculator: results.csv streams, the process
// stays small (measured with GNU time, as the million-row table).
TEST(BatchMemory, MillionRunSweepInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine: the process grows with
  // every allocation made, so its peak says nothing of what the batch holds.
  GTEST_SKIP() << "peak memory is not measured under AddressSanitizer";
#endif
  if (std::system("command -v time > /dev/null 2>&1 && test -x /usr/bin/time") != 0) {
    GTEST_SKIP() << "GNU time not found (Debian package time): peak memory not measured";
  }
  TempDir dir("quillo-examples");
  const auto sweep = [&](int kd, int depth, int head) {
    std::string text = "calculator = \"piston-flow\"\nhalf_life = 30\nsoil = { texture_class = 11 }\n";
    const auto list = [](const char* name, int n, double first, double step) {
      std::string line = std::string(name) + " = [";
      for (int k = 0; k < n; ++k) line += (k > 0 ? ", " : "") + std::to_string(first + step * k);
      return line + "]\n";
    };
    text += list("kd", kd, 0.1, 0.05) + list("depth", depth, 10, 5) + list("head", head, -500, 4.5);
    std::ofstream(dir.path() / "sweep.toml") << text;
  };
  const auto measure = [&](const char* out) {
    const std::string command = "cd " + dir.path().string() + " && /usr/bin/time -f %M -o rss.txt " QUILLO_EXE
                                " run sweep.toml --out " + out + " > stderr.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file((dir.path() / "stderr.txt").string());
    return std::atol(read_file((dir.path() / "rss.txt").string()).c_str());
  };
  sweep(10, 10, 10);
  const long small = measure("small");
  sweep(100, 100, 100);
  const long large = measure("large");
  const std::string results = (dir.path() / "large" / "results.csv").string();
  std::ifstream in(results, std::ios::binary);
  std::size_t rows = 0;
  std::string line, last;
  while (std::getline(in, line)) {
    ++rows;
    last.swap(line);
  }
  EXPECT_EQ(rows, 1'000'001u);
  EXPECT_TRUE(last.starts_with("1000000,sweep,1000000,piston-flow,30,0,5.05,-54.5,505,11,")) << last;
  EXPECT_TRUE(last.ends_with(",completed,")) << last;
  // A thousand times the runs, about the same memory.
  EXPECT_LT(large - small, 8 * 1024) << small << " KB, " << large << " KB";
  EXPECT_LT(large, 64 * 1024) << large << " KB";
}

}  // namespace
}  // namespace quillo
