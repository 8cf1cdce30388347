// The list-directed reader and the (A12) text read against gfortran's runtime:
// the same answer files go through a Fortran program and through the reader,
// read after read, and the outcomes (ok, unreadable, end of input) and every
// item's value must agree. Forms that gfortran accepts but the reader refuses
// (inf, nan, exponents without a letter, semicolons as separators) are left
// to the reader's own tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/list_input.hpp"
#include "tests/console/list_input_support.hpp"
#include "tests/support/fortran_oracle.hpp"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;

// An answer file and the reads done on it in turn: a signature of items
// ("iri") for a list-directed read, or "A" for the (A12) text read.
struct Script {
  std::string input;
  std::vector<std::string> reads;
};

// One line per read: the outcome (0 ok, 1 unreadable, 2 end of input), then
// the four integer items and the bit patterns of the four real items, or the
// text between brackets. After a failing read the file position is not
// compared (the reader consumes the line; gfortran may not), so the script
// stops there.
std::string fortran_source(const std::set<std::string>& signatures) {
  std::string cases;
  for (const std::string& sig : signatures) {
    if (sig == "A") continue;
    std::string items;
    int ni = 0;
    int nr = 0;
    for (const char kind : sig) {
      if (!items.empty()) items += ", ";
      items += kind == 'i' ? "iv(" + std::to_string(++ni) + ")" : "rv(" + std::to_string(++nr) + ")";
    }
    cases += "      case ('" + sig + "')\n        read(10, *, iostat=ios) " + items + "\n";
  }
  return R"(program reader_oracle
  implicit none
  character(len=4096) :: path
  character(len=16) :: sig
  character(len=12) :: name
  integer :: iv(4), ios, nreads, k, m, cls
  double precision :: rv(4)
  do
    read(*, '(A)', iostat=ios) path
    if (ios /= 0) exit
    read(*, *) nreads
    iv = -77
    rv = -7.5d0
    open(10, file=trim(path), status='old', action='read')
    do k = 1, nreads
      read(*, '(A)') sig
      select case (trim(sig))
      case ('A')
        read(10, '(A12)', iostat=ios) name
)" + cases + R"(      end select
      cls = 0
      if (ios > 0) cls = 1
      if (ios < 0) cls = 2
      if (trim(sig) == 'A') then
        if (ios == 0) then
          write(*, '(I0,1X,A,A,A)') cls, '[', name, ']'
        else
          write(*, '(I0)') cls
        end if
      else
        write(*, '(I0,4(1X,I0),4(1X,I0))') cls, iv, (transfer(rv(m), 0_8), m = 1, 4)
      end if
      if (ios /= 0) then
        do m = k + 1, nreads
          read(*, '(A)') sig
        end do
        exit
      end if
    end do
    close(10)
  end do
end program reader_oracle
)";
}

std::vector<std::string> reader_outcomes(const Script& script) {
  std::istringstream in(script.input);
  ListReader reader(in);
  Items items;
  std::vector<std::string> lines;
  for (const std::string& sig : script.reads) {
    int cls = 0;
    std::string line;
    if (sig == "A") {
      const auto text = reader.read_text(12);
      cls = text ? 0 : 2;
      line = text ? "0 [" + *text + "]" : "2";
    } else {
      const ReadOutcome outcome = reader.read(items.targets(sig));
      cls = outcome.status == ReadStatus::ok ? 0 : outcome.status == ReadStatus::unreadable ? 1 : 2;
      line = std::to_string(cls);
      for (const std::int32_t v : items.ints) line.append(" ").append(std::to_string(v));
      for (const double v : items.reals) line.append(" ").append(std::to_string(std::bit_cast<std::int64_t>(v)));
    }
    lines.push_back(line);
    if (cls != 0) break;
  }
  return lines;
}

std::string shown(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < ' ' || c > '~') out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else out += static_cast<char>(c);
  }
  return out;
}

