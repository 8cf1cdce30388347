#include "tables/svg_chart.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "tables_support.hpp"

namespace quillo::tables {
namespace {

using namespace test_support;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The point lists of the polylines, after the legend's sample lines.
std::vector<std::string> polyline_points(const std::string& svg) {
  std::vector<std::string> out;
  const std::regex polyline("<polyline [^>]*points=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), polyline); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1]);
  }
  return out;
}

LinePlot broken_series() {
  LinePlot plot;
  plot.title = "Breaks";
  plot.x_label = "t (d)";
  plot.y_label = "Q (cm)";
  plot.series.push_back({"Q (cm)", {{0, 1}, {1, kNan}, {2, 3}, {3, 4}, {4, 5}, {kInf, 5}, {6, 6}, {7, -kInf}, {8, 2}, {9, 1}}});
  return plot;
}

// A point that is not finite breaks the line; what is left alone is a dot.
TEST(LineChart, NonFinitePointsBreakTheLine) {
  const std::string svg = line_chart_svg(broken_series());
  const auto lines = polyline_points(svg);
  ASSERT_EQ(lines.size(), 3u);  // the legend sample, (2..4) and (8..9)
  EXPECT_EQ(count(lines[1], ","), 3u);
  EXPECT_EQ(count(lines[2], ","), 2u);
  // Every point that is drawn gets a dot in a short series: 7 of 10.
  EXPECT_EQ(count(svg, "<circle"), 7u);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

TEST(LineChart, LogAxisLeavesOutWhatIsNotPositive) {
  LinePlot plot;
  plot.title = "K";
  plot.y_scale = Scale::log;
  plot.x_scale = Scale::log;
  plot.series.push_back({"K (cm/d)", {{1, 10}, {10, 1}, {100, 0}, {1000, 1e-3}, {0, 5}, {-1, 5}, {1e4, 1e-4}}});
  const std::string svg = line_chart_svg(plot);
  const auto lines = polyline_points(svg);
  ASSERT_EQ(lines.size(), 2u);  // the legend sample and (1..10)
  EXPECT_EQ(count(lines[1], ","), 2u);
  EXPECT_EQ(count(svg, "<circle"), 4u);  // 1, 10, 1000 and 1e4: no dot for the three left out
  // Decades on both axes, with the superscript form beyond 10^4 and 10^-3.
  EXPECT_NE(svg.find(">10<tspan dy=\"-5\" font-size=\"9\">-4</tspan>"), std::string::npos);
  EXPECT_NE(svg.find(">0.001</text>"), std::string::npos);
  EXPECT_NE(svg.find(">10000</text>"), std::string::npos);
}

// A thinned table passes the range of all its rows: the axes cover it even
// where no drawn point lies.
TEST(LineChart, AxesCoverTheGivenRange) {
  LinePlot plot;
  plot.series.push_back({"y", {{0, 0}, {50, 1}}});
  plot.x_range.add(0);
  plot.x_range.add(100);
  plot.y_range.add(-3);
  plot.y_range.add(1);
  const std::string svg = line_chart_svg(plot);
  EXPECT_NE(svg.find(">100</text>"), std::string::npos);
  EXPECT_NE(svg.find(">-3</text>"), std::string::npos);
}

// Look-ups typed in any order: a dot for every point drawn, no line between
// them, however many there are; a dot in the legend too.
TEST(LineChart, PointsNotJoinedAreDotsOnly) {
  LinePlot plot = broken_series();
  plot.joined = false;
  for (int i = 0; i < 60; ++i) plot.series[0].points.push_back({double(100 - i), double(i % 7)});
  const std::string svg = line_chart_svg(plot);
  EXPECT_TRUE(polyline_points(svg).empty());
  EXPECT_EQ(count(svg, "<circle"), 7u + 60u + 1u);
}

TEST(ColourMap, ColoursAndBlankCells) {
  EXPECT_EQ(map_colour(0), "#440154");
  EXPECT_EQ(map_colour(1), "#fde725");
  EXPECT_EQ(map_colour(0.5), "#21918c");
  EXPECT_EQ(map_colour(kNan), "#440154");
  MapPlot plot;
  plot.title = "c";
  plot.x = {0, 1, 2};
  plot.y = {0, 1};
  plot.values = {0.1, 0.2, kNan, 0.4, 0.5, kInf};
  const std::string svg = colour_map_svg(plot);
  // The cells come first, in their own group: four of six are drawn.
  const std::string cells = svg.substr(svg.find("<g "), svg.find("</g>") - svg.find("<g "));
  EXPECT_EQ(count(cells, "<rect"), 4u);
  EXPECT_NE(cells.find("fill=\"#440154\""), std::string::npos);  // the smallest value
  EXPECT_NE(cells.find("fill=\"#fde725\""), std::string::npos);  // the largest
}

// Every kind of chart is well-formed XML, also with markup characters in its texts.
TEST(SvgCharts, ParseAsXml) {
  const std::string xmllint = find_program("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint not found (Debian package libxml2-utils)";
  LinePlot log_plot = broken_series();
  log_plot.title = "Q < 1 & \"quoted\" 'text'";
  log_plot.y_scale = Scale::log;
  log_plot.notes = {"3 points not finite, left out.", "a note with <markup> & more"};
  MapPlot map;
  map.x = {0, 0.5, 1};
  map.y = {0, 1};
  map.values = {0.1, 0.2, kNan, 0.4, 0.5, 0.6};
  map.value_scale = Scale::log;
  const std::vector<std::string> charts = {line_chart_svg(broken_series()), line_chart_svg(log_plot),
                                           line_chart_svg(LinePlot{}), colour_map_svg(map), colour_map_svg(MapPlot{})};
  TempDir dir;
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const auto file = dir.path() / ("chart" + std::to_string(i) + ".svg");
    write_file(file, charts[i]);
    const CommandResult check = run_command(shell_quoted(xmllint) + " --noout " + shell_quoted(file.string()));
    EXPECT_EQ(check.status, 0) << check.output << charts[i];
    EXPECT_EQ(check.output, "") << charts[i];
  }
  EXPECT_NE(charts[2].find("No points to draw."), std::string::npos);
  EXPECT_NE(charts[4].find("No values to draw."), std::string::npos);
}

}  // namespace
}  // namespace quillo::tables
