// quillo fit's speed: a unimodal and a bimodal fit of 20 measured points
// (water contents, and with conductivities), from the default starting
// points (screened candidates, then Levenberg-Marquardt runs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "fitting/fit.hpp"
#include "soil/soils.hpp"

namespace {

using namespace quillo;
using namespace quillo::fitting;

Measurements twenty_points(Model model, bool with_k) {
  Values v{};
  if (model == Model::van_genuchten) {
    const SoilRow& row = soils[10];  // class 11, loamy sand
    at(v, Parameter::thr) = row.thr;
    at(v, Parameter::ths) = row.ths;
    at(v, Parameter::alpha) = row.alpha;
    at(v, Parameter::n) = row.n;
    at(v, Parameter::ks) = row.conds;
    at(v, Parameter::expo) = row.expo;
  } else {
    at(v, Parameter::thr) = 0.05;
    at(v, Parameter::ths) = 0.45;
    at(v, Parameter::w1) = 0.3;
    at(v, Parameter::alpha1) = 0.2;
    at(v, Parameter::n1) = 3.0;
    at(v, Parameter::alpha2) = 0.004;
    at(v, Parameter::n2) = 1.5;
    at(v, Parameter::ks) = 80;
    at(v, Parameter::expo) = 0.5;
  }
  const Soil soil = soil_of(model, v);
  std::mt19937 random(20);
  std::normal_distribution<double> normal(0, 1);
  Measurements m;
  m.source = "bench";
  for (int i = 0; i < 20; ++i) {
    const double h = std::pow(10.0, 4.176 * i / 19);
    const HydraulicState st = vangen_from_suction(soil, h);
    Measurement row;
    row.h = h;
    row.line = static_cast<std::size_t>(i + 2);
    row.theta = st.theta + 0.005 * normal(random);
    ++m.theta_count;
    if (with_k) {
      row.k = st.k * std::pow(10.0, 0.1 * normal(random));
      ++m.k_count;
    }
    m.rows.push_back(row);
  }
  return m;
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
