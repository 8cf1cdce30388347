/*
 * Turns the rows of a streaming table into an SVG chart, either lines or a colour map. Rows given
 * to add widen two ranges with the points that can be plotted and count the others by reason; svg
 * then labels the axes from the table's columns, copies the thinned rows into a plot and passes it
 * on for drawing. Ranges and counts therefore cover all rows added, while the drawn points come
 * from the thinned ones. check_chart has to pass first, because the later code indexes rows
 * without bounds checks.
 */
#include "tables/chart_data.hpp"

#include <cmath>
#include <stdexcept>

#include "tables/number_text.hpp"
#include "tables/svg_chart.hpp"

namespace quillo::tables {
namespace {

double shown(double value, bool negated) { return negated ? -value : value; }

// A logarithm exists only above zero, so zero itself is off a logarithmic scale. The test takes
// the value as shown: -5 in a negated column becomes 5 and can be drawn.
bool on_scale(double value, Scale scale) { return scale == Scale::linear || value > 0; }

std::string negated_heading(const Column& column, bool negated) {
  return heading(negated ? Column{"-" + column.name, column.unit} : column);
}

// "3 points not finite, left out."
std::string count_note(std::uint64_t count, std::string_view what, std::string_view rest) {
  return count_text(count) + " " + std::string(what) + (count == 1 ? "" : "s") + std::string(rest);
}

// "2nd", "4th", "1024th".
std::string ordinal(std::uint64_t n) {
  const std::uint64_t tens = n % 100;
  const std::uint64_t units = n % 10;
  const char* suffix = "th";
  // 11 to 13 keep "th" in every hundred: 112 leaves 12 and gives "112th", while 22 leaves 22,
  // passes the test and gets "nd" from its last digit.
  if (tens < 11 || tens > 13) {
    if (units == 1) suffix = "st";
    if (units == 2) suffix = "nd";
    if (units == 3) suffix = "rd";
  }
  return count_text(n) + suffix;
}

const Column& column_of(const TableSpec& spec, std::size_t column) { return spec.columns.at(column); }

}  // namespace

void check_chart(const TableSpec& spec, const Chart& chart) {
  const std::size_t width = spec.columns.size();
  auto fault = [&](std::string_view what) {
    throw std::logic_error("tables: a chart of '" + spec.what + "' " + std::string(what));
  };
  if (const auto* lines = std::get_if<LineChart>(&chart)) {
    if (lines->x.column >= width) fault("has its x axis outside the table");
    if (lines->series.empty()) fault("has no series");
    for (const std::size_t c : lines->series) {
      if (c >= width) fault("has a series outside the table");
    }
  } else {
    const auto& map = std::get<ColourMap>(chart);
    if (map.x >= width) fault("has its x axis outside the table");
    if (map.y_values.empty()) fault("has no grid values");
    // The grid values fill the columns first_value to first_value + n - 1, so a sum equal to the
    // width still fits: 3 values from column 2 end at column 4 of a table of 5.
    if (map.first_value + map.y_values.size() > width) fault("has grid values outside the table");
  }
}

// The row must have one value per column of the table; DirectorySink::add_row checks this before
// calling.
void ChartTally::add(std::span<const double> row) {
  if (const auto* lines = std::get_if<LineChart>(chart_)) {
    add_lines(*lines, row);
  } else {
    add_map(std::get<ColourMap>(*chart_), row);
  }
}

// Counts points, not rows: a row whose x is not finite adds one to the count for each series, so 3
// for a chart of three.
void ChartTally::add_lines(const LineChart& chart, std::span<const double> row) {
  const double x = shown(row[chart.x.column], chart.x.negated);
  for (const std::size_t c : chart.series) {
    const double y = shown(row[c], chart.y_negated);
    // Finiteness is tested first because NaN > 0 is false: on a logarithmic axis a NaN would
    // otherwise be counted as a value at or below zero.
    if (!std::isfinite(x) || !std::isfinite(y)) {
      ++not_finite_;
    } else if (!on_scale(x, chart.x.scale) || !on_scale(y, chart.y_scale)) {
      ++not_positive_;
    } else {
      x_.add(x);
      y_.add(y);
    }
  }
}

// Here y_ collects the mapped values, for the colour scale, and not the grid positions. Only the
// mapped value has a scale to satisfy; x and the grid value need only be finite, and a grid value
// that is not spoils its cell in every row.
void ChartTally::add_map(const ColourMap& chart, std::span<const double> row) {
  const double x = row[chart.x];
  for (std::size_t k = 0; k < chart.y_values.size(); ++k) {
    const double v = row[chart.first_value + k];
    if (!std::isfinite(x) || !std::isfinite(v) || !std::isfinite(chart.y_values[k])) {
      ++not_finite_;
    } else if (!on_scale(v, chart.scale)) {
      ++not_positive_;
    } else {
      x_.add(x);
      y_.add(v);
    }
  }
}

std::string ChartTally::thinning_note(const Thinner& rows) const {
  // An empty note tells the callers to add nothing, as with a stride of 1 no row was skipped.
  if (rows.stride() == 1) return {};
  return "Drawn from " + count_text(rows.kept()) + " of " + count_text(rows.seen()) +
         " rows, evenly thinned: every " + ordinal(rows.stride()) + " row and the last.";
}

std::string ChartTally::svg(const Thinner& rows) const {
  if (const auto* lines = std::get_if<LineChart>(chart_)) return line_svg(*lines, rows);
  return map_svg(std::get<ColourMap>(*chart_), rows);
}

std::string ChartTally::line_svg(const LineChart& chart, const Thinner& rows) const {
  LinePlot plot;
  plot.title = chart.title.empty() ? spec_->title : chart.title;
  const Column& x_column = column_of(*spec_, chart.x.column);
  plot.x_label = chart.x_label.empty() ? negated_heading(x_column, chart.x.negated) : chart.x_label;
  plot.x_scale = chart.x.scale;
  plot.y_scale = chart.y_scale;
  plot.joined = chart.joined;
  // The ranges come from all rows, so a peak that thinning dropped still counts towards the extent
  // of the axes.
  plot.x_range = x_;
  plot.y_range = y_;

  // The vertical axis: one series' heading, or the names of all with their common unit.
  bool one_unit = true;
  std::string names;
  for (const std::size_t c : chart.series) {
    const Column& column = column_of(*spec_, c);
    one_unit = one_unit && column.unit == column_of(*spec_, chart.series.front()).unit;
    if (!names.empty()) names += ", ";
    names += (chart.y_negated ? "-" : "") + column.name;
  }
  // A label set in the chart wins. Otherwise series a and b, both in m, share one heading of "a,
  // b" with that unit, whereas with units m and s each name needs a heading of its own.
  if (!chart.y_label.empty()) {
    plot.y_label = chart.y_label;
  } else if (chart.series.size() == 1 || !one_unit) {
    plot.y_label.clear();
    for (const std::size_t c : chart.series) {
      if (!plot.y_label.empty()) plot.y_label += ", ";
      plot.y_label += negated_heading(column_of(*spec_, c), chart.y_negated);
    }
  } else {
    plot.y_label = heading(Column{names, column_of(*spec_, chart.series.front()).unit});
  }

  for (const std::size_t c : chart.series) {
    Series series{negated_heading(column_of(*spec_, c), chart.y_negated), {}};
    series.points.reserve(rows.kept());
    for (std::size_t i = 0; i < rows.kept(); ++i) {
      const auto row = rows.row(i);
      // Points go in unfiltered, including those the tally counted as left out; the notes below
      // give their number over the whole table, not just over the thinned rows.
      series.points.push_back({shown(row[chart.x.column], chart.x.negated), shown(row[c], chart.y_negated)});
    }
    plot.series.push_back(std::move(series));
  }

  if (rows.seen() == 0) plot.notes.push_back("The table has no rows.");
  if (const std::string note = thinning_note(rows); !note.empty()) plot.notes.push_back(note);
  if (not_finite_ > 0) plot.notes.push_back(count_note(not_finite_, "point", " not finite, left out."));
  if (not_positive_ > 0) {
    plot.notes.push_back(count_note(not_positive_, "point", " at or below zero, left out of the logarithmic axis."));
  }
  return line_chart_svg(plot);
}

std::string ChartTally::map_svg(const ColourMap& chart, const Thinner& rows) const {
  MapPlot plot;
  plot.title = chart.title.empty() ? spec_->title : chart.title;
  plot.x_label = heading(column_of(*spec_, chart.x));
  plot.y_label = heading(chart.y);
  plot.value_label = heading(chart.value);
  plot.value_scale = chart.scale;
  plot.value_range = y_;
  plot.y = chart.y_values;
  plot.x.reserve(rows.kept());
  plot.values.reserve(rows.kept() * chart.y_values.size());
  for (std::size_t i = 0; i < rows.kept(); ++i) {
    const auto row = rows.row(i);
    plot.x.push_back(row[chart.x]);
    // Values are stored row after row, so value k of row i sits at i * n + k for n grid values:
    // with n = 3, row 2 and k = 1 it is element 7.
    for (std::size_t k = 0; k < chart.y_values.size(); ++k) plot.values.push_back(row[chart.first_value + k]);
  }
  if (rows.seen() == 0) plot.notes.push_back("The table has no rows.");
  if (const std::string note = thinning_note(rows); !note.empty()) plot.notes.push_back(note);
  if (not_finite_ > 0) plot.notes.push_back(count_note(not_finite_, "cell", " not finite, left blank."));
  if (not_positive_ > 0) {
    plot.notes.push_back(count_note(not_positive_, "cell", " at or below zero, left blank on the logarithmic scale."));
  }
  return colour_map_svg(plot);
}

}  // namespace quillo::tables
