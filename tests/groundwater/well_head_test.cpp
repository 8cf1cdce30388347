// Steady flow to a well with recharge: range and head at the well pipe.
#include "groundwater/well_head.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "soil/constants.hpp"

namespace quillo {
namespace {

struct WellCase {
  const char* what;
  double h, r0, v, n, k;
};

const WellCase kWells[] = {
    {"pumping", 20.0, 0.2, -500.0, 200.0 / 365240, 10.0},
    {"injection", 20.0, 0.2, 500.0, 200.0 / 365240, 10.0},
    {"small well, low recharge", 8.0, 0.05, -40.0, 50.0 / 365240, 2.5},
    {"large pipe", 35.0, 1.5, -2000.0, 400.0 / 365240, 40.0},
};

TEST(WellHead, RangeCollectsTheVolumeFlowFromRecharge) {
  for (const auto& c : kWells) {
    const double rmax = well_range(c.v, c.n);
    EXPECT_NEAR(pi * rmax * rmax * c.n, std::fabs(c.v), 1e-9 * std::fabs(c.v)) << c.what;
  }
  EXPECT_EQ(well_range(0.0, 0.001), 0.0);
}

// The radial solution phi(r) = phiH + n (Rmax^2 - r^2) / (4k) + C ln(r / Rmax)
// with C = n r0^2 / (2k) - v / (2 pi k), evaluated at r0.
double reference_potential(const WellCase& c, double rmax) {
  const double phih = c.h * c.h / 2;
  const double c1 = c.n * c.r0 * c.r0 / (2 * c.k) - c.v / (2 * pi * c.k);
  return phih + c.n * (rmax * rmax - c.r0 * c.r0) / (4 * c.k) + c1 * std::log(c.r0 / rmax);
}

TEST(WellHead, PotentialAtThePipeSolvesTheRadialEquation) {
  for (const auto& c : kWells) {
    const double rmax = well_range(c.v, c.n);
    const double phi0 = well_potential(c.h * c.h / 2, c.r0, rmax, c.v, c.n, c.k);
    const double expected = reference_potential(c, rmax);
    EXPECT_NEAR(phi0, expected, 1e-9 * std::fabs(expected)) << c.what;
  }
}

TEST(WellHead, PumpingLowersAndInjectionRaisesTheHead) {
  const WellCase& pumping = kWells[0];
  const WellCase& injection = kWells[1];
  const double rmax = well_range(pumping.v, pumping.n);
  const double phih = pumping.h * pumping.h / 2;
  const double down = well_potential(phih, pumping.r0, rmax, pumping.v, pumping.n, pumping.k);
  const double up = well_potential(phih, injection.r0, rmax, injection.v, injection.n, injection.k);
  EXPECT_LT(down, phih);
  EXPECT_GT(up, phih);
  // The recharge part is the same for both; the well part changes sign.
  const double no_well = well_potential(phih, pumping.r0, rmax, 0.0, pumping.n, pumping.k);
  EXPECT_NEAR(up - no_well, no_well - down, 1e-9 * phih);
}

}  // namespace
}  // namespace quillo
