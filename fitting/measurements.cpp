#include "fitting/measurements.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace quillo::fitting {
namespace {

// One cell of a line: its text without surrounding blanks and the column
// (from 1) where that text starts.
struct Cell {
  std::string_view text;
  std::size_t column = 0;
};

std::vector<Cell> split_cells(std::string_view line) {
  std::vector<Cell> cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    std::size_t first = start;
    std::size_t last = end;
    while (first < last && (line[first] == ' ' || line[first] == '\t')) ++first;
    while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
    cells.push_back({line.substr(first, last - first), first + 1});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return cells;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

enum class Kind { suction, theta, k };

// A unit of a column: its factor to the program's unit (cm, cm3/cm3, cm/d),
// pF for the suction as a power of ten.
struct Unit {
  std::string_view name;  // lower case, as matched
  std::string_view shown;
  double factor;
  bool pf = false;
};

// 1 cm of water exerts 98.0665 Pa (standard gravity and 1 g/cm3, exact by
// convention): 1 hPa is 100/98.0665 cm.
constexpr double kPascalPerCm = 98.0665;  // exact
const std::array<Unit, 7> kSuctionUnits = {{{"cm", "cm", 1},
                                            {"hpa", "hPa", 100 / kPascalPerCm},
                                            {"mbar", "mbar", 100 / kPascalPerCm},
                                            {"kpa", "kPa", 1000 / kPascalPerCm},
                                            {"m", "m", 100},
                                            {"pf", "pF", 1, true},
                                            {"cm h2o", "cm", 1}}};
const std::array<Unit, 6> kThetaUnits = {{{"", "cm3/cm3", 1},
                                          {"-", "cm3/cm3", 1},
                                          {"cm3/cm3", "cm3/cm3", 1},
                                          {"m3/m3", "m3/m3", 1},
                                          {"%", "%", 0.01},
                                          {"vol%", "%", 0.01}}};
const std::array<Unit, 6> kConductivityUnits = {{{"cm/d", "cm/d", 1},
                                                 {"mm/d", "mm/d", 0.1},
                                                 {"m/d", "m/d", 100},
                                                 {"cm/h", "cm/h", 24},
                                                 {"cm/s", "cm/s", 86400},
                                                 {"m/s", "m/s", 8640000}}};

struct ColumnInfo {
  std::size_t index = 0;
  Unit unit{};
  bool found = false;
};

std::string place(std::string_view source, std::size_t line, std::size_t column) {
  return std::string(source) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// The name and the unit of a heading "name (unit)" or "name [unit]".
std::pair<std::string, std::string> name_and_unit(std::string_view heading) {
  const std::size_t open = heading.find_first_of("([");
  if (open == std::string_view::npos) return {lower(heading), ""};
  std::string_view name = heading.substr(0, open);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string_view unit = heading.substr(open + 1);
  const std::size_t close = unit.find_first_of(")]");
  if (close != std::string_view::npos) unit = unit.substr(0, close);
  while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
  while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
  return {lower(name), lower(unit)};
}

std::optional<Kind> kind_of(const std::string& name) {
  static const std::array<std::string_view, 8> suction = {"h", "head", "pressure head", "suction",
                                                          "psi", "matric suction", "pf", "tension"};
  static const std::array<std::string_view, 6> theta = {"theta", "\xce\xb8", "water content", "wc",
                                                        "vwc", "volumetric water content"};
  static const std::array<std::string_view, 4> k = {"k", "conductivity", "hydraulic conductivity", "kh"};
  if (std::find(suction.begin(), suction.end(), name) != suction.end()) return Kind::suction;
  if (std::find(theta.begin(), theta.end(), name) != theta.end()) return Kind::theta;
  if (std::find(k.begin(), k.end(), name) != k.end()) return Kind::k;
  return std::nullopt;
}

template <std::size_t N>
std::optional<Unit> find_unit(const std::array<Unit, N>& units, const std::string& name) {
  for (const Unit& unit : units) {
    if (unit.name == name) return unit;
  }
  return std::nullopt;
}

template <std::size_t N>
std::string unit_list(const std::array<Unit, N>& units) {
  std::vector<std::string_view> shown;
  for (const Unit& unit : units) {
    if (unit.name.empty() || unit.name == "-" || std::find(shown.begin(), shown.end(), unit.shown) != shown.end()) continue;
    shown.push_back(unit.shown);
  }
  std::string out;
  for (const std::string_view unit : shown) out += std::string(out.empty() ? "" : ", ") + std::string(unit);
  return out;
}

std::optional<double> number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool missing(std::string_view text) { return text.empty() || lower(text) == "na" || lower(text) == "nan"; }

}  // namespace

std::variant<Measurements, InputError> read_measurements(std::string_view text, std::string_view source) {
  Measurements m;
  m.source = std::string(source);
  const std::string whole = std::string(source) + ": ";
  std::array<ColumnInfo, 3> columns{};
  bool header_read = false;
  std::size_t line_number = 0;
  std::size_t negative_line = 0;
  std::size_t positive_line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line_number == 1 && line.starts_with("\xef\xbb\xbf")) line.remove_prefix(3);  // a byte-order mark
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    const std::vector<Cell> cells = split_cells(line);
    if (!header_read) {
      header_read = true;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto [name, unit_name] = name_and_unit(cells[i].text);
        const std::optional<Kind> kind = kind_of(name);
        if (!kind) continue;
        ColumnInfo& column = columns[static_cast<std::size_t>(*kind)];
        const std::string at = place(source, line_number, cells[i].column);
        if (column.found) return InputError{at + "a second column for the same quantity ('" + std::string(cells[i].text) + "')"};
        std::optional<Unit> unit;
        std::string expected;
        if (*kind == Kind::suction) {
          unit = find_unit(kSuctionUnits, name == "pf" && unit_name.empty() ? std::string("pf") : unit_name.empty() ? std::string("cm") : unit_name);
          expected = unit_list(kSuctionUnits);
          if (unit_name.empty() && name != "pf") m.notes.push_back("the suction column has no unit: taken as cm");
        } else if (*kind == Kind::theta) {
          unit = find_unit(kThetaUnits, unit_name);
          expected = unit_list(kThetaUnits);
        } else {
          unit = find_unit(kConductivityUnits, unit_name.empty() ? std::string("cm/d") : unit_name);
          expected = unit_list(kConductivityUnits);
          if (unit_name.empty()) m.notes.push_back("the conductivity column has no unit: taken as cm/d");
        }
        if (!unit) {
          return InputError{at + "unknown unit '" + unit_name + "' in '" + std::string(cells[i].text) + "' (expected " + expected + ")"};
        }
        column = ColumnInfo{i, *unit, true};
      }
      if (!columns[0].found) {
        return InputError{place(source, line_number, 1) + "the header names no suction column (expected one such as 'h (cm)', 'h (hPa)' or 'pF')"};
      }
      if (!columns[1].found) {
        return InputError{place(source, line_number, 1) + "the header names no water-content column (expected one such as 'theta')"};
      }
      continue;
    }
    Measurement row;
    row.line = line_number;
    const auto cell = [&](const ColumnInfo& c) { return c.index < cells.size() ? cells[c.index] : Cell{{}, line.size() + 1}; };
    // The suction.
    const Cell hc = cell(columns[0]);
    if (missing(hc.text)) return InputError{place(source, line_number, hc.column) + "the suction is missing"};
    const std::optional<double> h = number(hc.text);
    if (!h) return InputError{place(source, line_number, hc.column) + "'" + std::string(hc.text) + "' is not a number (suction)"};
    if (columns[0].unit.pf) {
      row.h = std::pow(10.0, *h);
    } else {
      if (*h < 0 && negative_line == 0) negative_line = line_number;
      if (*h > 0 && positive_line == 0) positive_line = line_number;
      row.h = *h * columns[0].unit.factor;
    }
    if (!std::isfinite(row.h)) return InputError{place(source, line_number, hc.column) + "suction " + std::string(hc.text) + " is too large"};
    const Cell tc = cell(columns[1]);
    if (!missing(tc.text)) {
      const std::optional<double> theta = number(tc.text);
      if (!theta) return InputError{place(source, line_number, tc.column) + "'" + std::string(tc.text) + "' is not a number (water content)"};
      const double value = *theta * columns[1].unit.factor;
      if (!(value >= 0 && value <= 1)) {
        return InputError{place(source, line_number, tc.column) + "water content " + std::string(tc.text) + " is outside 0 to 1" +
                          (columns[1].unit.factor == 1 ? " (a percentage needs the unit %: 'theta (%)')" : "")};
      }
      row.theta = value;
      ++m.theta_count;
    }
    if (columns[2].found) {
      const Cell kc = cell(columns[2]);
      if (!missing(kc.text)) {
        const std::optional<double> k = number(kc.text);
        if (!k) return InputError{place(source, line_number, kc.column) + "'" + std::string(kc.text) + "' is not a number (conductivity)"};
        if (!(*k > 0)) return InputError{place(source, line_number, kc.column) + "conductivity " + std::string(kc.text) + " is not positive"};
        row.k = *k * columns[2].unit.factor;
        ++m.k_count;
      }
    }
    m.rows.push_back(row);
  }
  if (!header_read) return InputError{whole + "no header and no measurements"};
  if (m.rows.empty()) return InputError{whole + "no measurements after the header"};
  if (negative_line != 0 && positive_line != 0) {
    return InputError{whole + "suctions of both signs (line " + std::to_string(negative_line) + " negative, line " +
                      std::to_string(positive_line) + " positive): give all as suctions (positive) or all as pressure heads (negative)"};
  }
  const Unit& hu = columns[0].unit;
  if (hu.pf) {
    m.notes.push_back("suction given as pF: h = 10^pF cm");
  } else if (negative_line != 0) {
    for (Measurement& row : m.rows) row.h = -row.h;
    m.notes.push_back("negative pressure heads taken as suctions (h = -pressure head)");
  } else {
    m.notes.push_back("the heads are positive: taken as suctions");
  }
  if (!hu.pf && hu.factor != 1) {
    m.notes.push_back("suction in " + std::string(hu.shown) + " converted to cm (1 " + std::string(hu.shown) + " = " +
                      std::to_string(hu.factor) + " cm of water)");
  }
  if (columns[1].unit.factor != 1) m.notes.push_back("water content in % converted to cm3/cm3");
  if (columns[2].found && columns[2].unit.factor != 1) {
    m.notes.push_back("conductivity in " + std::string(columns[2].unit.shown) + " converted to cm/d (x " +
                      std::to_string(columns[2].unit.factor) + ")");
  }
  if (m.theta_count == 0) return InputError{whole + "no water content is given"};
  return m;
}

}  // namespace quillo::fitting
