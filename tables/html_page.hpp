// The run's page, index.html, in pieces written as the run goes: the head,
// one section per pass, the tail. Static HTML with inline CSS: no scripts, no
// resources from elsewhere; the charts are inline SVG. Values are shown
// rounded for reading (append_rounded); the CSV files keep every digit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::tables {

struct NamedValue {
  std::string name;
  double value = 0;
  std::string unit;
};

struct ChartFile {
  std::string name;  // the SVG file
  std::string svg;   // its text, shown inline
};

std::string page_head();

// A table of a pass: its title, a link to its CSV and its charts.
std::string table_piece(std::string_view title, std::string_view csv_name, std::uint64_t rows,
                        const std::vector<ChartFile>& charts);

// A pass: its number and calculator, the inputs and single results (and the
// CSV holding them, if any), then its tables' pieces in order.
std::string pass_section(std::string_view number, std::string_view calculator, const std::vector<NamedValue>& inputs,
                         const std::vector<NamedValue>& results, std::string_view values_csv,
                         const std::vector<std::string>& pieces);

std::string page_tail(int passes);

}  // namespace quillo::tables
