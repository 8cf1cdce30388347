// Geometry factor of a drain in the top layer: nearest grid row (K2/K1) and
// column (D2/D0) of the factor table.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "drainage/drain_factors.hpp"

namespace quillo {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct Lookup {
  std::string why;
  double k_ratio;  // K2/K1, chooses the row
  double d_ratio;  // D2/D0, chooses the column
  double expected;
};

// bmatrix(p, q, r, s): column ratio p/q, row ratio s/r; the table passes the
// ratios themselves (q = r = 1).
class BmatrixLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(BmatrixLookup, PicksTheNearestRowAndColumn) {
  const Lookup& c = GetParam();
  double out = -1;
  bmatrix(c.d_ratio, 1, 1, c.k_ratio, out);
  EXPECT_EQ(out, c.expected) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Grid, BmatrixLookup,
    ::testing::Values(
        // On the grid; rows and columns are not interchangeable.
        Lookup{"row 1 col 1", 1, 1, 2},
        Lookup{"row 0.1 col 10", 0.1, 10, 15},
        Lookup{"row 30 col 0.1", 30, 0.1, 3},
        Lookup{"row 10 col 7", 10, 7, 5},
        Lookup{"row 0.25 col 4", 0.25, 4, 4},
        // Midway between two grid values the smaller one wins.
        Lookup{"K2/K1 = 3 takes the 2 row", 3, 4, 5},
        Lookup{"K2/K1 = 7 takes the 4 row", 7, 0.5, 2},
        Lookup{"K2/K1 = 20 takes the 10 row", 20, 10, 5},
        Lookup{"D2/D0 = 5.5 takes the 4 column", 0.1, 5.5, 2},
        Lookup{"D2/D0 = 8.5 takes the 7 column", 0.1, 8.5, 4},
        Lookup{"D2/D0 = 1.5 takes the 1 column", 2, 1.5, 2.5},
        // Plain distances, not logarithmic: 1.45 is nearer to 1 than to 2,
        // though above their geometric mean.
        Lookup{"K2/K1 = 1.45 takes the 1 row", 1.45, 1, 2},
        Lookup{"K2/K1 = 1.55 takes the 2 row", 1.55, 1, 2.5},
        // The first grid value is the single-precision 0.1, so the midpoint
        // to 0.25 lies at 0.1750000007: 0.1750000005 still takes the 0.1 row.
        Lookup{"K2/K1 just below the single-precision midpoint", 0.1750000005, 1, 1},
        Lookup{"K2/K1 just above the single-precision midpoint", 0.1750000010, 1, 1.5},
        // Beyond the ends of the grids.
        Lookup{"K2/K1 = 100 takes the 30 row", 100, 0.1, 3},
        Lookup{"D2/D0 = 1000 takes the 10 column", 0.1, 1000, 15},
        Lookup{"K2/K1 = 2000 takes the 30 row", 2000, 10, 4},
        Lookup{"D2/D0 = 1e6 takes the 10 column", 1, 1e6, 10},
        Lookup{"K2/K1 = 1e300 takes the 30 row", 1e300, 1, 4},
        Lookup{"K2/K1 = 0.01 takes the 0.1 row", 0.01, 10, 15},
        Lookup{"a negative K2/K1 takes the 0.1 row", -5, 10, 15},
        Lookup{"a negative D2/D0 takes the 0.1 column", 1, -5, 1},
        Lookup{"D2/D0 = 0 takes the 0.1 column", 1, 0, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(BmatrixLookup, InfiniteRatiosTakeTheEndOfTheGrid) {
  double out = -1;
  bmatrix(1, 1, 0, 1, out);  // K2/K1 = 1/0: the 30 row
  EXPECT_EQ(out, 4);
  bmatrix(1, 0, 1, 1, out);  // D2/D0 = 1/0: the 10 column
  EXPECT_EQ(out, 10);
  bmatrix(1, 0, 1, 0.1, out);
  EXPECT_EQ(out, 15);
  bmatrix(-1, 0, 1, 1, out);  // D2/D0 = -1/0: the 0.1 column
  EXPECT_EQ(out, 1);
  bmatrix(inf, 1, 1, inf, out);
  EXPECT_EQ(out, 4);
}

TEST(BmatrixLookup, ARatioThatIsNotANumberGivesNoFactor) {
  double out = -1;
  bmatrix(1, 1, 0, 0, out);  // K2/K1 = 0/0
  EXPECT_TRUE(std::isnan(out));
  out = -1;
  bmatrix(0, 0, 1, 1, out);  // D2/D0 = 0/0
  EXPECT_TRUE(std::isnan(out));
  out = -1;
  bmatrix(inf, inf, 1, 1, out);
  EXPECT_TRUE(std::isnan(out));
}

// The row is chosen by s/r and the column by p/q, not by r/s or q/p.
TEST(BmatrixLookup, RatiosAreBottomOverTop) {
  double out = -1;
  bmatrix(20, 2, 4, 120, out);  // D2/D0 = 10, K2/K1 = 30
  EXPECT_EQ(out, 4);
  bmatrix(2, 20, 120, 4, out);  // D2/D0 = 0.1, K2/K1 = 1/30
  EXPECT_EQ(out, 1);
  bmatrix(10, 1, 10, 1, out);  // D2/D0 = 10, K2/K1 = 0.1
  EXPECT_EQ(out, 15);
}

}  // namespace
}  // namespace quillo
