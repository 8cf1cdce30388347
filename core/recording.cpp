#include "core/recording.hpp"

#include <limits>

namespace quillo::core {

double Recording::value(std::string_view name) const {
  for (const auto& [spec, v] : results) {
    if (spec->name == name) return v;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace quillo::core
