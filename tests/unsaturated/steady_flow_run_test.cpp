// Steady vertical flow as a scenario run: what it refuses, how a profile
// ends, and the heights of a top head with and without layers.
#include "unsaturated/steady_flow.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/recording.hpp"
#include "tests/unsaturated/scenario_inputs.hpp"

namespace quillo {
namespace {

using testing::bimodal_inputs;
using testing::texture_class_inputs;
using testing::with;

// Layer 2 from 30 cm a loam, layer 3 from 60 cm a coarse sand.
core::NamedInputs layered(core::NamedInputs in) {
  return with(std::move(in), {{"layered", 1},         {"layer2_bottom", 30}, {"layer2_thr", 0.05},
                              {"layer2_ths", 0.43},   {"layer2_alpha", 0.01}, {"layer2_n", 1.6},
                              {"layer2_expo", 0.5},   {"layer2_ks", 10},      {"layer3_bottom", 60},
                              {"layer3_thr", 0},      {"layer3_ths", 0.38},   {"layer3_alpha", 0.1},
                              {"layer3_n", 2},        {"layer3_expo", 0.5},   {"layer3_ks", 500}});
}

core::Recording run(const core::NamedInputs& in) {
  core::Recording rec;
  steady_flow::run(in, rec);
  return rec;
}

TEST(SteadyFlowRun, RefusesLayersOnABimodalSoilAndTopHeadsAboveMinusTen) {
  struct Case {
    const char* what;
    core::NamedInputs in;
    core::Ending ending;
    const char* message;
  };
  const Case cases[] = {
      {"layers on a bimodal soil", layered(with(bimodal_inputs(), {{"option", 2}, {"top_head", -100}})),
       core::Ending::refused, "Layered soil AND bimodal porosity not implemented"},
      {"top head -9.9 cm", with(texture_class_inputs(3), {{"layered", 0}, {"option", 2}, {"top_head", -9.9}}),
       core::Ending::refused, "wrong value, hp<-30  cm expected"},
      {"top head -10 cm", with(texture_class_inputs(3), {{"layered", 0}, {"option", 2}, {"top_head", -10}}),
       core::Ending::completed, ""},
      {"a bimodal soil without layers",
       with(bimodal_inputs(), {{"layered", 0}, {"option", 1}, {"flux", 0.1}, {"limit", -100}}),
       core::Ending::completed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const core::Recording rec = run(c.in);
    EXPECT_EQ(rec.ending, c.ending);
    EXPECT_EQ(rec.message, c.message);
    if (c.ending == core::Ending::refused) {
      EXPECT_TRUE(rec.tables.empty());
    }
  }
}

TEST(SteadyFlowRun, AProfileEndsAtItsLimitOrWhereItSettles) {
  struct Case {
    const char* what;
    double q, lim;
    const char* notice;
    core::Ending ending;
  };
  const Case cases[] = {
      {"rising water converges", 0.2, -10000, "z does not change any more", core::Ending::completed},
      {"percolation converges", -1, 10000, "hp does not change any more", core::Ending::completed},
      {"percolation reaches its elevation", -1, 80, "done, limit reached", core::Ending::completed},
      {"rising water reaches its head", 0.2, -50, "done, limit reached", core::Ending::completed},
      {"a column without flow never settles", 0, -1e12, nullptr, core::Ending::no_convergence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const core::Recording rec =
        run(with(texture_class_inputs(3), {{"layered", 0}, {"option", 1}, {"flux", c.q}, {"limit", c.lim}}));
    EXPECT_EQ(rec.ending, c.ending);
    if (c.notice) {
      ASSERT_EQ(rec.notices.size(), 1u);
      EXPECT_EQ(rec.notices[0], c.notice);
    } else {
      EXPECT_TRUE(rec.notices.empty());
    }
    ASSERT_EQ(rec.tables.size(), 1u);
    const auto& rows = rec.tables[0].rows;
    ASSERT_FALSE(rows.empty());
    const bool at_limit = std::string(c.notice ? c.notice : "") == "done, limit reached";
    const double z = rec.value("elevation_reached");
    const double hp = rec.value("head_reached");
    // A settled profile closes its table with the row where it stopped; a limit does not.
    EXPECT_EQ(rows.back()[0] == z && rows.back()[1] == hp, !at_limit);
    if (at_limit) {
      EXPECT_TRUE(c.q >= 0 ? hp <= c.lim : z >= c.lim);
    }
  }
}

TEST(SteadyFlowRun, PercolationNearKsInASlowSoilWarnsFirst) {
  // Ks of class 23 (Ut4) is 24.6 cm/d: a loam of Ks 5 cm/d typed instead.
  core::NamedInputs in;
  const std::pair<const char*, double> soil[] = {{"soil.thr", 0.05}, {"soil.ths", 0.43}, {"soil.alpha", 0.01},
                                                 {"soil.n", 1.6},     {"soil.expo", 0.5}, {"soil.ks", 5}};
  for (const auto& [name, value] : soil) in.set(name, value);
  const core::Recording rec = run(with(in, {{"layered", 0}, {"option", 1}, {"flux", -3}, {"limit", 500}}));
  ASSERT_GE(rec.notices.size(), 2u);
  EXPECT_EQ(rec.notices[0], "Warning, soil may get close to saturation and solution might be instable");
  EXPECT_EQ(rec.notices[1], "Check: Is K of final hp approaching given q ?");
}

TEST(SteadyFlowRun, HeightsOfTheTopHeadForTwentyFiveFluxes) {
  const core::Recording homogeneous =
      run(with(texture_class_inputs(3), {{"layered", 0}, {"option", 2}, {"top_head", -1000}}));
  const core::Recording with_layers = run(layered(with(texture_class_inputs(3), {{"option", 2}, {"top_head", -1000}})));
  for (const core::Recording* rec : {&homogeneous, &with_layers}) {
    EXPECT_EQ(rec->ending, core::Ending::completed);
    ASSERT_EQ(rec->tables.size(), 1u);
    const auto& rows = rec->tables[0].rows;
    ASSERT_EQ(rows.size(), 25u);
    for (std::size_t j = 0; j < rows.size(); ++j) {
      EXPECT_EQ(rows[j][0], double(0.02f) * static_cast<double>(j + 1));
      // In one soil a larger flux reaches the dry top lower down.
      if (j > 0 && rec == &homogeneous) {
        EXPECT_LT(rows[j][1], rows[j - 1][1]);
      }
    }
  }
  // The drought point is a result of the homogeneous soil only; the layers are inputs.
  EXPECT_LT(homogeneous.value("drought_point_head"), -63);
  EXPECT_TRUE(std::isnan(with_layers.value("drought_point_head")));
  EXPECT_EQ(with_layers.inputs.size(), 15u);
  EXPECT_NE(homogeneous.tables[0].rows, with_layers.tables[0].rows);
}

}  // namespace
}  // namespace quillo
