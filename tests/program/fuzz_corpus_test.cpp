// Replays the fuzzer's minimized corpus (fuzz/corpus) through the program:
// every input, however odd, ends in time with status 0, or with status 2 and
// a single diagnostic line, and the report always begins with the banner.
// The corpus is replayed in shards, separate tests that CTest runs in parallel.
#include <algorithm>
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

std::vector<std::string> corpus_files() {
  std::vector<std::string> files;
  const fs::path dir = fs::path(QUILLO_SOURCE_DIR) / "fuzz" / "corpus";
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::size_t count_lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(FuzzCorpus, IsPresent) { EXPECT_GE(corpus_files().size(), 50u); }

constexpr int kShards = 8;

class FuzzCorpusShard : public ::testing::TestWithParam<int> {};

// Shard k replays the inputs at positions k, k + kShards, ... of the sorted corpus.
TEST_P(FuzzCorpusShard, EveryInputEndsCleanly) {
  const std::vector<std::string> files = corpus_files();
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += kShards) {
    const std::string& file = files[i];
    const std::string name = fs::path(file).filename().string();
    // The fuzzer types its own report name; here it is report.txt.
    const auto run = run_quillo("report.txt\n" + read_file(file), "report.txt", 120);
    ASSERT_FALSE(run.timed_out) << name;
    EXPECT_TRUE(run.status == 0 || run.status == 2) << name << " ended with " << run.status;
    if (run.status == 0) {
      EXPECT_EQ(run.diagnostics, "") << name;
    } else {
      EXPECT_EQ(count_lines(run.diagnostics), 1u) << name << ": " << run.diagnostics.substr(0, 300);
      EXPECT_EQ(run.diagnostics.rfind("quillo: ", 0), 0u) << name;
    }
    EXPECT_EQ(run.report.rfind(kBanner, 0), 0u) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzCorpusShard, ::testing::Range(0, kShards));

}  // namespace
