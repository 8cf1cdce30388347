// Constants of the formulas that every layer above the soil model uses.
#pragma once

namespace quillo {

// pi as the program has always held it: the single-precision value widened.
inline constexpr double pi = double(3.1415927f);

}  // namespace quillo
