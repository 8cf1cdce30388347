// The error function by the six-coefficient rational approximation
// (absolute error below 3e-7). It lives in quillo so that it never meets the
// C library's single-precision erff; call it qualified.
#pragma once

#include <array>

namespace quillo {

// The coefficients a1..a6, each the published value rounded to single precision.
inline constexpr std::array<double, 6> erff_coefficients = {
    double(0.0705230784f), double(0.0422820123f), double(0.0092705272f),
    double(0.0001520143f), double(0.0002765672f), double(0.0000430638f)};

// erff: the error function of x by that approximation.
double erff(double x);

}  // namespace quillo
