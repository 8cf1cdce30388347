// Comparing a pass that the dialogue made (`quillo --tables DIR`) with the
// run that `quillo run` made of the same inputs: the same table files, byte
// for byte (only the leading number of the names differs), and the same
// single results in the pass's values file as in results.csv, matched
// through the schema's labels.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"

namespace quillo::testing {

// A name as a parameterised test's name: letters and digits, '_' for the rest.
std::string test_name(std::string_view name);

// The fields of a CSV line (quoted fields as the tables module writes them).
std::vector<std::string> csv_fields(const std::string& line);
std::vector<std::string> text_lines(const std::string& text);

// `batch_dir` holds the output of one run (results.csv and its tables),
// `dialogue_dir` the --tables output of a dialogue that made exactly one
// pass of that run's calculator (passes of other calculators, such as the
// soil's, may stand beside it). Fails the current test where they differ;
// `ending` receives the run's ending as results.csv names it.
void expect_same_pass(const std::filesystem::path& batch_dir, const std::filesystem::path& dialogue_dir,
                      std::string* ending = nullptr);

}  // namespace quillo::testing
