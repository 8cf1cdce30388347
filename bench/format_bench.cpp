// Speed of the output engine: one formatted write per value under E13.5 and
// F8.2, and one list-directed line per real, each into a reused buffer.
// bench/format_bench_gfortran.f90 does the same writes with gfortran's
// runtime (internal writes into a character variable) for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/format.hpp"
#include "console/list_output.hpp"

namespace {

// Results of the kind the calculators print: magnitudes from 1e-6 to 1e6,
// both signs. The same sequence as in the Fortran program.
std::vector<double> sample_values() {
  std::vector<double> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double k = static_cast<double>(i);
    values[i] = std::sin(k) * std::pow(10.0, std::fmod(k * 0.37, 12.0) - 6.0);
  }
  return values;
}

void format_each_value(benchmark::State& state, const char* text) {
  const quillo::Format format(text);
  const std::vector<double> values = sample_values();
  std::string out;
  out.reserve(256);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    const quillo::FormatItem item(values[i]);
    format.write_to(out, {&item, 1});
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FormatE13_5(benchmark::State& state) { format_each_value(state, "(E13.5)"); }
void BM_FormatF8_2(benchmark::State& state) { format_each_value(state, "(F8.2)"); }

void BM_ListDirectedReal(benchmark::State& state) {
  const std::vector<double> values = sample_values();
  std::string out;
  out.reserve(256);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    const quillo::ListItem item(values[i]);
    quillo::append_list_line(out, {&item, 1});
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// A typical report row: three values under one format.
void BM_FormatReportRow(benchmark::State& state) {
  const quillo::Format format("(2X,F8.2,6X,F8.2,6X, E13.5)");
  const std::vector<double> values = sample_values();
  std::string out;
  out.reserve(256);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    const quillo::FormatItem items[] = {values[i], values[i + 1], values[i + 2]};
    format.write_to(out, items);
    benchmark::DoNotOptimize(out.data());
    i = (i + 3) % (values.size() - 3);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FormatE13_5);
BENCHMARK(BM_FormatF8_2);
BENCHMARK(BM_ListDirectedReal);
BENCHMARK(BM_FormatReportRow);

}  // namespace
