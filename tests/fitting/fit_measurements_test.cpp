// Reading measurements: columns by name and unit, conversions to cm,
// cm3/cm3 and cm/d, the sign of the heads, cells not measured, and every
// kind of bad input named with its place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fitting/measurements.hpp"

namespace quillo::fitting {
namespace {

// A refused text becomes an exception carrying the reader's message, so a test that expects good
// input fails with the reason. The name m.csv is the one that opens the messages in the table of
// bad input.
Measurements read(const std::string& text) {
  auto outcome = read_measurements(text, "m.csv");
  if (const auto* error = std::get_if<InputError>(&outcome)) throw std::runtime_error(error->message);
  return std::get<Measurements>(outcome);
}

// The reverse of read(): text that is accepted gives "(read)", which matches none of the expected
// messages and so shows up as a failure.
std::string refusal(const std::string& text) {
  auto outcome = read_measurements(text, "m.csv");
  if (const auto* error = std::get_if<InputError>(&outcome)) return error->message;
  return "(read)";
}

bool noted(const Measurements& m, const std::string& part) {
  for (const std::string& note : m.notes) {
    if (note.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(FitMeasurements, UnitsOfTheHeaderAreConvertedAndSaid) {
  struct Case {
    std::string header;
    std::string row;
    double h;      // cm
    double theta;  // cm3/cm3
    double k;      // cm/d, 0: no column
    std::string note;
  };
  // Each row gives one measurement in other units. One cm of water is 0.980665 hPa, so 98.0665 hPa
  // and 9.80665 kPa are both 100 cm; pF is the log10 of the suction in cm, so 3 gives 1000. For K,
  // 0.5 cm/h x 24 = 12 cm/d and 1e-5 cm/s x 86400 = 0.864 cm/d. Negative heads come out as
  // positive suctions.
  const Case cases[] = {
      {"h (cm),theta", "100,0.3", 100, 0.3, 0, "taken as suctions"},
      {"h (cm),theta", "-100,0.3", 100, 0.3, 0, "negative pressure heads"},
      {"suction (hPa),theta", "98.0665,0.3", 100, 0.3, 0, "hPa converted to cm"},
      {"h [kPa],water content", "-9.80665,0.3", 100, 0.3, 0, "kPa converted to cm"},
      {"pressure head (m),theta (m3/m3)", "-1,0.3", 100, 0.3, 0, "negative pressure heads"},
      {"pF,theta (%)", "2,30", 100, 0.3, 0, "pF"},
      {"h (pF),theta", "3,0.2", 1000, 0.2, 0, "pF"},
      {"h (cm),theta,K (cm/d)", "10,0.4,2.5", 10, 0.4, 2.5, "taken as suctions"},
      {"h (cm),theta,K (mm/d)", "10,0.4,25", 10, 0.4, 2.5, "mm/d converted"},
      {"h (cm),theta,K (cm/h)", "10,0.4,0.5", 10, 0.4, 12, "cm/h converted"},
      {"h (cm),theta,K (cm/s)", "10,0.4,1e-5", 10, 0.4, 0.864, "cm/s converted"},
      {"H,THETA,Conductivity (m/d)", "10,0.4,0.025", 10, 0.4, 2.5, "m/d converted"},
      {"h,theta", "10,0.4", 10, 0.4, 0, "no unit: taken as cm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const Measurements m = read(c.header + "\n" + c.row + "\n");
    ASSERT_EQ(m.rows.size(), 1u);
    // The tolerance scales with the suction, as conversions leave rounding errors in proportion to
    // the value; at 100 cm it is 1e-10.
    EXPECT_NEAR(m.rows[0].h, c.h, 1e-12 * c.h);
    ASSERT_TRUE(m.rows[0].theta);
    EXPECT_NEAR(*m.rows[0].theta, c.theta, 1e-15);
    // Zero can stand for "no column" because the reader refuses a conductivity of 0, so it is
    // never a measured value.
    if (c.k > 0) {
      ASSERT_TRUE(m.rows[0].k);
      EXPECT_NEAR(*m.rows[0].k, c.k, 1e-12 * c.k);
    } else {
      EXPECT_FALSE(m.rows[0].k);
    }
    EXPECT_TRUE(noted(m, c.note)) << (m.notes.empty() ? "" : m.notes[0]);
  }
}

TEST(FitMeasurements, EmptyCellsServeTheOtherColumnsAndCommentsAreSkipped) {
  // The first row's K cell holds only the carriage return of its line ending and must still count
  // as empty. The sample column belongs to no quantity and is passed over.
  const Measurements m = read(
      "# pressure plate, 2026\n"
      "h (cm),sample,theta,K (cm/d)\r\n"
      "\n"
      "10,a,0.40,\r\n"
      "100,b,,0.5\n"
      "1000,c,NA,0.01\n"
      "10000,d,0.12\n");
  ASSERT_EQ(m.rows.size(), 4u);
  // Water contents come from rows a and d, conductivities from b and c; the counts are of filled
  // cells, not of rows.
  EXPECT_EQ(m.theta_count, 2u);
  EXPECT_EQ(m.k_count, 2u);
  EXPECT_EQ(m.rows[0].line, 4u);
  EXPECT_FALSE(m.rows[0].k);
  EXPECT_FALSE(m.rows[1].theta);
  EXPECT_DOUBLE_EQ(*m.rows[1].k, 0.5);
  EXPECT_FALSE(m.rows[2].theta);
  EXPECT_DOUBLE_EQ(*m.rows[3].theta, 0.12);  // the row ends before its K cell
  EXPECT_FALSE(m.rows[3].k);
}

TEST(FitMeasurements, BadInputIsNamedWithItsPlace) {
  // Places read file:line:column, both counted from 1, with the column at the first character of
  // the cell after its blanks: in "100, 0.2x" the bad number starts at 6. Faults of the file as a
  // whole carry no line. 1e999 overflows a double as it is read, and pF 400 would overflow as
  // 10^400.
  const std::pair<std::string, std::string> cases[] = {
      {"", "m.csv: no header and no measurements"},
      {"h (cm),theta\n", "m.csv: no measurements after the header"},
      {"depth,theta\n1,0.3\n", "m.csv:1:1: the header names no suction column"},
      {"h (cm),moisture\n1,0.3\n", "m.csv:1:1: the header names no water-content column"},
      {"h (bar),theta\n1,0.3\n", "m.csv:1:1: unknown unit 'bar' in 'h (bar)' (expected cm, hPa, mbar, kPa, m, pF)"},
      {"h (cm), theta (g/g)\n1,0.3\n", "m.csv:1:9: unknown unit 'g/g'"},
      {"h (cm),theta,theta\n1,0.3,0.3\n", "m.csv:1:14: a second column for the same quantity"},
      {"h (cm),theta\n10,0.3\n100, 0.2x\n", "m.csv:3:6: '0.2x' is not a number (water content)"},
      {"h (cm),theta\nten,0.3\n", "m.csv:2:1: 'ten' is not a number (suction)"},
      {"h (cm),theta\n,0.3\n", "m.csv:2:1: the suction is missing"},
      {"h (cm),theta\n10,1.3\n", "m.csv:2:4: water content 1.3 is outside 0 to 1"},
      {"h (cm),theta\n10,35\n", "(a percentage needs the unit %: 'theta (%)')"},
      {"h (cm),theta\n10,-0.1\n", "m.csv:2:4: water content -0.1 is outside 0 to 1"},
      {"h (cm),theta (%)\n10,120\n", "water content 120 is outside 0 to 1"},
      {"h (cm),theta,K (cm/d)\n10,0.3,0\n", "m.csv:2:8: conductivity 0 is not positive"},
      {"h (cm),theta,K (cm/d)\n10,0.3,fast\n", "m.csv:2:8: 'fast' is not a number (conductivity)"},
      {"h (cm),theta\n-10,0.3\n100,0.2\n", "m.csv: suctions of both signs (line 2 negative, line 3 positive)"},
      {"h (cm),theta,K\n10,,1\n", "m.csv: no water content is given"},
      {"h (cm),theta\n1e999,0.3\n", "m.csv:2:1: '1e999' is not a number (suction)"},
      {"pF,theta\n400,0.3\n", "m.csv:2:1: suction 400 is too large"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    // Matched as a part of the message, so a row may give only the piece that matters, such as the
    // hint about the percent unit.
    EXPECT_NE(refusal(text).find(message), std::string::npos) << refusal(text);
  }
}

}  // namespace
}  // namespace quillo::fitting
