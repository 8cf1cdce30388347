#include "drainage/drain_factors.hpp"

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace quillo {
namespace {

// Index of the grid value nearest to the ratio. A later value wins only when
// strictly closer, so ties go to the smaller value. Infinite ratios are the
// limits of that rule: they take the end of the grid on their side.
std::optional<std::size_t> nearest(const std::array<double, 8>& grid, double ratio) {
  if (ratio > grid.back()) return grid.size() - 1;
  if (ratio < grid.front()) return 0;
  std::optional<std::size_t> chosen;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const double distance = std::fabs(ratio - grid[i]);
    if (best > distance) {
      best = distance;
      chosen = i;
    }
  }
  return chosen;  // empty only for a ratio that is not a number
}

}  // namespace

double drainc(double p, double q, double r) { return double(0.63662f) * std::log(p * q / r); }

void bmatrix(double p, double q, double r, double s, double& out) {
  const auto row = nearest(zv, s / r);
  const auto column = nearest(colv, p / q);
  if (!row || !column) {
    out = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  out = bm[*row * 8 + *column];
}

}  // namespace quillo
