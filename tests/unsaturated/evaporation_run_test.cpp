// Second-stage drying as a scenario run and as its stages: the answers that
// leave or restart the dialogue, the rows over time and what the run keeps.
#include "unsaturated/evaporation.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/recording.hpp"
#include "soil/soil_factory.hpp"
#include "tests/unsaturated/scenario_inputs.hpp"

namespace quillo {
namespace {

using testing::bimodal_inputs;
using testing::texture_class_inputs;
using testing::with;
using testing::with_list;

// Adds the two water contents and the times to the soil's inputs, runs the scenario and returns
// all it recorded, refusals included. The arguments are taken by value, so a test can pass the
// fields of a const case.
core::Recording run_drying(core::NamedInputs soil, double theta_inside, double theta_surface,
                           std::vector<double> times) {
  core::Recording rec;
  evaporation::run(
      with_list(with(std::move(soil), {{"theta_inside", theta_inside}, {"theta_surface", theta_surface}}), "times",
                std::move(times)),
      rec);
  return rec;
}

TEST(EvaporationRun, OneRowPerTimeWithTheCumulativeTwiceTheRateTimesTheTime) {
  // The first time is the float 1e-6 widened to double, slightly below the double 1e-6. It is the
  // shortest time accepted, so the list starts exactly on the limit.
  const std::vector<double> times = {double(1e-6f), 1, 2.5, 10};
  const core::Recording rec = run_drying(texture_class_inputs(11), 0.30, 0.15, times);
  EXPECT_EQ(rec.ending, core::Ending::completed);
  ASSERT_EQ(rec.tables.size(), 1u);
  const auto& rows = rec.tables[0].rows;
  ASSERT_EQ(rows.size(), times.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(times[i]);
    EXPECT_EQ(rows[i][0], times[i]);
    EXPECT_GT(rows[i][1], 0);
    // Columns are time, rate and cumulative. Integrating a rate that falls as 1/sqrt(t) gives 2 *
    // rate * t: a rate of 0.2 at t=4 means 1.6 in total. The tolerance is relative to the
    // cumulative value.
    EXPECT_NEAR(rows[i][2], 2 * rows[i][1] * rows[i][0], 1e-14 * rows[i][2]);
    if (i > 0) {
      EXPECT_LT(rows[i][1], rows[i - 1][1]);  // the rate falls as 1/sqrt(t)
    }
  }
  // Only the surface diffusivity enters: a wetter inside changes D inside alone.
  EXPECT_GT(rec.value("d_inside"), rec.value("d_surface"));
}

// Equal contents are no reason to refuse: the rows are still written, with rates and totals of
// exactly zero.
TEST(EvaporationRun, EqualWaterContentsEvaporateNothing) {
  const core::Recording rec = run_drying(texture_class_inputs(11), 0.25, 0.25, {1, 5});
  ASSERT_EQ(rec.tables.size(), 1u);
  for (const auto& row : rec.tables[0].rows) {
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(row[2], 0);
  }
}

TEST(EvaporationRun, TheDialoguesExitAndRestartAnswersAreRefused) {
  struct Case {
    const char* what;
    core::NamedInputs soil;
    double theta_inside, theta_surface;
    std::vector<double> times;
    const char* message_starts;
  };
  // One bad time refuses the whole list: with {1, 9e-7} not even the row for the good time
  // appears, since no table may exist.
  const Case cases[] = {
      {"zero inside", texture_class_inputs(11), 0, 0.15, {1}, "theta_inside:"},
      {"negative surface", texture_class_inputs(11), 0.3, -0.1, {1}, "theta_surface:"},
      {"a time below 1e-6 d after a good one", texture_class_inputs(11), 0.3, 0.15, {1, 9e-7}, "times:"},
      {"no time", texture_class_inputs(11), 0.3, 0.15, {}, "times:"},
      {"bimodal soil", bimodal_inputs(), 0.3, 0.15, {1}, "Inverse bimodal function not yet implemented"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const core::Recording rec = run_drying(c.soil, c.theta_inside, c.theta_surface, c.times);
    EXPECT_EQ(rec.ending, core::Ending::refused);
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // message and leaves its wording free after that.
    EXPECT_EQ(rec.message.rfind(c.message_starts, 0), 0u) << rec.message;
    EXPECT_TRUE(rec.tables.empty());
  }
}

// Soil 11 (Ls2): thr 0.1406, ths 0.4148. An air-dry surface lies below thr.
TEST(EvaporationRun, PassesWithoutEvaporationAreRefusedWithTheirReason) {
  const std::string below = "No evaporation: a water content at or below the residual water content";
  const std::string wetter = "No evaporation: the surface is wetter than the inside";
  // Widened from float so that it equals the soil's own thr bit for bit; the double 0.1406 would
  // miss the limit that the cases below probe.
  const double thr = double(0.1406f);
  struct Case {
    double theta_inside, theta_surface;
    std::string message;  // empty: evaporation
  };
  // thr itself is refused, while the next double above it evaporates, which pins the limit from
  // both sides. An inside content of 0.45 exceeds ths and must still give finite rows.
  const Case cases[] = {
      {0.30, 0.10, below},   {0.10, 0.30, below},  // below thr outweighs the order
      {0.30, thr, below},    {thr, 0.10, below},    {0.20, 0.30, wetter},
      {0.30, 0.30, ""},      {0.45, 0.30, ""},      {0.30, std::nextafter(thr, 1.0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.theta_inside) + " " + std::to_string(c.theta_surface));
    const core::Recording rec = run_drying(texture_class_inputs(11), c.theta_inside, c.theta_surface, {5, 10});
    if (c.message.empty()) {
      EXPECT_EQ(rec.ending, core::Ending::completed);
      ASSERT_EQ(rec.tables.size(), 1u);
      for (const auto& row : rec.tables[0].rows) {
        EXPECT_TRUE(std::isfinite(row[1]) && row[1] >= 0) << row[1];
        EXPECT_TRUE(std::isfinite(row[2]) && row[2] >= 0) << row[2];
      }
      continue;
    }
    EXPECT_EQ(rec.ending, core::Ending::refused);
    EXPECT_EQ(rec.message, c.message);
    EXPECT_TRUE(rec.tables.empty());
    EXPECT_TRUE(rec.results.empty());  // no diffusivity that is not a number
    // Both inputs are recorded before the refusal, so the output still shows what was asked for.
    EXPECT_EQ(rec.inputs.size(), 2u);
  }
}

TEST(EvaporationStages, TheRunKeepsTheTimeAndTheInsideWaterContent) {
  // std::get throws if the inputs do not yield a Soil, which fails the test here rather than in a
  // later stage.
  const Soil soil = std::get<Soil>(soil_from_inputs(texture_class_inputs(11)));
  const evaporation::Inputs in{0.30, 0.15};
  const evaporation::Diffusivities d = evaporation::diffusivities(soil, in);
  EXPECT_NEAR(d.last_theta, 0.30, 1e-12);  // the inside water content is evaluated last
  EXPECT_EQ(evaporation::drying(in, d, 3.25).drying_time, 3.25);
  // A pass without evaporation keeps its time all the same.
  const evaporation::Inputs dry{0.30, 0.10};
  // The diffusivities are computed for the dry surface too; it is drying() that reports the reason
  // and still carries the time through.
  const evaporation::Result none = evaporation::drying(dry, evaporation::diffusivities(soil, dry), 7.5);
  EXPECT_EQ(none.refused, evaporation::NoEvaporation::below_residual);
  EXPECT_EQ(none.drying_time, 7.5);
  // The limit itself does not restart, but the next double below it does.
  EXPECT_FALSE(evaporation::restarts(double(1e-6f)));
  EXPECT_TRUE(evaporation::restarts(std::nextafter(double(1e-6f), 0.0)));
  EXPECT_TRUE(evaporation::leaves(0));
  // However small, a positive value does not count as the answer that leaves.
  EXPECT_FALSE(evaporation::leaves(1e-300));
}

}  // namespace
}  // namespace quillo
