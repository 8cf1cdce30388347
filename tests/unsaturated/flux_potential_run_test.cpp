// The matrix flux potential as a scenario run: pairs in either order, pairs
// it does not integrate, and lists that do not pair up.
#include "unsaturated/flux_potential.hpp"

#include <string>

#include <gtest/gtest.h>

#include "core/recording.hpp"
#include "tests/unsaturated/scenario_inputs.hpp"

namespace quillo {
namespace {

using testing::texture_class_inputs;
using testing::with_list;

core::Recording run_pairs(std::vector<double> lower, std::vector<double> upper) {
  core::Recording rec;
  flux_potential::run(with_list(with_list(texture_class_inputs(11), "lower_heads", std::move(lower)), "upper_heads",
                                std::move(upper)),
                      rec);
  return rec;
}

TEST(FluxPotentialRun, PairsInEitherOrderGiveOnePhiAndKeepTheHeadsAsTyped) {
  const core::Recording rec = run_pairs({-100, -1000, -50, 0, -10}, {-1000, -100, -50, -100, 5});
  EXPECT_EQ(rec.ending, core::Ending::completed);
  ASSERT_EQ(rec.tables.size(), 1u);
  const auto& rows = rec.tables[0].rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0], -100);
  EXPECT_EQ(rows[0][1], -1000);
  EXPECT_EQ(rows[1][0], -1000);
  EXPECT_EQ(rows[1][1], -100);
  EXPECT_EQ(rows[0][2], rows[1][2]);
  EXPECT_GT(rows[0][2], 0);
  // Equal heads still integrate the one interval of 50/300 cm from 50 cm suction.
  EXPECT_GT(rows[2][2], 0);
  EXPECT_LT(rows[2][2], rows[0][2]);
  // The pairs with a head at or above zero: two notices each.
  ASSERT_EQ(rec.notices.size(), 4u);
  EXPECT_EQ(rec.notices[0], "For zero pressure, please use menu point 8");
  EXPECT_EQ(rec.notices[2], rec.notices[0]);
}

TEST(FluxPotentialRun, EndsRefusedOrEmptyWithoutAPairToIntegrate) {
  struct Case {
    const char* what;
    std::vector<double> lower, upper;
    core::Ending ending;
    std::size_t tables;
  };
  const Case cases[] = {
      {"an upper head missing", {-100, -200}, {-1000}, core::Ending::refused, 0},
      {"only saturated pairs", {0, -100}, {-100, 0}, core::Ending::completed, 0},
      {"no pairs", {}, {}, core::Ending::completed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const core::Recording rec = run_pairs(c.lower, c.upper);
    EXPECT_TRUE(rec.ended);
    EXPECT_EQ(rec.ending, c.ending);
    EXPECT_EQ(rec.tables.size(), c.tables);
  }
}

}  // namespace
}  // namespace quillo
