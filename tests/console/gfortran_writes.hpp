// Formatted writes done by gfortran for comparison with the engine, and the
// values the differential tests write.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/format.hpp"
#include "tests/support/fortran_literals.hpp"
#include "tests/support/fortran_oracle.hpp"

namespace quillo::testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ordinary results, values that round up a digit, values too wide for any
// field, the extremes of the double range and the non-finite values.
inline const std::vector<double> kReals = {
    12.5,       -3.75,     0.12345678, 1234.5678, -0.0001234, 0.0,         -0.0,
    1e-300,     1e300,     -1e300,     9.9999996, 0.99999996, 99999.996,   -0.99951,
    0.5,        -0.5,      1e5,        123456789.0, -12345.678, 3.0e-5,    2.5e10,
    kInf,       -kInf,     kNaN,       0.0049999, 5e-324,      1.7976931348623157e308,
    0.095,      0.96,      -9.9999996e-10, 0.999995, 7.0,
    9.999996e98, -1e-100,   1e-101,     -9.9999996e-101};

inline const std::vector<std::int32_t> kIntegers = {0,    1,     -1,         12, -15, 123, -999,
                                                    99999, 2147483647, -2147483647 - 1};

struct Write {
  std::string format;
  std::vector<FormatItem> items;
};

inline std::string describe(const Write& w) {
  std::ostringstream out;
  out.precision(17);
  out << w.format << " with";
  for (const FormatItem& item : w.items) {
    if (item.is_integer) {
      out << ' ' << item.integer;
    } else {
      out << ' ' << item.real;
    }
  }
  return out.str();
}

// The records of each write, as a gfortran program writes them; a marker
// line separates the writes.
inline std::vector<std::string> split_writes(const std::string& output) {
  std::vector<std::string> writes;
  std::string current;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "@@") {
      writes.push_back(current);
      current.clear();
    } else {
      current += line + '\n';
    }
  }
  return writes;
}

// One program for writes of reals only: it reads the format and the bits of
// the values from its input, so every such write shares one compilation.
inline std::vector<std::string> gfortran_real_writes(const std::vector<Write>& writes) {
  static const std::string source = R"(program real_writes
  implicit none
  character(len=4000) :: fmt
  integer :: n, j, ios
  integer(8) :: bits(400)
  real(8) :: vals(400)
  do
    read(*, '(a)', iostat=ios) fmt
    if (ios /= 0) exit
    read(*, *) n
    if (n > 0) read(*, *) bits(1:n)
    do j = 1, n
      vals(j) = transfer(bits(j), 1d0)
    end do
    write(*, fmt) (vals(j), j = 1, n)
    write(*, '(a)') '@@'
  end do
end program
)";
  std::string input;
  for (const Write& w : writes) {
    input += w.format + "\n" + std::to_string(w.items.size()) + "\n";
    for (const FormatItem& item : w.items) input += std::to_string(std::bit_cast<std::int64_t>(item.real)) + " ";
    if (!w.items.empty()) input += "\n";
  }
  return split_writes(run_fortran(source, input));
}

// Writes with integer items: one statement per write in a generated program.
inline std::vector<std::string> gfortran_mixed_writes(const std::vector<Write>& writes) {
  std::string source = "program mixed_writes\n  implicit none\n";
  for (const Write& w : writes) {
    source += "  write(*, " + fortran_text_literal(w.format) + ")";
    for (std::size_t i = 0; i < w.items.size(); ++i) {
      source += i == 0 ? " &\n    " : ", &\n    ";
      source += w.items[i].is_integer ? fortran_integer_literal(w.items[i].integer)
                                      : fortran_real_literal(w.items[i].real);
    }
    source += "\n  write(*, '(a)') '@@'\n";
  }
  source += "end program\n";
  return split_writes(run_fortran(source));
}

inline void expect_same_as_gfortran(const std::vector<Write>& writes, const std::vector<std::string>& reference) {
  ASSERT_EQ(reference.size(), writes.size()) << "gfortran did not complete every write";
  int differences = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const std::string ours = Format(writes[i].format).write(writes[i].items);
    if (ours != reference[i] && ++differences <= 25) {
      ADD_FAILURE() << describe(writes[i]) << "\n ours:     |" << ours << "|\n gfortran: |" << reference[i] << "|";
    }
  }
  EXPECT_EQ(differences, 0) << "of " << writes.size() << " writes";
}

// The data descriptors of one pass over a format, as I (integer) or R
// (real), descriptor repeat counts expanded; texts are skipped.
inline std::string item_kinds(std::string_view format) {
  std::string kinds;
  std::size_t count = 0;
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c == '\'' || c == '"') {
      for (++i; i < format.size(); ++i) {
        if (format[i] == c && !(i + 1 < format.size() && format[i + 1] == c)) break;
        if (format[i] == c) ++i;
      }
      ++i;
      count = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      count = 0;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
        count = count * 10 + static_cast<std::size_t>(format[i++] - '0');
      }
      if (i < format.size() && (format[i] == 'H' || format[i] == 'h')) {
        i += 1 + count;
        count = 0;
      }
    } else if (std::string_view("IFEDifed").find(c) != std::string_view::npos) {
      kinds.append(count == 0 ? 1 : count, (c == 'I' || c == 'i') ? 'I' : 'R');
      count = 0;
      for (++i; i < format.size() && (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '.');) ++i;
    } else {
      count = 0;
      ++i;
    }
  }
  return kinds;
}

// Items for a format: item j takes kind kinds[j % size] and the value at
// `offset + j` of its list.
inline std::vector<FormatItem> items_for(const std::string& kinds, std::size_t count, std::size_t offset,
                                  const std::vector<double>& reals) {
  std::vector<FormatItem> items;
  for (std::size_t j = 0; j < count; ++j) {
    if (!kinds.empty() && kinds[j % kinds.size()] == 'I') {
      items.emplace_back(kIntegers[(offset + j) % kIntegers.size()]);
    } else {
      items.emplace_back(reals[(offset + j) % reals.size()]);
    }
  }
  return items;
}

// Every descriptor position meets every value once with a full set of items;
// then fewer items (the write stops early) and more (format reversion).
inline void add_writes(std::string_view format, std::vector<Write>& reals_only, std::vector<Write>& mixed) {
  const std::string kinds = item_kinds(format);
  static const std::regex eight_columns("[FEDfed]8\\.");
  std::vector<double> reals = kReals;
  if (std::regex_search(format.begin(), format.end(), eight_columns)) std::erase(reals, kInf);
  std::vector<Write>& target = kinds.find('I') == std::string::npos ? reals_only : mixed;
  const std::size_t n = kinds.size();
  if (n == 0) {
    // gfortran stops with an error when items meet a format without data
    // descriptors; the engine's answer to that is tested on its own.
    target.push_back({std::string(format), {}});
    return;
  }
  {
    for (std::size_t offset = 0; offset < reals.size(); ++offset) {
      target.push_back({std::string(format), items_for(kinds, n, offset, reals)});
    }
  }
  for (const std::size_t count : {std::size_t(0), std::size_t(1), n > 1 ? n - 1 : 0, n + 1, 2 * n + 1,
                                  std::size_t(17)}) {
    target.push_back({std::string(format), items_for(kinds, count, count, reals)});
  }
}

}  // namespace quillo::testing