// Runs every script through one Fortran program and through the reader;
// returns how many reads ended ok, unreadable and at the end of input.
std::array<int, 3> compare_with_gfortran(const std::vector<Script>& scripts) {
  std::array<int, 3> outcomes = {0, 0, 0};
  std::string pattern = (fs::temp_directory_path() / "quillo-reader-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "no temporary directory";
    return outcomes;
  }
  const fs::path dir(pattern);

  std::set<std::string> signatures;
  std::string control;
  for (std::size_t k = 0; k < scripts.size(); ++k) {
    const fs::path file = dir / ("answers" + std::to_string(k));
    std::ofstream(file, std::ios::binary) << scripts[k].input;
    control += file.string() + "\n" + std::to_string(scripts[k].reads.size()) + "\n";
    for (const std::string& sig : scripts[k].reads) {
      control += sig + "\n";
      signatures.insert(sig);
    }
  }
  std::istringstream fortran(run_fortran(fortran_source(signatures), control));
  fs::remove_all(dir);

  int compared = 0;
  for (const Script& script : scripts) {
    const std::vector<std::string> expected_lines = [&] {
      // gfortran's lines for this script: as many as it did reads.
      std::vector<std::string> lines;
      for (const std::string& sig : script.reads) {
        std::string line;
        if (!std::getline(fortran, line)) break;
        lines.push_back(line);
        if (line.empty() || line[0] != '0') break;
        (void)sig;
      }
      return lines;
    }();
    // gfortran pads the (A12) text with blanks; so does the reader.
    const std::vector<std::string> actual_lines = reader_outcomes(script);
    for (const std::string& line : actual_lines) ++outcomes.at(static_cast<std::size_t>(line[0] - '0'));
    EXPECT_EQ(actual_lines, expected_lines) << "answers: \"" << shown(script.input) << "\", reads: " << ::testing::PrintToString(script.reads);
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(scripts.size()));
  return outcomes;
}

TEST(ListReaderVersusGfortran, HandPickedAnswers) {
  if (!gfortran_available()) GTEST_SKIP() << "gfortran not found";
  const std::vector<Script> scripts = {
      {"1 2\n", {"ii"}},
      {"1,2\n", {"ii"}},
      {"1 ,  2\n", {"ii"}},
      {"\n   \n   1   \n\n \n  2   \n", {"ii"}},
      {"1\t2\n", {"ii"}},
      {"1,\n2\n", {"ii"}},
      {"1\n,\n5\n", {"ii"}},
      {"3 4\n5\n", {"i", "i"}},
      {"5 6", {"ii"}},
      {"7, 2.5 -3\n", {"iri"}},
      {"1/ 2\n", {"ii"}},
      {"1,/2\n", {"ii"}},
      {"/ 4\n5\n", {"i", "i"}},
      {"1,,\n", {"ii"}},
      {", ,5\n", {"iii"}},
      {"1 ,\n,5\n", {"iii"}},
      {" , \n7\n", {"ii"}},
      {"\n,5\n", {"ii"}},
      {"  \n ,5\n", {"i"}},
      {"\n\n,,5\n", {"ii"}},
      {"1,\n\n,5\n", {"iii"}},
      {",\n\n,5\n", {"iii"}},
      {"1\n\n\n,\n5\n", {"ii"}},
      {"3*7\n", {"iii"}},
      {"3*7\n6\n", {"ii", "i"}},
      {"2*5,7\n", {"iii"}},
      {"2*5.5\n", {"ri"}},
      {"2*,9\n", {"iii"}},
      {"2*/\n", {"iii"}},
      {"0*5 1\n", {"ii"}},
      {"*5 1\n", {"ii"}},
      {"99999999999*5 1\n", {"ii"}},
      {"-0 +7 -12 007\n", {"iiii"}},
      {"-2147483648 2147483647\n", {"ii"}},
      {"2147483648\n", {"i"}},
      {"-2147483649\n", {"i"}},
      {"2.0\n", {"i"}},
      {"5.\n", {"i"}},
      {"1e2\n", {"i"}},
      {"x\n", {"i"}},
      {"1 x 3\n", {"iii"}},
      {"7 5. .5 2.5\n", {"rrrr"}},
      {"2.5e1 2.5E1 3d2 3D2\n", {"rrrr"}},
      {"1.E+05 2d-3 -1.5e-3 +.25\n", {"rrrr"}},
      {"-0.0 0.1 2.2250738585072011e-308 1.7976931348623157e308\n", {"rrrr"}},
      {"1e400 -1.8e308 1e-400 -2e-324\n", {"rrrr"}},
      {"4.9e-324 0e999999999 1e-99999999999999999999\n", {"rrr"}},
      {"0.00000001e308 10000000000e-334\n", {"rr"}},
      {"1e\n", {"r"}},
      {"1e+\n", {"r"}},
      {"e5\n", {"r"}},
      {"1.5.2\n", {"r"}},
      {"0x10\n", {"r"}},
      {"1.0e5.0\n", {"r"}},
      {"--1\n", {"r"}},
      {"1.5 x\n", {"rr"}},
      {"", {"ii"}},
      {"5\n", {"ii"}},
      {"5", {"ii"}},
      {"5,\n", {"ii"}},
      {"2*3\n", {"iii"}},
      {"1 2\r\n", {"ii"}},
      {"\r\n\r\n7\r\n\r\n8\r\n", {"ii"}},
      {"1\r2\n3\n", {"i", "i"}},
      {"1,\r\n2\r\n", {"ii"}},
      {"2.5\r", {"r"}},
      {"\xc3\x28\n", {"i"}},
      {"1\xc2\xa0" "2\n", {"ii"}},
      {"report.txt\n3\n", {"A", "i"}},
      {"abcdefghijklmnop 7\n3\n", {"A", "i"}},
      {"  a b  \n", {"A"}},
      {"\n\n", {"A", "A"}},
      {"last", {"A", "A"}},
      {"", {"A"}},
      {"report.txt\r\n3\r\n", {"A", "i"}},
      {"abcdefghijk\r\n", {"A"}},
      {"abcdefghijklmn\r\n", {"A"}},
      {"abc\r\r\n5\n", {"A", "A", "i"}},
      {"abc\r\r\n5\n", {"A", "i"}},
      {"ab\rcd\n7\n", {"A", "A", "i"}},
      {"ab\r6 1\n7\n", {"A", "i", "i"}},
      {"last\r", {"A", "A"}},
      {"abcdefghijklm\rzz\n5\n", {"A", "i"}},
      {"abcdefghijkl\r\r\n5\n", {"A", "A"}},
  };
  compare_with_gfortran(scripts);
}

