// Charts as plain SVG text: a line chart of one or more series, and a colour
// map of values on a grid. No scripts, no external resources, no element ids
// (a page may hold many charts inline), and fixed number formatting, so the
// same plot always gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "tables/scale.hpp"

namespace quillo::tables {

struct Point {
  double x = 0;
  double y = 0;
};

// A point that is not finite, or not positive on a logarithmic axis, is not
// drawn and breaks the line there.
struct Series {
  std::string name;
  std::vector<Point> points;
};

struct LinePlot {
  std::string title;
  std::string x_label;  // with the unit, e.g. "t (d)"
  std::string y_label;
  Scale x_scale = Scale::linear;
  Scale y_scale = Scale::linear;
  // The axes cover these ranges and every drawn point; a caller that thins
  // its data passes the range of all of it here.
  Range x_range;
  Range y_range;
  std::vector<Series> series;      // one line each, named in the legend
  bool joined = true;              // false: dots only, for points in no particular order
  std::vector<std::string> notes;  // lines under the chart: thinning, points left out
};

std::string line_chart_svg(const LinePlot& plot);

// Values on a grid of x (along the horizontal axis) and y (up): one cell per
// value, coloured on the value scale shown beside the map. Cells whose value
// is not finite (or not positive on a log scale) are left blank.
struct MapPlot {
  std::string title;
  std::string x_label;
  std::string y_label;
  std::string value_label;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> values;  // x.size() * y.size(): row i holds the values at x[i]
  Scale value_scale = Scale::linear;
  Range value_range;  // the colour scale covers this and every drawn value
  std::vector<std::string> notes;
};

std::string colour_map_svg(const MapPlot& plot);

// The colour of a position 0..1 on the map's scale, "#rrggbb" (dark blue to yellow).
std::string map_colour(double at);

}  // namespace quillo::tables
