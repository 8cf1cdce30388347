// Differential tests: the same items under the same formats written by the
// engine and by a gfortran program, compared character for character.
// gfortran's runtime is the reference for these rules, with one exception
// checked in format_examples_test.cpp: a positive infinity in an 8-column
// real field is written "Inf" here (the long spelling needs 9 columns
// whatever the sign), where gfortran writes "Infinity".
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/format.hpp"
#include "console/list_output.hpp"
#include "tests/console/gfortran_writes.hpp"
#include "tests/support/fortran_literals.hpp"
#include "tests/support/fortran_oracle.hpp"

namespace quillo {
namespace {

using testing::fortran_integer_literal;
using testing::fortran_real_literal;
using testing::fortran_text_literal;
using testing::kInf;
using testing::kIntegers;
using testing::kNaN;
using testing::kReals;
using testing::Write;
using testing::add_writes;
using testing::item_kinds;

// Compares the engine's formatted and list-directed output with what gfortran prints for the same
// items. Explicit formats are expanded into write cases, sorted by whether they take integers, run
// through a gfortran program per group and compared record by record. List-directed lines become
// statements of a single generated program, whose output is read back in the same order as the
// item lists. The fixture checks for gfortran before each test body, so a machine without it skips
// these tests instead of failing them.
class GfortranOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::gfortran_available()) GTEST_SKIP() << "gfortran not installed";
  }
};

TEST_F(GfortranOracle, ItemKindsOfAFormat) {
  // A number before X belongs to the blanks and is dropped there, so the 2 of 2X does not repeat
  // the F that follows.
  EXPECT_EQ(item_kinds("(2X,F6.2,4X,I2,7X,F8.5,5X,F8.5)"), "RIRR");
  // One I, one R from F5.1 and six from 6F10.5 give eight kinds; the letters inside the quoted
  // text and the 1H text add none.
  EXPECT_EQ(item_kinds("(3X,I4,F5.1,2X,6F10.5,'I2 E3.1',1HI)"), "IRRRRRRR");
}

// Each descriptor of the system's formats alone, and record rules beyond
// the formats above: nested groups, positionings left and right, slashes.
TEST_F(GfortranOracle, SingleDescriptorsAndRecordRulesWriteAsGfortranWrites) {
  // Kept apart because real-only writes share one compiled program that reads their bits as input,
  // while a write with integers needs its own generated statement.
  std::vector<Write> reals_only;
  std::vector<Write> mixed;
  for (const char* format :
       {"(F4.0)",  "(F4.2)",  "(F5.0)",  "(F5.1)",  "(F5.2)",  "(F6.0)",  "(F6.1)",  "(F6.2)",  "(F6.3)",
        "(F7.0)",  "(F7.1)",  "(F7.2)",  "(F7.3)",  "(F7.4)",  "(F8.0)",  "(F8.1)",  "(F8.2)",  "(F8.3)",
        "(F8.4)",  "(F8.5)",  "(F9.3)",  "(F9.4)",  "(F10.3)", "(F10.5)", "(F12.4)", "(F12.6)", "(E10.4)",
        "(E11.4)", "(E12.3)", "(E12.4)", "(E12.5)", "(E12.6)", "(E13.4)", "(E13.5)", "(E13.6)", "(E14.4)",
        "(E14.5)", "(E14.6)", "(D12.4)", "(F3.1)",  "(F2.0)",  "(F1.0)",  "(E9.3)",  "(E7.1)",  "(E25.17)",
        "(F30.20)", "(I2)",   "(I3)",    "(I4)",    "(I5)",    "(I11)",   "(I1)",
        "(2(I1,2(':',I1)),'.')", "(I3,(I2,1X,I2),I4)", "(2X,2(E12.5,2X),3(F4.1))",
        "('abcdef',T3,F4.1,T20,'x',T2,'yz')", "(2X,'w',T30,E12.4,TL20,F6.2,TR3,F5.1)",
        "(F5.1/F5.1//F5.1,/)", "(4H2 'x,3x,F5.1,2x,/,1x)", "(T10,F6.2,T1,F6.2)", "(e13.5,d13.5,f6.1,i4)"}) {
    // A format such as (F4.0) yields 42 writes: 36 starting offsets into kReals, then item counts
    // 0, 1, 0, 2, 3 and 17. Group repeats are not expanded in the kinds, so (2(I1,2(':',I1)),'.')
    // counts as two items though a pass takes six; the 17-item write is the one that carries it
    // into reversion.
    add_writes(format, reals_only, mixed);
  }
  testing::expect_same_as_gfortran(reals_only, gfortran_real_writes(reals_only));
  testing::expect_same_as_gfortran(mixed, gfortran_mixed_writes(mixed));
}

