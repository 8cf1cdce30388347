// The data side of one declared chart while its table streams past: the
// extent of everything plottable and the counts of what was left out, over
// every row; then the SVG, drawn from the evenly thinned rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tables/scale.hpp"
#include "tables/table.hpp"
#include "tables/thinning.hpp"

namespace quillo::tables {

// Throws std::logic_error when the chart names a column the table lacks.
void check_chart(const TableSpec& spec, const Chart& chart);

class ChartTally {
 public:
  // `spec` and `chart` must outlive the tally.
  ChartTally(const TableSpec& spec, const Chart& chart) : spec_(&spec), chart_(&chart) {}

  void add(std::span<const double> row);

  // The chart of the table, `rows` being its thinned rows.
  [[nodiscard]] std::string svg(const Thinner& rows) const;

  [[nodiscard]] std::uint64_t not_finite() const { return not_finite_; }
  [[nodiscard]] std::uint64_t not_positive() const { return not_positive_; }

 private:
  void add_lines(const LineChart& chart, std::span<const double> row);
  void add_map(const ColourMap& chart, std::span<const double> row);
  [[nodiscard]] std::string line_svg(const LineChart& chart, const Thinner& rows) const;
  [[nodiscard]] std::string map_svg(const ColourMap& chart, const Thinner& rows) const;
  [[nodiscard]] std::string thinning_note(const Thinner& rows) const;

  const TableSpec* spec_;
  const Chart* chart_;
  Range x_;
  Range y_;  // of the series, or of the mapped values
  std::uint64_t not_finite_ = 0;
  std::uint64_t not_positive_ = 0;
};

}  // namespace quillo::tables
