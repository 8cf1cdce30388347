// The Girinski potential and its inverse over phreatic and confined heads.
#include "aquifer/girinski.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace quillo {
namespace {

struct PotentialCase {
  const char* what;
  double head;
  double d;
  double phi;
};

TEST(Girinski, PotentialOfPhreaticAndConfinedHeads) {
  const PotentialCase cases[] = {
      {"phreatic", 8.0, 10.0, 32.0},
      {"head at the confining top", 10.0, 10.0, 50.0},
      {"confined", 12.0, 10.0, 70.0},  // 10*12 - 100/2
      {"zero thickness, positive head", 3.0, 0.0, 0.0},
      {"dry", 0.0, 10.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(girinski_potential(c.head, c.d), c.phi) << c.what;
  }
}

TEST(Girinski, HeadInvertsThePotentialOnBothSides) {
  const double heads[] = {0.5, 4.0, 9.99, 10.0, 10.01, 25.0};
  for (double head : heads) {
    const double phi = girinski_potential(head, 10.0);
    EXPECT_NEAR(girinski_head(phi, 10.0), head, 1e-12 * head) << head;
  }
  // The confined branch is linear in the potential: one more m*m of
  // potential raises the head by 1/D.
  EXPECT_DOUBLE_EQ(girinski_head(70.0, 10.0), 12.0);
  EXPECT_DOUBLE_EQ(girinski_head(71.0, 10.0), 12.1);
}

TEST(Girinski, PotentialIsContinuousAtTheConfiningTop) {
  const double d = 7.3;
  const double below = girinski_potential(std::nextafter(d, 0.0), d);
  const double above = girinski_potential(std::nextafter(d, 100.0), d);
  EXPECT_NEAR(below, d * d / 2, 1e-12);
  EXPECT_NEAR(above, d * d / 2, 1e-12);
}

}  // namespace
}  // namespace quillo