TEST_F(GfortranOracle, ListDirectedLinesAsGfortranWritesThem) {
  std::vector<std::vector<ListItem>> lines;
  for (double value : kReals) lines.push_back({value});
  // Doubles near 0.1 lie about 1.4e-17 apart, so 0.1 - 1e-17 is the neighbour just below 0.1;
  // likewise 99999999999999984.0 is the last double before 1e17.
  for (double value : {0.1, 0.05, 123.456, 1e16, 1e17, 1e-5, 0.1 - 1e-17, 99999999999999984.0, 2.0 / 3.0,
                       -1.0 / 3.0, 1e-310, 6.02214076e23}) {
    lines.push_back({value});
  }
  for (std::int32_t value : kIntegers) lines.push_back({value});
  lines.push_back({" phi=   ", 12.5, " cm*cm/d"});
  lines.push_back({" Do you want to consider film flow? ", "(Peters and Durner, 2008),yes,no (1,0) "});
  lines.push_back({" Lowest elevation of layer #", std::int32_t(2), "(give cm above water table):"});
  lines.push_back({"         "});
  lines.push_back({std::int32_t(1), "a", 2.5, "b", "c", std::int32_t(-7), -kInf, kNaN, std::int32_t(3)});
  lines.push_back({1.0, 2.0, std::int32_t(4), std::int32_t(5), " it's ", -0.0});
  lines.push_back({" x", " y", 1e300, "", "z"});
  // Random sequences of the three kinds, for the blanks between neighbours.
  std::mt19937 random(11);
  static const char* const texts[] = {" a ", "", "   ", "b", " it's", "(1,0) "};
  for (int n = 0; n < 150; ++n) {
    std::vector<ListItem> line;
    // The length is drawn once, in the initializer, giving one to six items.
    for (int i = 0, length = static_cast<int>(random() % 6) + 1; i < length; ++i) {
      switch (random() % 3) {
        case 0: line.emplace_back(texts[random() % std::size(texts)]); break;
        case 1: line.emplace_back(kIntegers[random() % kIntegers.size()]); break;
        default: line.emplace_back(kReals[random() % kReals.size()]); break;
      }
    }
    lines.push_back(line);
  }

  std::string source = "program list_lines\n  implicit none\n";
  for (const auto& line : lines) {
    source += "  write(*, *)";
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Each item goes on its own continuation line, which keeps source lines short; the first
      // takes no comma because it follows the control list directly.
      source += i == 0 ? " &\n    " : ", &\n    ";
      switch (line[i].kind) {
        case ListItem::Kind::text: source += fortran_text_literal(line[i].text); break;
        case ListItem::Kind::integer: source += fortran_integer_literal(line[i].integer); break;
        case ListItem::Kind::real: source += fortran_real_literal(line[i].real); break;
      }
    }
    source += "\n";
  }
  source += "end program\n";
  std::istringstream reference(testing::run_fortran(source));
  for (const auto& line : lines) {
    std::string expected;
    // Each item list must produce exactly one record, or every later comparison would be shifted;
    // running out of lines stops the test here.
    ASSERT_TRUE(std::getline(reference, expected)) << "gfortran wrote fewer lines";
    EXPECT_EQ(list_line(line), expected);
  }
}

}  // namespace
}  // namespace quillo
