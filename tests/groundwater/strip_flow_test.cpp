// Steady strip flow with recharge: boundary values, flux boundary, mass
// balance and the water divide, for phreatic and confined strips.
#include "groundwater/strip_flow.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "aquifer/girinski.hpp"

namespace quillo {
namespace {

// Checks steady strip flow by working in the potential: boundary heads become potentials through
// girinski_potential, and strip_potential, strip_flow and water_divide are then tested against
// each other, not against stored results. The tests share one constant table of strips and keep no
// other state, so they can run in any order. A separate set of cases checks strip_head, which
// turns a potential back into a head.
struct StripCase {
  const char* what;
  double d, h0, hr, r, k, n;
};

// Order matters: the water divide test takes rows 0 and 1 by index, which need both heads below d
// and a recharge above zero.
const StripCase kStrips[] = {
    {"phreatic, rising to the right", 20.0, 10.0, 12.0, 1000.0, 5.0, 300.0 / 365240},
    {"phreatic, falling to the right", 20.0, 15.0, 9.0, 400.0, 0.3, 800.0 / 365240},
    {"confined left, phreatic right", 10.0, 14.0, 6.0, 250.0, 12.0, 150.0 / 365240},
    {"no recharge", 30.0, 25.0, 20.0, 100.0, 1.0, 0.0},
};

// Relative for large values, absolute near zero: 1e-9 at 0, 9.1e-8 at 90.
double tolerance(double value) { return 1e-9 * (1 + std::fabs(value)); }

TEST(StripFlow, PotentialMeetsBothBoundaries) {
  for (const auto& c : kStrips) {
    const double phi0 = girinski_potential(c.h0, c.d);
    const double phir = girinski_potential(c.hr, c.d);
    EXPECT_NEAR(strip_potential(phi0, phir, c.r, c.k, c.n, 0.0), phi0, tolerance(phi0)) << c.what;
    EXPECT_NEAR(strip_potential(phi0, phir, c.r, c.k, c.n, c.r), phir, tolerance(phir)) << c.what;
    // In every row hr is below d, so this way back to a head takes the square root.
    EXPECT_NEAR(strip_head(strip_potential(phi0, phir, c.r, c.k, c.n, c.r), c.d), c.hr,
                tolerance(c.hr))
        << c.what;
  }
}

TEST(StripFlow, FlowIsMinusKTimesTheSlopeAndBalancesTheRecharge) {
  for (const auto& c : kStrips) {
    const double phi0 = girinski_potential(c.h0, c.d);
    const double phir = girinski_potential(c.hr, c.d);
    for (double x : {0.1 * c.r, 0.5 * c.r, 0.9 * c.r}) {
      // The potential is quadratic in x, so a central difference gives its slope exactly apart
      // from rounding. The outermost point, 0.901 r, still lies inside the strip.
      const double dx = 1e-3 * c.r;
      const double slope = (strip_potential(phi0, phir, c.r, c.k, c.n, x + dx) -
                            strip_potential(phi0, phir, c.r, c.k, c.n, x - dx)) /
                           (2 * dx);
      const double q = strip_flow(phi0, phir, c.r, c.k, c.n, x);
      EXPECT_NEAR(q, -c.k * slope, 1e-6 * (1 + std::fabs(q))) << c.what << " x=" << x;
    }
    // What leaves at x = R minus what enters at x = 0 is the recharge on the strip.
    const double gain = strip_flow(phi0, phir, c.r, c.k, c.n, c.r) -
                        strip_flow(phi0, phir, c.r, c.k, c.n, 0.0);
    EXPECT_NEAR(gain, c.n * c.r, 1e-12) << c.what;
  }
}

// Only the flow is compared, because the potential found at r may be negative and then has no
// head: the second strip with qr = 1.5 gives about -1303.
TEST(StripFlow, FluxBoundaryGivesTheTypedFlowAtR) {
  const double qrs[] = {-0.5, 0.0, 0.02, 1.5};
  for (const auto& c : kStrips) {
    const double phi0 = girinski_potential(c.h0, c.d);
    for (double qr : qrs) {
      const double phir = strip_potential_for_flux(phi0, c.r, qr, c.k, c.n);
      EXPECT_NEAR(strip_flow(phi0, phir, c.r, c.k, c.n, c.r), qr, 1e-9) << c.what << " qr=" << qr;
    }
  }
}

TEST(StripFlow, WaterDivideIsWhereThePhreaticFlowVanishes) {
  const StripCase phreatic[] = {kStrips[0], kStrips[1]};
  for (const auto& c : phreatic) {
    // The phreatic form h^2 / 2 holds only while the head stays within the thickness.
    const double phi0 = c.h0 * c.h0 / 2;
    const double phir = c.hr * c.hr / 2;
    // The divide shifts from the middle towards the higher head: for the first strip, 500 + 5 * 22
    // / 0.8214 is about 633.9 of 1000.
    const double xd = water_divide(c.h0, c.hr, c.r, c.k, c.n);
    ASSERT_GT(xd, 0.0) << c.what;
    ASSERT_LT(xd, c.r) << c.what;
    EXPECT_NEAR(strip_flow(phi0, phir, c.r, c.k, c.n, xd), 0.0, 1e-12) << c.what;
  }
  EXPECT_DOUBLE_EQ(water_divide(12.0, 12.0, 600.0, 3.0, 0.001), 300.0);
  // Without recharge there is no finite divide.
  EXPECT_FALSE(std::isfinite(water_divide(10.0, 12.0, 100.0, 1.0, 0.0)));
}

struct HeadCase {
  const char* what;
  double phi, d, head;
};

// The two branches meet at phi = d^2 / 2, here 50. Below it the head is sqrt(2 phi), so 32 gives
// 8; above it phi / d + d / 2, so 70 gives 7 + 5 = 12.
TEST(StripFlow, ProfileHeadTakesTheRootUpToTheConfiningLevel) {
  const HeadCase cases[] = {
      {"phreatic", 32.0, 10.0, 8.0},
      {"at the confining level", 50.0, 10.0, 10.0},
      {"confined", 70.0, 10.0, 12.0},
      // A strip of zero thickness stays at a dry head where the potential is 0
      // (the inverse potential would give 0/0 there).
      {"zero thickness, zero potential", 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(strip_head(c.phi, c.d), c.head) << c.what;
  }
  // NaN equals nothing, itself included, so this case can't sit in the table above.
  EXPECT_TRUE(std::isnan(strip_head(-1.0, 10.0)));
}

}  // namespace
}  // namespace quillo
