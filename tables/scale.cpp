#include "tables/scale.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tables/number_text.hpp"

namespace quillo::tables {
namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kMaxMultiple = 1e15;  // tick multiples stay exact integers in a double

// n * 10^e, dividing for negative e so that 3 * 10^-1 is the double nearest 0.3.
double scaled(double n, int e) { return e >= 0 ? n * std::pow(10.0, e) : n / std::pow(10.0, -e); }

// The position between two bounds; halves keep the difference finite for
// bounds of opposite sign near the largest double.
double fraction(double value, double low, double high) {
  const double span = high - low;
  if (std::isfinite(span)) return (value - low) / span;
  return (value / 2 - low / 2) / (high / 2 - low / 2);
}

struct Step {
  std::int64_t mantissa;  // 1, 2 or 5
  int exponent;
};

// The smallest step of 1, 2 or 5 times a power of ten that is at least `raw`.
Step nice_step(double raw) {
  int exponent = static_cast<int>(std::floor(std::log10(raw)));
  const double f = raw / scaled(1, exponent);
  std::int64_t mantissa = 10;
  if (f <= 1) {
    mantissa = 1;
  } else if (f <= 2) {
    mantissa = 2;
  } else if (f <= 5) {
    mantissa = 5;
  }
  if (mantissa == 10) {
    mantissa = 1;
    exponent += 1;
  }
  return {mantissa, exponent};
}

// Bounds with ticks only at the bounds, for ranges too extreme for round steps.
AxisScale plain_bounds(double low, double high) {
  AxisScale axis{Scale::linear, low, high, {}};
  axis.ticks.push_back({0, shortest(low), {}});
  axis.ticks.push_back({1, shortest(high), {}});
  return axis;
}

}  // namespace

double AxisScale::at(double value) const {
  if (scale == Scale::log) return (std::log10(value) - low) / (high - low);
  return fraction(value, low, high);
}

AxisScale linear_scale(const Range& range, int most_ticks) {
  most_ticks = std::clamp(most_ticks, 2, 100);
  double low = range.empty() ? 0 : std::clamp(range.min, -kLargest, kLargest);
  double high = range.empty() ? 1 : std::clamp(range.max, -kLargest, kLargest);
  if (low == high) {
    const double pad = low == 0 ? 1 : std::max(std::fabs(low) / 10, std::numeric_limits<double>::min());
    low = std::max(low - pad, -kLargest);
    high = std::min(high + pad, kLargest);
  }
  const double raw = high / most_ticks - low / most_ticks;
  if (!(raw >= 1e-300)) return plain_bounds(low, high);
  const Step step = nice_step(raw);
  if (step.exponent > 300) return plain_bounds(low, high);
  const double step_value = scaled(double(step.mantissa), step.exponent);
  double first = std::floor(low / step_value);
  double last = std::ceil(high / step_value);
  // A quotient that underflowed to zero rounds toward the data: one step more.
  if (scaled(first * double(step.mantissa), step.exponent) > low) first -= 1;
  if (scaled(last * double(step.mantissa), step.exponent) < high) last += 1;
  if (!(std::fabs(first) <= kMaxMultiple && std::fabs(last) <= kMaxMultiple)) return plain_bounds(low, high);

  AxisScale axis{Scale::linear, low, high, {}};
  // Round bounds unless they would leave the doubles; ticks only inside the bounds.
  const double round_low = scaled(first * double(step.mantissa), step.exponent);
  const double round_high = scaled(last * double(step.mantissa), step.exponent);
  if (std::isfinite(round_low)) axis.low = round_low;
  if (std::isfinite(round_high)) axis.high = round_high;
  const auto k_first = static_cast<std::int64_t>(first);
  const auto k_last = static_cast<std::int64_t>(last);
  for (std::int64_t k = k_first; k <= k_last && k - k_first <= 2 * most_ticks + 2; ++k) {
    const std::int64_t multiple = k * step.mantissa;
    const double value = scaled(double(multiple), step.exponent);
    if (value < axis.low || value > axis.high) continue;
    axis.ticks.push_back({axis.at(value), decimal_text(multiple, step.exponent), {}});
  }
  return axis;
}

AxisScale log_scale(const Range& range, int most_ticks) {
  most_ticks = std::clamp(most_ticks, 2, 100);
  int first = 0;
  int last = 1;
  if (!range.empty() && range.min > 0 && std::isfinite(range.max)) {
    first = static_cast<int>(std::floor(std::log10(range.min)));
    last = static_cast<int>(std::ceil(std::log10(range.max)));
  }
  if (last <= first) last = first + 1;
  int step = 1;
  for (const int candidate : {1, 2, 5, 10, 20, 50, 100, 200, 500}) {
    step = candidate;
    if ((last - first) <= step * most_ticks) break;
  }
  // Whole multiples of the step; floor and ceil for negative exponents too.
  first = static_cast<int>(std::floor(double(first) / step)) * step;
  last = static_cast<int>(std::ceil(double(last) / step)) * step;

  AxisScale axis{Scale::log, double(first), double(last), {}};
  const bool minor = step == 1 && last - first <= 6;
  for (int decade = first; decade <= last; decade += step) {
    Tick tick{(decade - first) / double(last - first), {}, {}};
    if (decade >= -3 && decade <= 4) {
      tick.label = decimal_text(1, decade);
    } else {
      tick.label = "10";
      tick.superscript = std::to_string(decade);
    }
    axis.ticks.push_back(tick);
    if (!minor || decade == last) continue;
    for (int m = 2; m <= 9; ++m) {
      axis.ticks.push_back({(decade + std::log10(double(m)) - first) / double(last - first), {}, {}});
    }
  }
  return axis;
}

AxisScale make_scale(Scale scale, const Range& range, int most_ticks) {
  return scale == Scale::log ? log_scale(range, most_ticks) : linear_scale(range, most_ticks);
}

}  // namespace quillo::tables
