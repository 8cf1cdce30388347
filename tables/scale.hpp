// Axis scales of the charts: bounds and ticks at round numbers, on a linear
// or a logarithmic (decades) axis. Pure functions of the data range, so the
// same data always gives the same ticks.
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace quillo::tables {

enum class Scale { linear, log };

// The extent of a set of values; empty until the first value.
struct Range {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();

  void add(double value) {
    if (value < min) min = value;
    if (value > max) max = value;
  }
  void add(const Range& other) {
    add(other.min);
    add(other.max);
  }
  [[nodiscard]] bool empty() const { return !(min <= max); }
};

struct Tick {
  double at = 0;            // along the axis: 0 at its low end, 1 at its high end
  std::string label;        // empty for a minor tick
  std::string superscript;  // when set, the label is a power of ten: label "10", this the exponent
};

struct AxisScale {
  Scale scale = Scale::linear;
  double low = 0;   // the axis bounds: values on a linear axis, decade exponents on a log axis
  double high = 1;
  std::vector<Tick> ticks;

  // The position of a value along the axis, 0 at `low` and 1 at `high` (not
  // clamped). On a log axis the value must be positive.
  [[nodiscard]] double at(double value) const;
};

// Round-number bounds and ticks around the finite range [min, max]: steps of
// 1, 2 or 5 times a power of ten, at most about `most_ticks` of them. An empty
// range gives the axis 0 to 1; a single value is widened by a tenth of itself
// each side (0 to -1 and 1).
AxisScale linear_scale(const Range& range, int most_ticks = 8);

// Whole decades around a range of positive values, labelled every 1, 2, 5, 10,
// ... decades so that at most about `most_ticks` labels show; unlabelled ticks
// at 2 to 9 times each decade when the axis spans at most six of them.
AxisScale log_scale(const Range& range, int most_ticks = 8);

AxisScale make_scale(Scale scale, const Range& range, int most_ticks = 8);

}  // namespace quillo::tables
