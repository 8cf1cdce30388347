// Layer selection of the three-layer profile.
#include "unsaturated/bound.hpp"

#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "console/session.hpp"

namespace quillo {
namespace {

class BoundTest : public ::testing::Test {
 protected:
  BoundTest() : dialogue(in, out, err), s(dialogue) {
    // Three distinct soils; the m column holds values bound must not use.
    Layered& l = s.layered;
    const double low[4] = {0, 50, 120, 10000};
    for (int i = 0; i < 4; ++i) l.low_bound[i] = low[i];
    for (int i = 0; i < 3; ++i) {
      l.thr[i] = 0.01 * (i + 1);
      l.ths[i] = 0.35 + 0.05 * i;
      l.alpha[i] = 0.01 * (i + 1);
      l.n[i] = 1.2 + 0.3 * i;
      l.m[i] = -7;
      l.expo[i] = 0.5 - i;
      l.conds[i] = 10.0 * (i + 1);
    }
    // A soil in par that belongs to no layer.
    s.par.thr = 0.2;
    s.par.ths = 0.6;
    s.par.alpha = 0.5;
    s.par.n = 3;
    s.par.m = 0.5;
    s.par.expo = 2;
    s.par.conds = 999;
  }

  void expect_layer(int i) {
    const Layered& l = s.layered;
    EXPECT_EQ(s.par.thr, l.thr[i]);
    EXPECT_EQ(s.par.ths, l.ths[i]);
    EXPECT_EQ(s.par.alpha, l.alpha[i]);
    EXPECT_EQ(s.par.n, l.n[i]);
    EXPECT_EQ(s.par.m, 1 - 1 / l.n[i]);
    EXPECT_EQ(s.par.expo, l.expo[i]);
    EXPECT_EQ(s.par.conds, l.conds[i]);
  }

  void expect_derived() {
    EXPECT_EQ(s.par.alpha_n, std::pow(s.par.alpha, s.par.n));
    EXPECT_EQ(s.par.inv_n, 1 / s.par.n);
    EXPECT_EQ(s.par.inv_m, 1 / s.par.m);
  }

  std::istringstream in;
  std::ostringstream out, err;
  Dialogue dialogue;
  Session s;
};

TEST_F(BoundTest, PicksTheLayerThatHoldsTheElevation) {
  struct Case {
    double z;
    int layer;  // index of the expected layer
  };
  const Case cases[] = {
      {-5, 0},      // below the table: the first layer qualifies
      {0, 0},       {30, 0},
      {50, 0},      // a boundary belongs to the lower layer
      {50.001, 1},  {120, 1},  {120.5, 2}, {10000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    bound(s, c.z);
    expect_layer(c.layer);
    expect_derived();
  }
}

TEST_F(BoundTest, AboveTheProfileOrWithoutElevationKeepsTheLayerFields) {
  const double outside[] = {10000.5, 1e300, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double z : outside) {
    SCOPED_TRACE(z);
    bound(s, 120.5);
    s.par.alpha_n = s.par.inv_n = s.par.inv_m = -1;  // stale derived fields
    bound(s, z);
    expect_layer(2);
    expect_derived();  // recomputed all the same
  }
}

TEST_F(BoundTest, AboveTheProfileASoilNoLayerReplacedKeepsItsOwnM) {
  bound(s, 20000);
  EXPECT_EQ(s.par.conds, 999);
  EXPECT_EQ(s.par.m, 0.5);
  expect_derived();
}

TEST_F(BoundTest, UnorderedElevationsTakeTheFirstLayerWhoseTopIsHighEnough) {
  s.layered.low_bound[1] = 100;
  s.layered.low_bound[2] = 40;
  bound(s, 70);  // top of layer 1 is 100
  expect_layer(0);
  bound(s, 150);  // top of layer 2 is 40, of layer 3 10000
  expect_layer(2);
}

}  // namespace
}  // namespace quillo
