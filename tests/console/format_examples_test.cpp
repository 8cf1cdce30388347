// Formatted writes: the documented renderings of every edit descriptor and
// the record rules (stopping, reversion, slashes, positionings), character
// for character.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "console/format.hpp"

namespace quillo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  const char* format;
  std::vector<FormatItem> items;
  const char* expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.format; }

class FormatRendering : public ::testing::TestWithParam<Case> {};

TEST_P(FormatRendering, WritesExactRecords) {
  const Case& c = GetParam();
  EXPECT_EQ(Format(c.format).write(c.items), c.expected) << c.format;
}

// One descriptor, one item: the rendering table.
INSTANTIATE_TEST_SUITE_P(
    Fields, FormatRendering,
    ::testing::Values(
        Case{"(I2)", {std::int32_t(123)}, "**\n"}, Case{"(I2)", {std::int32_t(-15)}, "**\n"},
        Case{"(I4)", {std::int32_t(-15)}, " -15\n"}, Case{"(I3)", {std::int32_t(0)}, "  0\n"},
        Case{"(I11)", {std::int32_t(-2147483647 - 1)}, "-2147483648\n"},
        Case{"(F4.2)", {0.5}, "0.50\n"}, Case{"(F4.2)", {-0.5}, "-.50\n"},
        Case{"(F4.0)", {5.0}, "  5.\n"}, Case{"(F4.0)", {0.0}, "  0.\n"},
        Case{"(F4.0)", {-5.5}, " -6.\n"}, Case{"(F6.2)", {-0.001}, " -0.00\n"},
        Case{"(F4.2)", {10.0}, "****\n"}, Case{"(F8.2)", {9.9999996}, "   10.00\n"},
        Case{"(F5.2)", {9.996}, "10.00\n"}, Case{"(F4.2)", {9.996}, "****\n"},
        // Without decimals the zero before the point is the only digit.
        Case{"(F2.0)", {0.3}, "0.\n"}, Case{"(F2.0)", {-0.3}, "**\n"}, Case{"(F1.0)", {0.0}, "*\n"},
        Case{"(F3.1)", {-0.04}, "-.0\n"}, Case{"(F4.1)", {-0.04}, "-0.0\n"},
        Case{"(E13.5)", {12.5}, "  0.12500E+02\n"}, Case{"(E13.5)", {-12.5}, " -0.12500E+02\n"},
        Case{"(E13.5)", {0.0}, "  0.00000E+00\n"}, Case{"(E13.5)", {1e-5}, "  0.10000E-04\n"},
        Case{"(E13.5)", {1.23456789e100}, "  0.12346+101\n"}, Case{"(E13.5)", {9.999996}, "  0.10000E+02\n"},
        Case{"(E13.5)", {1e-300}, "  0.10000-299\n"}, Case{"(E13.5)", {-0.0}, " -0.00000E+00\n"},
        Case{"(E10.4)", {12.5}, "0.1250E+02\n"}, Case{"(E10.4)", {-12.5}, "-.1250E+02\n"},
        Case{"(E9.4)", {-12.5}, "*********\n"}, Case{"(E14.6)", {-0.0025}, " -0.250000E-02\n"},
        Case{"(D12.4)", {12.5}, "  0.1250D+02\n"}, Case{"(D12.4)", {-1e200}, " -0.1000+201\n"},
        // Infinity spelled out from 9 columns on, shortened below; NaN always.
        Case{"(F9.2)", {kInf}, " Infinity\n"}, Case{"(F9.2)", {-kInf}, "-Infinity\n"},
        Case{"(F8.2)", {-kInf}, "    -Inf\n"}, Case{"(F8.2)", {kInf}, "     Inf\n"},
        Case{"(E13.5)", {kInf}, "     Infinity\n"}, Case{"(F4.2)", {-kInf}, "-Inf\n"},
        Case{"(F3.0)", {-kInf}, "***\n"}, Case{"(F3.0)", {kInf}, "Inf\n"},
        Case{"(F2.0)", {kNaN}, "**\n"}, Case{"(E12.4)", {kNaN}, "         NaN\n"},
        Case{"(D12.4)", {-kInf}, "   -Infinity\n"}));

