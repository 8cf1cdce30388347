// What a calculator declares about a table it computes, once: its title, its
// columns with names and units, and the charts to draw of it. The rows follow
// one by one through a Table handle (tables/sink.hpp).
//
//   static const tables::TableSpec kDays{
//       .what = "days",
//       .title = "Internal drainage over time",
//       .columns = {{"t", "d"}, {"iterations", ""}, {"theta mean", "cm3/cm3"}, {"Q/Qinf", "-"}},
//       .charts = {tables::LineChart{.x = {.column = 0}, .series = {3}}}};
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tables/scale.hpp"

namespace quillo::tables {

// A column: its heading in the CSV is "name (unit)", or the name alone when
// the unit is empty.
struct Column {
  std::string name{};
  std::string unit{};
};

std::string heading(const Column& column);

struct TableSpec;

// The CSV text of a table as every export writes it: a header line of the
// columns' headings, then a line per row of the shortest round-trip numbers.
std::string csv_header(const TableSpec& spec);
void append_csv_row(std::string& out, std::span<const double> values);

// The horizontal axis of a line chart: the column it shows, its scale, and
// whether the values are shown negated (a pressure head shown as a suction,
// which a logarithmic axis needs positive).
struct ChartAxis {
  std::size_t column = 0;
  Scale scale = Scale::linear;
  bool negated = false;
};

// Some columns of the table against one of them, one line per column.
struct LineChart {
  std::string what{};   // the chart's part of its file name; empty: the table's
  std::string title{};  // empty: the table's
  ChartAxis x{};
  std::vector<std::size_t> series{};  // columns on the one vertical axis
  Scale y_scale = Scale::linear;
  bool y_negated = false;
  std::string x_label{};  // empty: the x column's heading, "-" before the name when negated
  std::string y_label{};  // empty: the series' names with their unit
  // False for look-ups typed in any order: a dot per row, no line between them.
  bool joined = true;
};

// A 2-D grid held in a table: each row is one x, and columns first_value,
// first_value + 1, ... hold the values at y_values[0], y_values[1], ...
struct ColourMap {
  std::string what{};
  std::string title{};
  std::size_t x = 0;
  std::size_t first_value = 1;
  std::vector<double> y_values{};
  Column y{};      // name and unit of the grid's second coordinate
  Column value{};  // name and unit of the mapped values
  Scale scale = Scale::linear;
};

using Chart = std::variant<LineChart, ColourMap>;

struct TableSpec {
  std::string what{};   // the table's part of its file names, e.g. "days"
  std::string title{};  // a heading for people, e.g. "Internal drainage over time"
  std::vector<Column> columns{};
  std::vector<Chart> charts{};
};

}  // namespace quillo::tables
