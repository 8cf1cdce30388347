// List-directed console lines: the documented lines character for character,
// and the field rules of integers, reals and texts.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "console/list_output.hpp"

namespace quillo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  std::vector<ListItem> items;
  const char* expected;
};

class ListLine : public ::testing::TestWithParam<Case> {};

TEST_P(ListLine, IsExact) { EXPECT_EQ(list_line(GetParam().items), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Documented, ListLine,
    ::testing::Values(
        Case{{" Do you want to consider film flow? ", "(Peters and Durner, 2008),yes,no (1,0) "},
             "  Do you want to consider film flow? (Peters and Durner, 2008),yes,no (1,0) "},
        Case{{" Lowest elevation of layer #", std::int32_t(2), "(give cm above water table):"},
             "  Lowest elevation of layer #           2 (give cm above water table):"},
        Case{{" phi=   ", 12.5, " cm*cm/d"}, "  phi=      12.500000000000000       cm*cm/d"},
        // 0.10000000000000001 takes 19 of its 20 columns: with the blank that
        // begins the line, two blanks stand in front.
        Case{{0.1}, "  0.10000000000000001     "},
        Case{{0.05}, "   5.0000000000000003E-002"},
        Case{{0.0}, "   0.0000000000000000     "},
        Case{{123.456}, "   123.45600000000000     "},
        Case{{-12.5}, "  -12.500000000000000     "},
        Case{{1e16}, "   10000000000000000.     "},
        Case{{1e17}, "   1.0000000000000000E+017"},
        Case{{1e-5}, "   1.0000000000000001E-005"}));

INSTANTIATE_TEST_SUITE_P(
    Rules, ListLine,
    ::testing::Values(
        Case{{}, " "}, Case{{"         "}, "          "}, Case{{""}, " "},
        Case{{-0.0}, "  -0.0000000000000000     "},
        Case{{kInf}, "                  Infinity"},
        Case{{-kInf}, "                 -Infinity"},
        Case{{std::numeric_limits<double>::quiet_NaN()}, "                       NaN"},
        Case{{0.099999999999999992}, "   9.9999999999999992E-002"},
        Case{{99999999999999984.0}, "   99999999999999984.     "},
        Case{{-1e-300}, "  -1.0000000000000000E-300"},
        Case{{1.7976931348623157e308}, "   1.7976931348623157E+308"},
        Case{{4.9406564584124654e-324}, "   4.9406564584124654E-324"},
        Case{{2.0 / 3.0}, "  0.66666666666666663     "},
        Case{{std::int32_t(-2147483647 - 1), std::int32_t(0)}, " -2147483648           0"},
        // Numbers are set off by one blank from texts and from each other.
        Case{{std::int32_t(1), "a", 2.5, "b", "c", std::int32_t(-7)},
             "           1 a   2.5000000000000000      bc          -7"}));

}  // namespace
}  // namespace quillo
