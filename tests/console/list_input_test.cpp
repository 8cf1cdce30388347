// The list-directed reader and the (A12) text read on scripted console input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "console/list_input.hpp"
#include "tests/console/list_input_support.hpp"

namespace quillo::testing {
namespace {

// In the expected values: the item keeps the value it had before the read.
constexpr double U = 987654321.125;
// Results are compared as bit patterns, so an overflowing literal must give exactly this infinity
// with the right sign; a large finite double would fail the case.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr ReadStatus ok = ReadStatus::ok;
constexpr ReadStatus bad = ReadStatus::unreadable;
constexpr ReadStatus eof = ReadStatus::end_of_input;

// One read on a fresh reader. The expected list needs an entry for each letter of the signature,
// also for items that a failing read never reached. Integers are written as doubles too, which is
// exact because a double holds every 32-bit integer.
struct ReadCase {
  const char* what;
  std::string input;
  std::string signature;
  ReadStatus status;
  std::vector<double> expected;  // in read order; U: untouched
};

// Brings the table's doubles into the form that Items::values returns, so both sides compare as
// plain 64-bit integers. For signature "ii" and expected {1, U} the result is 1, -77; for "r" and
// {U} it is the bit pattern of -7.5.
std::vector<std::int64_t> expected_values(const ReadCase& c) {
  Items untouched;
  std::vector<std::int64_t> out;
  for (std::size_t k = 0; k < c.signature.size(); ++k) {
    // The checked access throws when a case lists fewer values than its signature has letters, so
    // a short table entry fails the test instead of reading past the end.
    const double v = c.expected.at(k);
    // U has a fractional part, so no integer answer can equal it. It must be tested before the
    // cast, which would otherwise cut it to 987654321 and lose the marker.
    if (c.signature[k] == 'i') out.push_back(v == U ? untouched.ints[0] : static_cast<std::int64_t>(v));
    else out.push_back(std::bit_cast<std::int64_t>(v == U ? untouched.reals[0] : v));
  }
  return out;
}

// Checks the status, the items and the reason of a single read. Items are compared after failing
// reads as well, because values stored before the failure must stay and later items must keep
// their old contents.
void check_read(const ReadCase& c) {
  SCOPED_TRACE(c.what);
  std::istringstream in(c.input);
  ListReader reader(in);
  Items items;
  // The targets are pointers into items, so items must stay alive and in place until the read is
  // done and its values are compared.
  const auto targets = items.targets(c.signature);
  const ReadOutcome outcome = reader.read(targets);
  // Comparing names rather than enumerators makes a failure print words such as "unreadable", with
  // the reader's reason next to them.
  EXPECT_STREQ(status_name(outcome.status), status_name(c.status)) << outcome.reason;
  EXPECT_EQ(items.values(c.signature), expected_values(c));
  // Holds in both directions: a successful read must leave the reason empty, and a failing one
  // must give some text.
  EXPECT_EQ(outcome.reason.empty(), c.status == ok) << outcome.reason;
}

TEST(ListReader, SeparatorsAndLines) {
  // A separator may stretch over line ends. In "1\n,\n5\n" the comma on the second line is the one
  // that closes the 1, so 5 becomes the second item and no null value comes between them.
  const ReadCase cases[] = {
      {"blank", "1 2\n", "ii", ok, {1, 2}},
      {"comma", "1,2\n", "ii", ok, {1, 2}},
      {"comma with blanks", "1 ,  2\n", "ii", ok, {1, 2}},
      {"line end", "1\n2\n", "ii", ok, {1, 2}},
      {"many blanks and blank lines", "\n   \n   1   \n\n \n  2   \n", "ii", ok, {1, 2}},
      {"tab", "1\t2\n", "ii", ok, {1, 2}},
      {"comma at line end", "1,\n2\n", "ii", ok, {1, 2}},
      {"comma on the next line separates", "1\n,\n5\n", "ii", ok, {1, 5}},
      {"rest of the line discarded", "3 4\n", "i", ok, {3}},
      {"three values on two lines", "1 2\n3\n", "iii", ok, {1, 2, 3}},
      {"last line without line feed", "5 6", "ii", ok, {5, 6}},
      {"mixed types", "7, 2.5 -3\n", "iri", ok, {7, 2.5, -3}},
  };
  for (const auto& c : cases) check_read(c);
}

TEST(ListReader, SlashAndNullValues) {
  // A slash ends the read as ok and leaves the remaining items alone. A null value also leaves its
  // item alone, but the read goes on. A comma at the very start of the input makes a null: ",5"
  // gives {U, 5}. After a blank line the first comma only separates: "\n,5\n" puts 5 in the first
  // item and then runs out of input, while "\n\n,,5\n" gives {U, 5} through its second comma.
  const ReadCase cases[] = {
      {"slash after a value", "1/ 2\n", "ii", ok, {1, U}},
      {"slash after blank", "1 /2\n", "ii", ok, {1, U}},
      {"slash after comma", "1,/2\n", "ii", ok, {1, U}},
      {"slash first", "/\n", "ii", ok, {U, U}},
      {"slash on a later line", "1\n\n / 5\n", "ii", ok, {1, U}},
      {"slash that begins a line before a value", "1\n/2\n", "ii", ok, {1, U}},
      {"two commas", "1,,\n", "ii", ok, {1, U}},
      {"leading comma", ",5\n", "ii", ok, {U, 5}},
      {"leading commas", ", ,5\n", "iii", ok, {U, U, 5}},
      {"comma after separator comma", "1 ,\n,5\n", "iii", ok, {1, U, 5}},
      {"lone comma line then value", " , \n7\n", "ii", ok, {U, 7}},
      {"comma after blank lines separates", "\n,5\n", "ii", eof, {5, U}},
      {"comma after a blank line of blanks", "  \n ,5\n", "i", ok, {5}},
      {"second comma after blank lines", "\n\n,,5\n", "ii", ok, {U, 5}},
      {"comma after blank lines that follow a comma", "1,\n\n,5\n", "iii", ok, {1, U, 5}},
      {"null reals", "2.5,,1e1\n", "rrr", ok, {2.5, U, 10}},
  };
  for (const auto& c : cases) check_read(c);
}

TEST(ListReader, RepeatCounts) {
  // A count runs from 1 to 2147483647, without a sign. Each copy is converted for the item that
  // takes it: "2*5" fills an integer and a real, but "2*5.5" fills the real and then fails on the
  // integer. A count with nothing after the star stands for that many nulls, so "2*,9" reaches the
  // third item with 9. Copies beyond the last item are dropped.
  const ReadCase cases[] = {
      {"r*v", "3*7\n", "iii", ok, {7, 7, 7}},
      {"more copies than items", "3*7\n", "ii", ok, {7, 7}},
      {"copies then a value", "2*5,7\n", "iii", ok, {5, 5, 7}},
      {"copies across types", "2*5\n", "ir", ok, {5, 5}},
      {"copy that an integer cannot take", "2*5.5\n", "ri", bad, {5.5, U}},
      {"r* null values", "2*\n", "ii", ok, {U, U}},
      {"r* then comma", "2*,9\n", "iii", ok, {U, U, 9}},
      {"r* after a value", "1 2*\n", "ii", ok, {1, U}},
      {"r* then slash", "2*/\n", "iii", ok, {U, U, U}},
      {"leading zeros in the count", "02*4\n", "ii", ok, {4, 4}},
      {"zero count", "0*5 1\n", "ii", bad, {U, U}},
      {"missing count", "*5 1\n", "ii", bad, {U, U}},
      {"signed count", "+2*5\n", "ii", bad, {U, U}},
      {"negative count", "-2*5\n", "ii", bad, {U, U}},
      {"largest count", "2147483647*5\n", "ii", ok, {5, 5}},
      {"count just out of range", "2147483648*5\n", "ii", bad, {U, U}},
      {"count far out of range", "99999999999*5 1\n", "ii", bad, {U, U}},
      {"double star", "2**5 1\n", "ii", bad, {U, U}},
      {"count of letters", "x*5\n", "i", bad, {U}},
  };
  for (const auto& c : cases) check_read(c);
}

TEST(ListReader, Integers) {
  // A token is taken whole or refused whole: "1;2" does not yield a 1 first, and "2.0" is not
  // shortened to 2. The read stops at the first refused token, so in "1 x 3" the third item stays
  // untouched although its text is good.
  const ReadCase cases[] = {
      {"signs", "-0 +7 -12\n", "iii", ok, {0, 7, -12}},
      {"leading zeros", "007\n", "i", ok, {7}},
      {"int32 limits", "-2147483648 2147483647\n", "ii", ok, {-2147483648.0, 2147483647}},
      {"just above the limit", "2147483648 1\n", "ii", bad, {U, U}},
      {"just below the limit", "-2147483649\n", "i", bad, {U}},
      {"huge", "123456789012345678901234567890\n", "i", bad, {U}},
      {"decimal point", "2.0\n", "i", bad, {U}},
      {"trailing point", "5.\n", "i", bad, {U}},
      {"exponent", "1e2\n", "i", bad, {U}},
      {"letters", "x\n", "i", bad, {U}},
      {"sign alone", "+\n", "i", bad, {U}},
      {"minus alone", "- 5\n", "i", bad, {U}},
      {"sign after digits", "1-\n", "i", bad, {U}},
      {"hex", "0x10\n", "i", bad, {U}},
      {"quoted", "'5'\n", "i", bad, {U}},
      {"semicolon", "1;2\n", "ii", bad, {U, U}},
      {"logical", "T\n", "i", bad, {U}},
      {"first good, second bad", "1 x 3\n", "iii", bad, {1, U, U}},
  };
  for (const auto& c : cases) check_read(c);
}

TEST(ListReader, Reals) {
  // Going out of range is not an error for reals: too large gives infinity, too small gives a zero
  // that keeps its sign. The range is judged on the whole value, not on the exponent alone:
  // 0.00000001e308 is 1e300, and 10000000000e-334 is 1e-324, less than half the smallest
  // subnormal, so it rounds to zero. Words for infinity and NaN are refused, though common
  // conversion functions such as strtod accept them.
  const ReadCase cases[] = {
      {"integer form", "7\n", "r", ok, {7}},
      {"trailing point", "5.\n", "r", ok, {5}},
      {"leading point", ".5\n", "r", ok, {0.5}},
      {"point inside", "2.5\n", "r", ok, {2.5}},
      {"e exponent", "2.5e1 2.5E1\n", "rr", ok, {25, 25}},
      {"d exponent", "3d2 3D2\n", "rr", ok, {300, 300}},
      {"signed exponents", "1.E+05 2d-3\n", "rr", ok, {1e5, 2e-3}},
      {"signs", "-1.5e-3 +.25\n", "rr", ok, {-1.5e-3, 0.25}},
      {"negative zero", "-0.0\n", "r", ok, {-0.0}},
      {"correct rounding", "0.1 2.2250738585072011e-308\n", "rr", ok, {0.1, 2.2250738585072011e-308}},
      {"largest double", "1.7976931348623157e308\n", "r", ok, {1.7976931348623157e308}},
      {"beyond the range", "1e400 -1.8e308\n", "rr", ok, {kInf, -kInf}},
      {"below the range", "1e-400 -2e-324\n", "rr", ok, {0.0, -0.0}},
      {"smallest subnormal", "4.9e-324\n", "r", ok, {4.9e-324}},
      {"zero with huge exponent", "0e999999999999\n", "r", ok, {0.0}},
      {"huge exponent digits", "1e99999999999999999999 1d-99999999999999999999\n", "rr", ok, {kInf, 0.0}},
      {"digits shift the exponent", "0.00000001e308 10000000000e-334\n", "rr", ok, {1e300, 0.0}},
      {"inf", "inf\n", "r", bad, {U}},
      {"nan", "nan\n", "r", bad, {U}},
      {"Infinity", "Infinity\n", "r", bad, {U}},
      {"signed Infinity", "-Infinity\n", "r", bad, {U}},
      {"NaN", "NaN\n", "r", bad, {U}},
      {"exponent without letter", "1.0+1\n", "r", bad, {U}},
      {"sign alone", "+\n", "r", bad, {U}},
      {"point alone", ".\n", "r", bad, {U}},
      {"letter without exponent", "1e\n", "r", bad, {U}},
      {"exponent sign only", "1e+\n", "r", bad, {U}},
      {"exponent without mantissa", "e5\n", "r", bad, {U}},
      {"point and exponent only", ".e5\n", "r", bad, {U}},
      {"two points", "1.5.2\n", "r", bad, {U}},
      {"hex", "0x10\n", "r", bad, {U}},
      {"q exponent", "1q5\n", "r", bad, {U}},
      {"fractional exponent", "1.0e5.0\n", "r", bad, {U}},
      {"double sign", "--1\n", "r", bad, {U}},
      {"exponent double sign", "1e--5\n", "r", bad, {U}},
      {"kind suffix", "1.0_8\n", "r", bad, {U}},
      {"second bad", "1.5 x\n", "rr", bad, {1.5, U}},
  };
  for (const auto& c : cases) check_read(c);
}

TEST(ListReader, EndOfInput) {
  // Running out of input keeps what was already stored: "2*3" for three integers leaves {3, 3, U}.
  // Unlike a slash, which also leaves items untouched, the missing values make the outcome
  // end_of_input.
  const ReadCase cases[] = {
      {"empty input", "", "ii", eof, {U, U}},
      {"blank lines only", "\n  \n\t\n", "i", eof, {U}},
      {"one value short", "5\n", "ii", eof, {5, U}},
      {"one value short without line feed", "5", "ii", eof, {5, U}},
      {"comma then nothing", "5,\n", "ii", eof, {5, U}},
      {"null then nothing", ",\n", "ii", eof, {U, U}},
      {"copies short", "2*3\n", "iii", eof, {3, 3, U}},
  };
  for (const auto& c : cases) check_read(c);
}

// Windows line ends: a carriage return separates values like a blank.
TEST(ListReader, CarriageReturns) {
  const ReadCase cases[] = {
      {"CR LF", "1 2\r\n", "ii", ok, {1, 2}},
      {"CR LF between values", "1\r\n2\r\n", "ii", ok, {1, 2}},
      {"CR LF blank lines", "\r\n\r\n7\r\n\r\n8\r\n", "ii", ok, {7, 8}},
      {"lone CR", "1\r2\n", "ii", ok, {1, 2}},
      {"CR after comma", "1,\r\n2\r\n", "ii", ok, {1, 2}},
      {"CR at the end of input", "2.5\r", "r", ok, {2.5}},
      {"CR inside a value", "1\r5\n", "i", ok, {1}},
  };
  for (const auto& c : cases) check_read(c);
}

// Bytes no answer should hold end the read as unreadable, never worse.
TEST(ListReader, HostileBytes) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes; a plain literal turned into a string would stop at the first
  // one. A NUL is no separator, so it spoils the token it touches, but after the last wanted value
  // it is just part of the discarded rest. The last literal is split in two because "\xa02" would
  // be read as one longer hex escape.
  const ReadCase cases[] = {
      {"NUL alone", "\0\n"s, "i", bad, {U}},
      {"NUL after digits", "1\0 2\n"s, "ii", bad, {U, U}},
      {"NUL after the last value", "5 \0\n"s, "i", ok, {5}},
      {"NUL in a real", "2.\0 5\n"s, "r", bad, {U}},
      {"invalid UTF-8", "\xc3\x28\n", "i", bad, {U}},
      {"lone continuation byte", "\x80 1\n", "r", bad, {U}},
      {"UTF-8 digit", "\xd9\xa1\n", "i", bad, {U}},
      {"non-breaking space", "1\xc2\xa0" "2\n", "ii", bad, {U, U}},
  };
  for (const auto& c : cases) check_read(c);
}

TEST(ListReader, MegabyteLines) {
  const std::string blanks(1 << 20, ' ');
  const std::string digits(1 << 20, '9');
  const std::string zeros(1 << 20, '0');
  // Each long run has 1048576 characters. A point, that many zeros and a 1 make 1e-1048577, which
  // is zero as a double; with the exponent 1048576 added the same digits give 0.1. The reader
  // therefore has to combine digit position and exponent before it decides on overflow or
  // underflow.
  const ReadCase cases[] = {
      {"values around a megabyte of blanks", "1" + blanks + "2\n", "ii", ok, {1, 2}},
      {"megabyte integer", digits + "\n", "i", bad, {U}},
      {"megabyte real", digits + "\n", "r", ok, {kInf}},
      {"megabyte of zeros in a fraction", "0." + zeros + "1\n", "r", ok, {0.0}},
      {"zeros offset by the exponent", "0." + zeros + "1e1048576\n", "r", ok, {0.1}},
      {"megabyte of garbage", std::string(1 << 20, 'x') + "\n7\n", "i", bad, {U}},
  };
  for (const auto& c : cases) check_read(c);
}

TEST(ListReader, ReasonsNameTheProblemBriefly) {
  using namespace std::string_literals;
  // The reasons are compared word for word, so a change of wording in the reader must be made here
  // too. A long token is cut and marked with three dots, and each byte that cannot be printed
  // appears as a question mark. The backslashes in the expected text keep the question marks and
  // the quote from forming a trigraph.
  const struct {
    std::string input;
    std::string signature;
    std::string reason;
  } cases[] = {
      {"2.0\n", "i", "'2.0' is not an integer"},
      {"2147483648\n", "i", "'2147483648' is out of the integer range"},
      {"abc\n", "r", "'abc' is not a real number"},
      {"0*5\n", "i", "'0*5' has no valid repeat count"},
      {"", "i", "end of input"},
      {"4\n", "ii", "end of input"},
      {std::string(1 << 20, 'x') + "\n", "r", "'xxxxxxxxxxxxxxxxxxxxxxxx...' is not a real number"},
      {"a\0\x01\xff\n"s, "i", "'a?\?\?' is not an integer"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    ListReader reader(in);
    Items items;
    EXPECT_EQ(reader.read(items.targets(c.signature)).reason, c.reason);
  }
}

// A step of a scripted dialogue: a list-directed read of the signature, or a
// text read of width 12 when the signature is "A".
struct Step {
  std::string signature;
  ReadStatus status;
  // One entry for each letter of the signature, as in ReadCase; left empty for text reads.
  std::vector<double> expected;  // list reads; U: untouched
  // Text steps are judged by this field alone, so end of input is expressed here and not through
  // the status. The default lets list steps leave it out.
  std::string text = {};          // text reads; "<none>" at end of input
};

// All steps share one reader, so each starts where the one before left the input. That is what
// these dialogues test: how much of a line a read consumes, whether it succeeds or fails.
void run_steps(const char* what, const std::string& input, const std::vector<Step>& steps) {
  SCOPED_TRACE(what);
  std::istringstream in(input);
  ListReader reader(in);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const Step& step = steps[k];
    SCOPED_TRACE("step " + std::to_string(k + 1));
    if (step.signature == "A") {
      const auto text = reader.read_text(12);
      EXPECT_EQ(text.value_or("<none>"), step.text);
      continue;
    }
    // Fresh items for each step, so U means untouched by this very read and values from an earlier
    // step cannot hide a missing store.
    Items items;
    const ReadOutcome outcome = reader.read(items.targets(step.signature));
    EXPECT_STREQ(status_name(outcome.status), status_name(step.status)) << outcome.reason;
    // The temporary case only carries the signature and the expected values; its empty input is
    // not used.
    EXPECT_EQ(items.values(step.signature), expected_values({what, "", step.signature, step.status, step.expected}));
  }
}

// A list read consumes the rest of the line on which it stops, also after a failure, a slash or
// unused copies. With "1\nx 7\n8\n" the failure happens on the second line, so the 7 is lost with
// it and the next read gets 8.
TEST(ListReader, ConsecutiveReadsStartOnNewLines) {
  run_steps("rest of the line is lost", "3 4\n5\n", {{"i", ok, {3}}, {"i", ok, {5}}, {"i", eof, {U}}});
  run_steps("unreadable line is consumed", "x 1\n2\n", {{"i", bad, {U}}, {"i", ok, {2}}});
  run_steps("failure after a good value", "1 x\n9 8\n", {{"ii", bad, {1, U}}, {"i", ok, {9}}});
  run_steps("failure on a continuation line", "1\nx 7\n8\n", {{"ii", bad, {1, U}}, {"i", ok, {8}}});
  run_steps("slash discards its line", "/ 4\n5\n", {{"i", ok, {U}}, {"i", ok, {5}}});
  run_steps("copies do not carry over", "3*2\n6\n", {{"i", ok, {2}}, {"i", ok, {6}}});
  run_steps("end of input stays", "1\n", {{"i", ok, {1}}, {"i", eof, {U}}, {"r", eof, {U}}});
}

// The text is exactly 12 bytes: "report.txt" has 10 and gets two blanks, and a longer line is cut
// with its rest discarded. An empty line counts as a line here and gives 12 blanks, whereas a list
// read skips it. A last line without a line feed is still returned; only the read after it finds
// nothing.
TEST(ListReader, FileNameLine) {
  using namespace std::string_literals;
  run_steps("short name padded", "report.txt\n3\n", {{"A", ok, {}, "report.txt  "}, {"i", ok, {3}}});
  run_steps("long name cut, rest discarded", "abcdefghijklmnop 7\n3\n",
            {{"A", ok, {}, "abcdefghijkl"}, {"i", ok, {3}}});
  run_steps("blanks kept", "  a b  \n", {{"A", ok, {}, "  a b       "}});
  run_steps("empty line", "\n\n", {{"A", ok, {}, "            "}, {"A", ok, {}, "            "}});
  run_steps("no line feed at the end", "last", {{"A", ok, {}, "last        "}, {"A", ok, {}, "<none>"}});
  run_steps("end of input", "", {{"A", ok, {}, "<none>"}});
  run_steps("bytes kept as typed", "a\0b\xff\n"s, {{"A", ok, {}, "a\0b\xff        "s}});
  run_steps("megabyte line", std::string(1 << 20, 'n') + "\n4\n", {{"A", ok, {}, "nnnnnnnnnnnn"}, {"i", ok, {4}}});
}

// Windows line ends: a carriage return ends the line of a text read, and
// CR LF is one line end.
TEST(ListReader, FileNameLineWithCarriageReturns) {
  run_steps("CR LF", "report.txt\r\n3\r\n", {{"A", ok, {}, "report.txt  "}, {"i", ok, {3}}});
  // The carriage return is the twelfth byte, but it ends the line and is not part of the text, so
  // column 12 is filled with a blank.
  run_steps("CR at column 12", "abcdefghijk\r\n", {{"A", ok, {}, "abcdefghijk "}});
  run_steps("CR after column 12", "abcdefghijklmn\r\n", {{"A", ok, {}, "abcdefghijkl"}});
  // The first carriage return ends the line with "abc"; the CR LF left over is one more line end
  // and so makes an empty line.
  run_steps("CR CR LF leaves an empty line", "abc\r\r\n5\n",
            {{"A", ok, {}, "abc         "}, {"A", ok, {}, "            "}, {"i", ok, {5}}});
  run_steps("empty line skipped by a list read", "abc\r\r\n5\n", {{"A", ok, {}, "abc         "}, {"i", ok, {5}}});
  run_steps("lone CR starts the next line", "ab\rcd\n7\n",
            {{"A", ok, {}, "ab          "}, {"A", ok, {}, "cd          "}, {"i", ok, {7}}});
  // The lone carriage return leaves "6 1" as the next line. The list read takes 6 and drops the 1,
  // so the last read starts at 7.
  run_steps("list read after a lone CR", "ab\r6 1\n7\n", {{"A", ok, {}, "ab          "}, {"i", ok, {6}}, {"i", ok, {7}}});
  run_steps("CR at the end of input", "last\r", {{"A", ok, {}, "last        "}, {"A", ok, {}, "<none>"}});
  // Once 12 bytes are taken, everything up to the line feed is discarded, and a carriage return in
  // that rest starts no new line: "zz" is never seen.
  run_steps("lone CR after column 12 goes with the rest", "abcdefghijklm\rzz\n5\n",
            {{"A", ok, {}, "abcdefghijkl"}, {"i", ok, {5}}});
  // Unlike the "abc" case above, the width is already used up when the carriage returns come, so
  // both go with the line feed and the next text read gets "5" and not an empty line.
  run_steps("CR CR LF after column 12 is one line end", "abcdefghijkl\r\r\n5\n",
            {{"A", ok, {}, "abcdefghijkl"}, {"A", ok, {}, "5           "}});
}

}  // namespace
}  // namespace quillo::testing
