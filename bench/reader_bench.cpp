// Speed of the list-directed reader: one read per answer line, for lines of
// three reals and two integers, for the first three reals of the same lines
// (the rest of each line discarded), and for single menu answers.
// bench/reader_bench_gfortran.f90 does the same reads with gfortran's runtime
// (internal list-directed reads of the same lines) for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "console/list_input.hpp"

namespace {

// The same lines as in the Fortran program.
const std::vector<std::string> kValueLines = {
    "12.5 -3.25e-2 1.0D3 42 -7",
    "0.1, 0.2, 0.3, 1, 2",
    "  1.2345678901234567E+005   -9.8765432109876543E-003   3.1415926535897931  2147483647 -2147483648",
    "100 200 300 4 5",
    "2*0.5 1e-5 10 20",
    "-.5 5. +7.25d+01 0 000123",
    "1.0,2.0,3.0,4,5",
    "6.02214076e23 1.602176634e-19 -273.15 1000000 -1",
};

const std::vector<std::string> kMenuLines = {"3", "  12", "-1", "6", "2", "10", "0", "7"};

// Many copies of the lines, so that rewinding the stream is rare.
std::string answers(const std::vector<std::string>& lines) {
  std::string text;
  for (int copy = 0; copy < 4096; ++copy) {
    for (const std::string& line : lines) text += line + "\n";
  }
  return text;
}

void read_each_line(benchmark::State& state, const std::vector<std::string>& lines,
                    std::span<const quillo::ReadTarget> targets) {
  std::istringstream in(answers(lines));
  quillo::ListReader reader(in);
  for (auto _ : state) {
    quillo::ReadOutcome outcome = reader.read(targets);
    if (outcome.status == quillo::ReadStatus::end_of_input) {
      in.clear();
      in.seekg(0);
      outcome = reader.read(targets);
    }
    if (outcome.status != quillo::ReadStatus::ok) state.SkipWithError("a benchmark line failed to read");
    benchmark::DoNotOptimize(targets.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ReadThreeRealsTwoIntegers(benchmark::State& state) {
  double x = 0, y = 0, z = 0;
  std::int32_t i = 0, j = 0;
  const quillo::ReadTarget targets[] = {&x, &y, &z, &i, &j};
  read_each_line(state, kValueLines, targets);
}

void BM_ReadThreeReals(benchmark::State& state) {
  double x = 0, y = 0, z = 0;
  const quillo::ReadTarget targets[] = {&x, &y, &z};
  read_each_line(state, kValueLines, targets);
}

void BM_ReadMenuAnswer(benchmark::State& state) {
  std::int32_t choice = 0;
  const quillo::ReadTarget targets[] = {&choice};
  read_each_line(state, kMenuLines, targets);
}

BENCHMARK(BM_ReadThreeRealsTwoIntegers);
BENCHMARK(BM_ReadThreeReals);
BENCHMARK(BM_ReadMenuAnswer);

}  // namespace
