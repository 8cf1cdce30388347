// quillo fit's speed: a unimodal and a bimodal fit of 20 measured points
// (water contents, and with conductivities), from the default starting
// points (screened candidates, then Levenberg-Marquardt runs).
#include <benchmark/benchmark.h>

#include "fitting/fit.hpp"
#include "tests/fitting/fit_support.hpp"

namespace {

using namespace quillo;
using namespace quillo::fitting;

// 20 suctions from 1 to 15000 cm; noise of a careful laboratory.
Measurements twenty_points(Model model, bool with_k) {
  const Values truth = model == Model::van_genuchten ? testing::texture_class_values(11) : testing::bimodal_values();
  return testing::measured(model, truth, testing::suctions(20), with_k, {0.005, 0.1, 20});
}

void fit_of(benchmark::State& state, Model model, bool with_k) {
  const Measurements m = twenty_points(model, with_k);
  FitOptions options;
  options.model = model;
  std::size_t starts = 0, candidates = 0, evaluations = 0;
  for (auto _ : state) {
    const auto outcome = fit(m, options);
    const auto& result = std::get<FitResult>(outcome);
    benchmark::DoNotOptimize(result.ssq);
    starts = result.starts;
    candidates = result.candidates;
    evaluations = result.evaluations;
  }
  state.counters["screened"] = static_cast<double>(candidates);
  state.counters["starts"] = static_cast<double>(starts);
  state.counters["evaluations"] = static_cast<double>(evaluations);
}

void BM_FitUnimodal(benchmark::State& state) { fit_of(state, Model::van_genuchten, false); }
void BM_FitUnimodalWithK(benchmark::State& state) { fit_of(state, Model::van_genuchten, true); }
void BM_FitBimodal(benchmark::State& state) { fit_of(state, Model::durner, false); }
void BM_FitBimodalWithK(benchmark::State& state) { fit_of(state, Model::durner, true); }

BENCHMARK(BM_FitUnimodal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitUnimodalWithK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitBimodal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitBimodalWithK)->Unit(benchmark::kMillisecond);

}  // namespace