// Lines built at random (fixed seed) from values, near-values and separators.
TEST(ListReaderVersusGfortran, GeneratedAnswers) {
  if (!gfortran_available()) GTEST_SKIP() << "gfortran not found";
  // Values that integer or real items take (or that only reals take), and
  // tokens that fail; the latter are picked one time in eight.
  const std::vector<std::string> values = {
      "0", "7", "-12", "+5", "007", "2147483647", "-2147483648", "123456", "2.0", "5.", "1e2", ".5",
      "-3.25d1", "2.5", "-0.0", "1.E+05", "2d-3", "3D2", "1e400", "-1e400", "1e-400", "4.9e-324", "0.1",
      "2.2250738585072011e-308", "1.7976931348623157e308", "123456789012345678901234567890", ".000001e-5",
      "9.999999999999999e22", "2*5", "3*", "2*2.5", "02*7", "2*", "2*-1e-3", "12*0.25"};
  const std::vector<std::string> failing = {
      "2147483648", "-2147483649", "99999999999999999999", "x", "abc", "1.5.2", "0x10", "'5'", "1e", "1e+", "+",
      "-", "--1", "1-", "T", "1e--5", "\xff", "1\xc3\xa9", "0*5", "*5", "2**5"};
  const std::vector<std::string> separators = {" ", "  ", ",", " , ", ",,", "\t", "\r", " / ", "/",
                                               "\n", "\r\n", "\n\n  \n", ", ", " ,\n"};
  const std::vector<std::string> signatures = {"i", "r", "ii", "rr", "ir", "ri", "iri", "rrr", "iiii"};
  // gfortran converts a repeated value once, for the type of its first item,
  // and refuses a copy for an item of the other type; the reader reads every
  // copy for its own item. Lines with repeated values get reads of one type.
  const std::vector<std::string> one_type = {"i", "r", "ii", "rr", "rrr", "iiii"};

  std::mt19937 random(20261215);
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::vector<Script> scripts;
  for (int k = 0; k < 3000; ++k) {
    Script script;
    const int tokens = std::uniform_int_distribution<int>(1, 7)(random);
    for (int v = 0; v < tokens; ++v) {
      if (random() % 4 == 0) script.input += pick(separators);
      script.input += pick(random() % 8 == 0 ? failing : values);
      script.input += pick(separators);
    }
    // gfortran passes over a slash that begins a line after a value when a
    // value follows it directly ("1", then "/2" on the next line gives 1 and
    // 2); the reader ends the read there. Such slashes get a blank after them.
    std::string spaced;
    bool line_start = true;
    for (const char c : script.input) {
      spaced += c;
      if (line_start && c == '/') spaced += ' ';
      if (c == '\n') line_start = true;
      else if (c != ' ' && c != '\t' && c != '\r') line_start = false;
    }
    script.input = spaced;
    // Sometimes no line feed at the end; gfortran then reports the end of
    // input for a read that a slash ends on that last line, so not there.
    const std::size_t last_line = script.input.rfind('\n');
    const bool slash_on_last_line =
        script.input.find('/', last_line == std::string::npos ? 0 : last_line) != std::string::npos;
    if (slash_on_last_line || random() % 5 != 0) script.input += "\n";
    bool repeated_value = false;
    for (std::size_t star = script.input.find('*'); star != std::string::npos;
         star = script.input.find('*', star + 1)) {
      const char next = star + 1 < script.input.size() ? script.input[star + 1] : '\n';
      repeated_value = repeated_value || !(next == ' ' || next == ',' || next == '/' || next == '\t' ||
                                           next == '\r' || next == '\n');
    }
    const int reads = std::uniform_int_distribution<int>(1, 3)(random);
    for (int r = 0; r < reads; ++r) script.reads.push_back(pick(repeated_value ? one_type : signatures));
    scripts.push_back(script);
  }
  const std::array<int, 3> outcomes = compare_with_gfortran(scripts);
  std::cout << "reads compared: " << outcomes[0] << " ok, " << outcomes[1] << " unreadable, " << outcomes[2]
            << " at the end of input\n";
  // Every kind of outcome is well represented among the reads compared.
  for (const int count : outcomes) EXPECT_GE(count, 400);
}

