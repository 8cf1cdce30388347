// Pressure head between irrigation furrows for Gardner's conductivity.
#include "drainage/furrow_head.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace quillo {
namespace {

// Ks = 50 cm/d, K(60 cm) = Ks exp(-1.2): alpha* = 0.02 1/cm; spacing 100 cm,
// source strength 10 litre/(d m) (Q = 100 cm2/d, mean flux 1 cm/d), roots at 50 cm.
constexpr double kKs = 50.0;
constexpr double kSpacing = 100.0;
constexpr double kQ = 100.0;
constexpr double kRoots = 50.0;

double worked_alpha() { return gardner_alpha(kKs * std::exp(-1.2), kKs, 60.0); }

TEST(FurrowHead, GardnerExponentFromTheConductivityAt60cm) {
  EXPECT_NEAR(worked_alpha(), 0.02, 1e-15);
  // A soil whose conductivity at 60 cm equals Ks has no exponent; one that
  // falls off faster has a larger one.
  EXPECT_EQ(gardner_alpha(kKs, kKs, 60.0), 0.0);
  EXPECT_NEAR(gardner_alpha(kKs * std::exp(-6.0), kKs, 60.0), 0.1, 1e-15);
}

struct FurrowCase {
  const char* what;
  double et;
  double factor;  // G
  double head;    // hm (cm); NaN when the irrigation falls short
};

TEST(FurrowHead, WorkedCases) {
  const double alpha = worked_alpha();
  const double a = kQ / (kSpacing * kKs);  // 0.02
  const double mean_flux = kQ / kSpacing;
  const FurrowCase cases[] = {
      {"half the irrigation transpired", 0.5, 0.30272, -255.35},
      {"evapotranspiration above the supply", 1.0, -0.0133, NAN},
      // Without uptake only the geometry acts: hm = ln(A)/alpha - 0.24 S.
      {"no evapotranspiration", 0.0, std::exp(-0.48), std::log(0.02) / 0.02 - 24.0},
  };
  for (const auto& c : cases) {
    const double g = furrow_factor(alpha, kSpacing, c.et / mean_flux, kRoots);
    EXPECT_NEAR(g, c.factor, 5e-5) << c.what;
    if (std::isnan(c.head)) {
      EXPECT_LE(g, 0.0) << c.what;
    } else {
      EXPECT_NEAR(midpoint_head(a, g, alpha), c.head, 5e-3) << c.what;
    }
  }
}

TEST(FurrowHead, RootDepthDoesNotMatterWithoutUptake) {
  const double alpha = worked_alpha();
  const double shallow = furrow_factor(alpha, kSpacing, 0.0, 5.0);
  const double deep = furrow_factor(alpha, kSpacing, 0.0, 500.0);
  EXPECT_EQ(shallow, deep);
  // With uptake, deeper roots leave more water near the surface.
  EXPECT_GT(furrow_factor(alpha, kSpacing, 0.5, 500.0), furrow_factor(alpha, kSpacing, 0.5, 5.0));
}

TEST(FurrowHead, GeometryConstantIsTheSinglePrecisionValue) {
  // exp(-(alpha*0.24*S)) with 0.24 held in single precision: at alpha*S = 100
  // the difference from the double 0.24 shows in the result.
  const double g = furrow_factor(1.0, 100.0, 0.0, 1.0);
  EXPECT_EQ(g, std::exp(-(1.0 * double(0.24f) * 100.0)));
  EXPECT_NE(g, std::exp(-(1.0 * 0.24 * 100.0)));
}

}  // namespace
}  // namespace quillo
