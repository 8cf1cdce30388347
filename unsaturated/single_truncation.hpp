// Typed reals that stand for counts (days, interval numbers) are taken as the
// single-precision value truncated towards zero. Any input has a defined
// count: NaN gives 0, values beyond the 32-bit range give its limits.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace quillo {

inline std::int32_t truncate_single(double value) {
  if (std::isnan(value)) return 0;
  // Clamp before narrowing: doubles beyond the float range must not reach the cast.
  constexpr double kWide = 4.0e9;
  if (value > kWide) value = kWide;
  if (value < -kWide) value = -kWide;
  const double rounded = std::trunc(double(static_cast<float>(value)));
  if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace quillo
