// Radial entrance resistance of a drain and the geometry factor of a drain in
// the top layer of a two-layered aquifer, read from a table of 8 conductivity
// ratios by 8 thickness ratios.
#pragma once

#include <array>

namespace quillo {

// Grid of the conductivity ratio K2/K1 (bottom over top layer): the table rows.
inline constexpr std::array<double, 8> zv = {double(0.1f), 0.25, 0.5, 1, 2, 4, 10, 30};

// Grid of the thickness ratio D2/D0 (bottom layer over drain height above the
// layer boundary): the table columns.
inline constexpr std::array<double, 8> colv = {double(0.1f), 0.25, 0.5, 1, 2, 4, 7, 10};

// Geometry factors, row after row (row i, column j at 8*(i-1)+j counted from 1).
inline constexpr std::array<double, 64> bm = {
    1,   1,   1,   1,   1.5, 2, 4,  15,  //
    1,   1,   1,   1.5, 2,   4, 10, 20,  //
    1,   1,   1.5, 1.5, 2.5, 5, 10, 20,  //
    1,   1.5, 1.5, 2,   3,   5, 8,  10,  //
    1,   1.5, 2,   2.5, 3,   5, 6,  8,   //
    1.5, 1.5, 2,   2.5, 3,   4, 5,  5,   //
    2,   2,   3,   3,   4,   4, 5,  5,   //
    3,   3,   3,   4,   4,   4, 4,  4,   //
};

// drainc: 0.63662 ln(p q / r), the radial-resistance term of a drain of wet perimeter r
// at depth q above the base (p scales the depth in a layered aquifer).
double drainc(double p, double q, double r);

// bmatrix: the geometry factor of the row nearest s/r (on zv) and the column nearest p/q (on
// colv); a ratio midway between two grid values takes the smaller one, a ratio
// beyond either end of a grid takes that end, and a ratio that is not a number
// chooses nothing, which makes the factor NaN.
void bmatrix(double p, double q, double r, double s, double& out);

}  // namespace quillo
