// The rational error function: its stored coefficients, its values, its
// symmetry and its accuracy against the library's double-precision erf.
#include "solute/erff.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(Erff, CoefficientsAreThePublishedValuesRoundedToSinglePrecision) {
  const double stored[6] = {0.07052307575941086,    0.04228201135993004,     0.00927052740007639,
                            0.00015201429778244346, 0.00027656721067614853, 4.306379923946224e-05};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(erff_coefficients[i], stored[i]) << "a" << i + 1;
}

TEST(Erff, ValuesOfTheApproximation) {
  struct Case {
    double x;
    double expected;
  };
  // Values of the approximation itself; each lies a few 1e-7 from the true
  // error function, on either side.
  const Case cases[] = {
      {0.0, 0.0},
      {0.5, 0.5204996870700522},
      {1.0, 0.8427010387717874},
      {2.0, 0.9953225166905578},
      {3.0, 0.9999777355908236},
      {-1.0, -0.8427010387717874},
      {-2.0, -0.9953225166905578},
  };
  for (const Case& c : cases) EXPECT_NEAR(quillo::erff(c.x), c.expected, 1e-15) << "x = " << c.x;
}

TEST(Erff, IsOddAndWithin3e7OfTheErrorFunctionOnADenseGrid) {
  double worst = 0;
  for (int i = 0; i <= 800000; ++i) {
    const double x = i * 1e-5;  // 0 to 8 in steps of 1e-5
    const double value = quillo::erff(x);
    ASSERT_EQ(quillo::erff(-x), -value) << "x = " << x;
    worst = std::fmax(worst, std::fabs(value - std::erf(x)));
  }
  EXPECT_LT(worst, 3e-7);
  // The bound is nearly reached: an approximation off by a whole term would not be.
  EXPECT_GT(worst, 2e-7);
}

TEST(Erff, LargeAndNonFiniteArguments) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(quillo::erff(10.0), 1.0);
  EXPECT_EQ(quillo::erff(1e300), 1.0);  // the sixth power overflows: 1 - 1/inf
  EXPECT_EQ(quillo::erff(inf), 1.0);
  EXPECT_EQ(quillo::erff(-inf), -1.0);
  EXPECT_TRUE(std::isnan(quillo::erff(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace quillo