// Whole formats: the record rules.
INSTANTIATE_TEST_SUITE_P(
    Records, FormatRendering,
    ::testing::Values(
        // The write stops at the first data descriptor without an item.
        Case{"(2X,' Time=',F8.2,'  Cum.inf.: ',E12.4,'  cm3')", {1.0}, "   Time=    1.00  Cum.inf.: \n"},
        Case{"(F8.2,' text')", {}, "\n"},
        // Reversion to the last top-level group, with its repeat count.
        Case{"(3(1X,F4.2,2X,F6.1,10X))",
             {0.5, 1.5, 0.25, -2.0, 1.0, 100.0, 0.75, 3.0},
             " 0.50     1.5           0.25    -2.0           1.00   100.0\n 0.75     3.0\n"},
        Case{"(3X,3E13.5)", {1.0, 2.0, 3.0, 4.0},
             "     0.10000E+01  0.20000E+01  0.30000E+01\n     0.40000E+01\n"},
        Case{"(F6.2,8(1X,E11.4))", {1.0, 2.0, 3.0},
             "  1.00  0.2000E+01  0.3000E+01\n"},
        Case{"(I2,2(1X,I2),'|')", {std::int32_t(1), std::int32_t(2), std::int32_t(3), std::int32_t(4),
                                    std::int32_t(5), std::int32_t(6)},
             " 1  2  3|\n  4  5|\n  6\n"},
        Case{"(I3,(I2,1X,I2),I4)",
             {std::int32_t(1), std::int32_t(2), std::int32_t(3), std::int32_t(4), std::int32_t(5),
              std::int32_t(6), std::int32_t(7)},
             "  1 2  3   4\n 5  6   7\n"},
        Case{"(I3)", {std::int32_t(1), std::int32_t(2)}, "  1\n  2\n"},
        // Slashes, empty records, a slash before the closing parenthesis.
        Case{"(//,' Soil hydraulic parameters,',                          ' vanGenuchten/Mualem model',/)",
             {},
             "\n\n Soil hydraulic parameters, vanGenuchten/Mualem model\n\n"},
        Case{"(/,5X,'QUILLO')", {}, "\n     QUILLO\n"},
        Case{"(' ================================================')", {},
             " ================================================\n"},
        Case{"(5X,/,8X,'h      theta       eff.sat.    dth/dh       ',    'cond')", {},
             "\n        h      theta       eff.sat.    dth/dh       cond\n"},
        // A slash needs no comma; blanks between are insignificant.
        Case{"(2X,'a',/           2X,'.')", {}, "  a\n  .\n"},
        Case{"('a'/'b'//'c')", {}, "a\nb\n\nc\n"},
        Case{"(2X,/,2X,'Drying')", {}, "\n  Drying\n"},
        // Trailing positionings write nothing.
        Case{"(2X,F8.2,5X)", {1.0}, "      1.00\n"},
        Case{"('a',T40)", {}, "a\n"},
        // Tn: columns from 1; moving left overwrites.
        Case{"(2X,'Hydraulic head at x=0 (position of the well), m:',T50,F9.3)", {1.5},
             "  Hydraulic head at x=0 (position of the well), m    1.500\n"},
        Case{"('   WATER CONTENT',               T40, E14.6)", {0.25},
             "   WATER CONTENT                         0.250000E+00\n"},
        Case{"('abcdef',T3,'X')", {}, "abXdef\n"},
        Case{"('abcdef',T3,2X,'X')", {}, "abcdXf\n"},
        Case{"(T5,'ab',T1,'c')", {}, "c   ab\n"},
        Case{"('abcdef',TL2,'X',TR1,'Y')", {}, "abcdXfY\n"},
        // nH texts, lower-case descriptors, doubled apostrophes, quotes.
        Case{"(60(1H*))", {}, "************************************************************\n"},
        Case{"(3H a ,2x,'it''s',\"q\"\"q\")", {}, " a   it'sq\"q\n"},
        Case{"(2x,f5.1,e10.3,d10.3,i3)", {1.0, 2.0, 3.0, std::int32_t(4)},
             "    1.0 0.200E+01 0.300D+01  4\n"},
        // Nested groups with repeat counts.
        Case{"(2(I1,2(':',I1)),'.')",
             {std::int32_t(1), std::int32_t(2), std::int32_t(3), std::int32_t(4), std::int32_t(5),
              std::int32_t(6)},
             "1:2:34:5:6.\n"},
        Case{"(/,2X,'Bimodal',/,3(2X,5E14.5,/))",
             {1.0, 2.0, 3.0, 4.0, 5.0, 6.0},
             "\n  Bimodal\n     0.10000E+01   0.20000E+01   0.30000E+01   0.40000E+01   0.50000E+01\n"
             "     0.60000E+01\n"},
        // The colon ends the write when no item is left.
        Case{"(I2,:,' more')", {std::int32_t(1)}, " 1\n"}));

TEST(FormatWrite, AppendsToAReusedBuffer) {
  const Format format("(2X,F8.2,6X,E13.5)");
  std::string out = "kept|";
  const FormatItem items[] = {1.25, -3.0};
  format.write_to(out, items);
  format.write_to(out, items);
  EXPECT_EQ(out, "kept|      1.25       -0.30000E+01\n      1.25       -0.30000E+01\n");
}

TEST(FormatWrite, WrongItemKindsStayHarmless) {
  // An integer under a real descriptor shows its value; a real under I is
  // truncated, or asterisks when it has no 32-bit value.
  EXPECT_EQ(Format("(F6.1,E11.4)").write({{FormatItem(std::int32_t(-3)), FormatItem(std::int32_t(7))}}),
            "  -3.0 0.7000E+01\n");
  const FormatItem reals[] = {2.9, -2.9, 1e10, kNaN, kInf};
  EXPECT_EQ(Format("(5I4)").write(reals), "   2  -2************\n");
}

TEST(FormatWrite, FormatsWithoutDataDescriptorsEndDespiteItems) {
  const FormatItem items[] = {1.0, 2.0};
  EXPECT_EQ(Format("('x')").write(items), "x\n");
  EXPECT_EQ(Format("(F4.1,('x'))").write(items), " 1.0x\nx\n");
}

TEST(FormatParse, RejectsMalformedFormats) {
  for (const char* text : {"", "2X", "(2X", "(2X))", "(F8)", "(F8.)", "(E12.0)", "(D12)", "(I)", "(T)",
                           "(Q5)", "('open)", "(5H abc)", "(0X)", "(2X,#)", "(100001I2)", "(T1001)",
                           "(100000(100000(1X)))",
                           "((((((((((((((((((1X))))))))))))))))))"}) {
    EXPECT_THROW(Format{text}, std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace quillo