// Start-up lines read as text, then answers: names of every length with
// blanks, tabs and bytes beyond ASCII, ended by LF, CR LF, CR CR LF, a lone
// CR with text after it, or the end of input.
TEST(ListReaderVersusGfortran, GeneratedTextLines) {
  if (!gfortran_available()) GTEST_SKIP() << "gfortran not found";
  std::mt19937 random(1212);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const std::string name_chars = "abcxyz019._- \t\xc3\xa9";
  const std::vector<std::string> line_ends = {"\n", "\r\n", "\r\r\n", "\r7 8\n", "\r\n\r\n", "\rname\r\n"};
  const std::vector<std::string> answers = {"3\n", "3\r\n", " 4 , 5\r\n", "\r\n6\r\n", "x\n", "2.5\n", ""};
  std::vector<Script> scripts;
  for (int k = 0; k < 1500; ++k) {
    Script script;
    const int length = below(20);
    for (int c = 0; c < length; ++c) script.input += name_chars[static_cast<std::size_t>(below(static_cast<int>(name_chars.size())))];
    script.input += line_ends[static_cast<std::size_t>(below(static_cast<int>(line_ends.size())))];
    for (int a = below(3); a > 0; --a) script.input += answers[static_cast<std::size_t>(below(static_cast<int>(answers.size())))];
    if (below(6) == 0 && !script.input.empty() && script.input.back() == '\n') script.input.pop_back();
    script.reads = {"A"};
    for (int r = below(4); r > 0; --r) script.reads.push_back(below(3) == 0 ? "A" : below(2) == 0 ? "i" : "ii");
    scripts.push_back(script);
  }
  const std::array<int, 3> outcomes = compare_with_gfortran(scripts);
  std::cout << "reads compared: " << outcomes[0] << " ok, " << outcomes[1] << " unreadable, " << outcomes[2]
            << " at the end of input\n";
  for (const int count : outcomes) EXPECT_GE(count, 150);
}

// Random real and integer literals in every allowed form, for the decimal
// conversion itself: long mantissas, exponents near the ends of the double
// range (subnormals, overflow), D and E letters, and integers near the
// int32 limits.
TEST(ListReaderVersusGfortran, GeneratedLiterals) {
  if (!gfortran_available()) GTEST_SKIP() << "gfortran not found";
  std::mt19937 random(7031);
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const auto digits = [&](int count) {
    std::string out;
    for (int k = 0; k < count; ++k) out += static_cast<char>('0' + below(10));
    return out;
  };
  const auto real_literal = [&] {
    std::string text = below(3) == 0 ? "-" : below(4) == 0 ? "+" : "";
    const int before = below(12);
    const int after = below(20);
    text += digits(before);
    if (before == 0 || after > 0 || below(2) == 0) text += ".";
    text += digits(before == 0 && after == 0 ? 1 : after);
    if (below(4) != 0) {
      text += "eEdD"[below(4)];
      if (below(2) == 0) text += below(2) == 0 ? "-" : "+";
      // Mostly moderate exponents, some near and beyond the double range.
      text += std::to_string(below(3) == 0 ? 280 + below(70) : below(40));
    }
    return text;
  };
  const auto integer_literal = [&] {
    const long long limit = 2147483647LL;
    // Near the limits: from 2147483646 to 2147483649, either sign.
    const long long value = below(2) == 0 ? limit - 1 + below(4) : below(1000000);
    std::string text = below(2) == 0 ? "-" : "";
    text.append(std::to_string(value));
    return text;
  };
  std::vector<Script> scripts;
  for (int k = 0; k < 3000; ++k) {
    Script script;
    for (const char* separator : {" ", ", ", "\n"}) script.input.append(real_literal()).append(separator);
    for (const char* separator : {" ", "\n"}) script.input.append(integer_literal()).append(separator);
    script.reads = {"rrr", "ii"};
    scripts.push_back(script);
  }
  const std::array<int, 3> outcomes = compare_with_gfortran(scripts);
  std::cout << "reads compared: " << outcomes[0] << " ok, " << outcomes[1] << " unreadable, " << outcomes[2]
            << " at the end of input\n";
  EXPECT_GE(outcomes[0], 4000);
  EXPECT_GE(outcomes[1], 400);
}

}  // namespace
}  // namespace quillo::testing
