// `quillo --tables DIR` end to end, on one scripted run that uses every
// calculator (bench/every_calculator.answers): the console and the report are
// those of the same run without the option; every CSV holds the report's rows
// in the report's order; every chart parses and its axes hold its data; the
// page names every pass and loads in a real browser. Then the failures: DIR
// a file, DIR on a full device, and a table of a million rows in bounded memory.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/format.hpp"
#include "tables_support.hpp"
#include "tests/support/transcript.hpp"

namespace quillo::tables {
namespace {

using namespace test_support;
namespace fs = std::filesystem;

const std::string kAnswersPath = QUILLO_SOURCE_DIR "/bench/every_calculator.answers";

// Lines of a CSV file, each split into its fields ("..." quoting, "" for a quote).
std::vector<std::vector<std::string>> csv_lines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      lines.push_back(fields);
      fields.assign(1, {});
    } else {
      fields.back() += c;
    }
  }
  return lines;
}

// A CSV number: the shortest text that reads back to its double, or nan, inf, -inf.
std::optional<double> csv_number(const std::string& text) {
  if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (text == "inf") return std::numeric_limits<double>::infinity();
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

struct CsvTable {
  std::vector<std::string> headings;
  std::vector<std::vector<double>> rows;
};

CsvTable read_table(const fs::path& path) {
  CsvTable table;
  const auto lines = csv_lines(read_file(path));
  if (lines.empty()) {
    ADD_FAILURE() << path << " is empty";
    return table;
  }
  table.headings = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<double> row;
    for (const std::string& field : lines[i]) {
      const auto value = csv_number(field);
      EXPECT_TRUE(value.has_value()) << path.filename() << " line " << i + 1 << ": '" << field << "'";
      row.push_back(value.value_or(0));
    }
    EXPECT_EQ(row.size(), table.headings.size()) << path.filename() << " line " << i + 1;
    table.rows.push_back(row);
  }
  return table;
}

// The inputs and results of a pass, by name (the first of a name).
std::map<std::string, double> read_values(const fs::path& path) {
  std::map<std::string, double> values;
  const auto lines = csv_lines(read_file(path));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() != 4) {
      ADD_FAILURE() << path.filename() << " line " << i + 1;
      continue;
    }
    values.emplace(lines[i][1], csv_number(lines[i][2]).value_or(std::nan("")));
  }
  return values;
}

// How the rows of one table stand in the report of the scripted run.
struct ReportRows {
  const char* format;    // the report's format of a row
  std::size_t per_write;  // rows in one write of the format; 0: all the table's rows in one write
  bool contiguous;       // rows follow one another with nothing between them
  int rows;              // rows the answers ask for; -1 when the computation decides
  int integer_column;    // a column written under Iw, or -1
};

constexpr const char* kPress =
    "(//,'   PRESSURE HEAD',               T40, E14.6,/,                   "
    "'   WATER CONTENT',               T40, E14.6,/,                   "
    "'   RELATIVE WATER CONTENT',      T40, E14.6,/,                   "
    "'   SPEC. WATER CAPACITY dth/dh', T40, E14.6,/,                   "
    "'   REL. HYDRAULIC CONDUCTIVITY', T40, E14.6,/,                   "
    "'   HYDRAULIC CONDUCTIVITY K',    T40, E14.6,/,                   "
    "'   DIFFUSIVITY',                 T40, E14.6,/)";
constexpr const char* kList = "(2X,5(E11.4,1X))";
constexpr const char* kProfile = "(F12.6, 5X, E14.4)";
constexpr const char* kHeights = "(3(1X,F4.2,2X,F6.1,10X))";
constexpr const char* kDays = "(2X,F6.2,4X,I2,7X,F8.5,5X,F8.5)";
constexpr const char* kStorage = "(2X,F4.0,9X, E12.6)";
constexpr const char* kFront = "(2X,F4.0, 11X,E12.4, 5X,E14.5)";
constexpr const char* kStrip = "(2X,F8.2,6X,F8.2,6X, E13.5)";
constexpr const char* kStep = "(D12.4,5X,D12.4)";
constexpr const char* kPulse = "(E12.4,3X,E12.4)";

// Every table of the scripted run, by file name.
const std::map<std::string, ReportRows>& expected_tables() {
  static const std::map<std::string, ReportRows> tables = {
      {"02-hydraulic-functions-of-pressure-head-points.csv", {kPress, 1, false, 6, -1}},
      {"02-hydraulic-functions-of-pressure-head-list.csv", {kList, 1, true, 11, -1}},
      {"02-hydraulic-functions-of-pressure-head-list-2.csv", {kList, 1, true, 11, -1}},
      {"03-hydraulic-functions-of-water-content-points.csv", {kPress, 1, true, 4, -1}},
      {"04-matrix-flux-potential-pairs.csv",
       {"(2X,/,2X,' h_bottom, h_top, phi: ',3E13.4,' cm2/d')", 1, true, 3, -1}},
      {"05-steady-vertical-flow-profile.csv", {kProfile, 1, true, -1, -1}},
      {"06-steady-vertical-flow-profile.csv", {kProfile, 1, true, -1, -1}},
      {"07-steady-vertical-flow-heights.csv", {kHeights, 0, true, 25, -1}},
      {"08-steady-vertical-flow-heights.csv", {kHeights, 0, true, 25, -1}},
      {"09-evaporation-drying.csv", {"(3X,3E13.5)", 1, false, 4, -1}},
      {"09-evaporation-drying-2.csv", {"(3X,3E13.5)", 1, false, 2, -1}},
      {"10-internal-drainage-days.csv", {kDays, 1, true, 30, 1}},
      {"11-internal-drainage-days.csv", {kDays, 1, true, 20, 1}},
      {"12-unit-gradient-drainage-storage.csv", {kStorage, 1, true, 30, -1}},
      {"13-unit-gradient-drainage-storage.csv", {kStorage, 1, true, 19, -1}},
      {"14-infiltration-infiltration.csv", {"(2X,3(E12.5,2X))", 1, true, 20, -1}},
      {"14-infiltration-times.csv",
       {"(2X,' Time=',F8.2,'  Haverkamp:',E12.4,'  Philip:',E12.4)", 1, true, 3, -1}},
      {"15-infiltration-infiltration.csv", {"(2X,2(E12.5,2X))", 1, true, 20, -1}},
      {"15-infiltration-times.csv", {"(2X,' Time=',F8.2,'  Cum.inf.: ',E12.4,'  cm3')", 1, true, 2, -1}},
      {"16-green-ampt-infiltration-front.csv", {kFront, 1, true, 60, -1}},
      {"17-green-ampt-infiltration-front.csv", {kFront, 1, true, 60, -1}},
      {"18-green-ampt-infiltration-front.csv", {kFront, 1, true, 60, -1}},
      {"19-horizontal-groundwater-flow-profile.csv", {kStrip, 1, true, 16, -1}},
      {"20-horizontal-groundwater-flow-profile.csv", {kStrip, 1, true, 16, -1}},
      {"21-horizontal-groundwater-flow-profile.csv", {kStrip, 1, true, 16, -1}},
      {"30-non-steady-drainage-series.csv", {"(2F8.4,4X,E12.4)", 1, true, -1, -1}},
      {"36-step-input-breakthrough-breakthrough.csv", {kStep, 1, true, 26, -1}},
      {"36-step-input-breakthrough-breakthrough-2.csv", {kStep, 1, true, 26, -1}},
      {"37-pulse-input-breakthrough-breakthrough.csv", {kPulse, 1, true, 26, -1}},
      {"37-pulse-input-breakthrough-breakthrough-2.csv", {kPulse, 1, true, 26, -1}},
      {"38-solute-plume-grid.csv", {"(F6.2,8(1X,E11.4))", 1, true, 30, -1}},
      {"38-solute-plume-points.csv",
       {"(2X,'time= ',E10.4,'  x= ',F7.2,'  y= ',F7.3,'  conc= ',     E12.6)", 1, true, 3, -1}},
  };
  return tables;
}

// The passes of the scripted run, in order.
const std::vector<std::string>& expected_passes() {
  static const std::vector<std::string> passes = {
      "Soil parameters", "Hydraulic functions of pressure head", "Hydraulic functions of water content",
      "Matrix flux potential", "Steady vertical flow", "Steady vertical flow", "Steady vertical flow",
      "Steady vertical flow", "Evaporation", "Internal drainage", "Internal drainage", "Unit-gradient drainage",
      "Unit-gradient drainage", "Infiltration", "Infiltration", "Green-Ampt infiltration",
      "Green-Ampt infiltration", "Green-Ampt infiltration", "Horizontal groundwater flow",
      "Horizontal groundwater flow", "Horizontal groundwater flow", "Flow to a well", "Flow to a well",
      "Drain spacing", "Drain spacing", "Drain spacing", "Drain spacing", "Drain spacing", "Drain spacing",
      "Non-steady drainage", "Furrow irrigation", "Furrow irrigation", "Piston flow", "Piston flow",
      "Piston flow", "Step-input breakthrough", "Pulse-input breakthrough", "Solute plume", "Texture-class soil"};
  return passes;
}

std::string pass_number(std::size_t n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return digits;
}

// The scripted run once with --tables and once without, shared by the tests.
class ScriptedRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    answers_ = new std::string(read_file(kAnswersPath));
    dir_ = new TempDir();
    tables_ = new fs::path(dir_->path() / "tables" / "of the run");  // a blank, and a parent to create
    plain_ = new testing::RunResult(testing::run_quillo(*answers_, "every.txt"));
    exported_ = new testing::RunResult(testing::run_quillo_with({"--tables", tables_->string()}, *answers_, "every.txt"));
  }
  static void TearDownTestSuite() {
    delete exported_;
    delete plain_;
    delete tables_;
    delete dir_;
    delete answers_;
  }

  static std::vector<std::string> names_ending(const std::string& ending) {
    std::vector<std::string> names;
    for (const std::string& name : file_names(*tables_)) {
      if (name.ends_with(ending)) names.push_back(name);
    }
    return names;
  }

  static std::string* answers_;
  static TempDir* dir_;
  static fs::path* tables_;
  static testing::RunResult* plain_;
  static testing::RunResult* exported_;
};

std::string* ScriptedRun::answers_ = nullptr;
TempDir* ScriptedRun::dir_ = nullptr;
fs::path* ScriptedRun::tables_ = nullptr;
testing::RunResult* ScriptedRun::plain_ = nullptr;
testing::RunResult* ScriptedRun::exported_ = nullptr;

TEST_F(ScriptedRun, ConsoleAndReportAsWithoutTheOption) {
  ASSERT_EQ(plain_->status, 0) << plain_->diagnostics;
  EXPECT_EQ(exported_->status, 0) << exported_->diagnostics;
  EXPECT_EQ(exported_->diagnostics, "");
  EXPECT_TRUE(plain_->console.ends_with("  exit \n"));
  EXPECT_EQ(exported_->console, plain_->console);
  EXPECT_EQ(exported_->report, plain_->report);
}

// Which table each chart draws: the page links a table's CSV, then its charts.
// The page also gives the tables in the order they were opened.
struct PageLinks {
  std::vector<std::string> tables;              // CSV files of tables, in page order
  std::map<std::string, std::string> chart_of;  // chart file -> its table's CSV
};

PageLinks page_links(const std::string& page) {
  PageLinks links;
  static const std::regex link(R"re(<a href="([^"]+)\.(csv|svg)">)re");
  std::string table;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it) {
    const std::string name = std::string((*it)[1]) + "." + std::string((*it)[2]);
    if ((*it)[2] == "svg") {
      links.chart_of[name] = table;
    } else if (!name.ends_with("-values.csv") &&
               std::find(links.tables.begin(), links.tables.end(), name) == links.tables.end()) {
      table = name;
      links.tables.push_back(name);
    }
  }
  return links;
}

std::string line_at(const std::string& text, std::size_t at) {
  if (at >= text.size()) return {};
  return text.substr(at, text.find('\n', at) - at);
}

// A record with its digits and signs blotted out: rows of one format look alike.
std::string row_shape(std::string line) {
  for (char& c : line) {
    if ((c >= '0' && c <= '9') || c == '-' || c == '+') c = '#';
  }
  return line;
}

// Each table's rows, written again under the report's format of a row, are
// the report's records, in order; a table whose rows follow one another in
// the report is found there as one block, so that none is left out.
TEST_F(ScriptedRun, CsvRowsAreTheReportRows) {
  const std::string& report = plain_->report;
  const std::vector<std::string> tables = page_links(read_file(*tables_ / "index.html")).tables;
  std::vector<std::string> sorted = tables;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> expected;
  for (const auto& [name, rows] : expected_tables()) expected.push_back(name);
  ASSERT_EQ(sorted, expected);
  std::vector<std::string> files;
  for (const std::string& name : names_ending(".csv")) {
    if (!name.ends_with("-values.csv")) files.push_back(name);
  }
  ASSERT_EQ(files, expected);

  // A table's rows come after the first row of the table opened before it.
  std::size_t floor = 0;
  struct Block {
    std::string name;
    std::size_t begin;
    std::size_t end;
    std::string shape;  // of its rows, each one line
  };
  std::vector<Block> blocks;
  for (const std::string& name : tables) {
    SCOPED_TRACE(name);
    const ReportRows& shape = expected_tables().at(name);
    const CsvTable table = read_table(*tables_ / name);
    for (const std::string& heading : table.headings) {
      EXPECT_TRUE(std::regex_match(heading, std::regex(R"([^()]+ \([^()]+\))"))) << "heading with unit: " << heading;
    }
    if (shape.rows >= 0) {
      EXPECT_EQ(table.rows.size(), std::size_t(shape.rows));
    } else {
      EXPECT_GT(table.rows.size(), 0u);
    }
    const Format format(shape.format);
    const std::size_t per_write = shape.per_write == 0 ? table.rows.size() : shape.per_write;
    std::vector<std::string> writes;
    for (std::size_t r = 0; r < table.rows.size(); r += per_write) {
      std::vector<FormatItem> items;
      for (std::size_t k = r; k < std::min(r + per_write, table.rows.size()); ++k) {
        for (std::size_t c = 0; c < table.rows[k].size(); ++c) {
          const double v = table.rows[k][c];
          if (int(c) == shape.integer_column) {
            EXPECT_EQ(v, std::trunc(v));
            items.emplace_back(static_cast<std::int32_t>(v));
          } else {
            items.emplace_back(v);
          }
        }
      }
      writes.push_back(format.write(items));
    }
    if (shape.contiguous) {
      std::string block;
      for (const std::string& records : writes) block += records;
      const std::size_t found = report.find(block, floor);
      ASSERT_NE(found, std::string::npos) << "the rows are not one block of the report after offset " << floor
                                          << ":\n" << block;
      floor = found + 1;
      if (shape.per_write == 1 && std::count(writes[0].begin(), writes[0].end(), '\n') == 1) {
        blocks.push_back({name, found, found + block.size(), row_shape(line_at(block, 0))});
      }
      continue;
    }
    std::size_t at = floor;
    for (std::size_t w = 0; w < writes.size(); ++w) {
      const std::size_t found = report.find(writes[w], at);
      ASSERT_NE(found, std::string::npos) << "row " << w + 1 << " not in the report after offset " << at << ":\n"
                                          << writes[w];
      if (w == 0) floor = found + 1;
      at = found + writes[w].size();
    }
  }
  // The lines around a block of one-line rows are not rows of its table
  // (unless another table's block stands there): no row was left out.
  const auto block_at = [&](std::size_t begin, std::size_t end) {
    return std::any_of(blocks.begin(), blocks.end(), [&](const Block& b) { return b.begin == begin || b.end == end; });
  };
  for (const Block& b : blocks) {
    const std::size_t before = b.begin < 2 ? 0 : report.rfind('\n', b.begin - 2) + 1;
    if (b.begin > 0 && !block_at(b.end + 1, b.begin)) {
      EXPECT_NE(row_shape(line_at(report, before)), b.shape) << b.name << ": a row before: " << line_at(report, before);
    }
    if (!block_at(b.end, b.begin - 1)) {
      EXPECT_NE(row_shape(line_at(report, b.end)), b.shape) << b.name << ": a row after: " << line_at(report, b.end);
    }
  }
}

// Single results of passes as the report shows them.
TEST_F(ScriptedRun, SingleResultsAreTheReportValues) {
  const std::string& report = plain_->report;
  const auto shown = [](const char* format, std::vector<FormatItem> items) {
    std::string text = Format(format).write(items);
    text.pop_back();  // the line feed
    return text;
  };
  for (std::size_t pass = 24; pass <= 29; ++pass) {
    const auto values = read_values(*tables_ / (pass_number(pass) + "-drain-spacing-values.csv"));
    ASSERT_EQ(values.count("drain spacing"), 1u) << pass;
    EXPECT_NE(report.find(shown("(F6.2)", {values.at("drain spacing")})), std::string::npos) << pass;
  }
  for (std::size_t pass = 33; pass <= 35; ++pass) {
    const auto values = read_values(*tables_ / (pass_number(pass) + "-piston-flow-values.csv"));
    EXPECT_NE(report.find(shown("(2X,2E12.4)", {values.at("arrival time"), values.at("relative concentration on arrival")})),
              std::string::npos)
        << pass;
  }
  const auto drainage = read_values(*tables_ / "10-internal-drainage-values.csv");
  EXPECT_EQ(drainage.at("groundwater depth"), 100);
  EXPECT_EQ(drainage.at("maximum drainage time"), 30);
  EXPECT_NE(report.find("Equilibrium soil water storage (cm): " + shown("(F8.3)", {drainage.at("equilibrium storage")})),
            std::string::npos);
  const auto well = read_values(*tables_ / "22-flow-to-a-well-values.csv");
  EXPECT_NE(report.find("Range, m : " + std::string(49 - 2 - 11, ' ') + shown("(F8.0)", {well.at("range of the well")})),
            std::string::npos);
}

// What the SVG says: its texts, sorted into axes, legend and the rest.
struct ChartText {
  bool map = false;
  std::string x_label;
  std::string y_label;
  std::vector<std::string> legend;
  std::vector<double> x_ticks;
  std::vector<double> y_ticks;
  std::vector<double> value_ticks;  // the colour scale of a map
  bool x_ticks_decades = true;      // every x tick label a power of ten
};

std::optional<double> tick_value(const std::string& content) {
  static const std::regex power(R"(10<tspan [^>]*>(-?\d+)</tspan>)");
  std::smatch m;
  if (std::regex_match(content, m, power)) return std::pow(10.0, std::stod(m[1]));
  if (content.empty() || content.find_first_not_of("-+0123456789.e") != std::string::npos) return std::nullopt;
  return csv_number(content);
}

std::string unescaped(std::string text) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

bool is_decade(double v) { return v > 0 && std::fabs(std::log10(v) - std::round(std::log10(v))) < 1e-9; }

ChartText read_chart(const std::string& svg) {
  ChartText chart;
  chart.map = svg.find("shape-rendering=\"crispEdges\"") != std::string::npos;
  static const std::regex text(R"(<text ([^>]*)>(.*?)</text>)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[1];
    const std::string content = (*it)[2];
    const bool middle = attributes.find("text-anchor=\"middle\"") != std::string::npos;
    const bool end = attributes.find("text-anchor=\"end\"") != std::string::npos;
    const bool note = attributes.find("fill=") != std::string::npos || attributes.find("y=\"24.00\"") != std::string::npos;
    const auto value = tick_value(content);
    if (attributes.find("transform=") != std::string::npos) {
      chart.y_label = unescaped(content);
    } else if (middle && value) {
      chart.x_ticks.push_back(*value);
      chart.x_ticks_decades = chart.x_ticks_decades && is_decade(*value);
    } else if (middle && !note) {
      chart.x_label = unescaped(content);
    } else if (end && value) {
      chart.y_ticks.push_back(*value);
    } else if (!middle && !end && value) {
      chart.value_ticks.push_back(*value);
    } else if (!middle && !end && !note) {
      chart.legend.push_back(unescaped(content));
    }
  }
  return chart;
}

// The column a label names, and whether it is shown negated.
std::optional<std::pair<std::size_t, bool>> column_of(const CsvTable& table, const std::string& label) {
  for (std::size_t c = 0; c < table.headings.size(); ++c) {
    if (label == table.headings[c]) return std::make_pair(c, false);
    if (label == "-" + table.headings[c]) return std::make_pair(c, true);
  }
  return std::nullopt;
}

// The axis holds every value drawn on it: finite, and positive where its
// lowest tick is (a logarithmic axis).
void expect_axis_holds(const std::vector<double>& ticks, const std::vector<double>& values, const std::string& what) {
  ASSERT_GE(ticks.size(), 2u) << what;
  const auto [low, high] = std::minmax_element(ticks.begin(), ticks.end());
  for (const double v : values) {
    if (!std::isfinite(v) || (*low > 0 && v <= 0)) continue;
    EXPECT_LE(*low, v) << what;
    EXPECT_LE(v, *high) << what;
  }
}

TEST_F(ScriptedRun, ChartAxesHoldTheirTablesData) {
  const auto tables = page_links(read_file(*tables_ / "index.html")).chart_of;
  const auto charts = names_ending(".svg");
  ASSERT_EQ(charts.size(), tables.size());
  std::size_t suction_axes = 0;
  for (const std::string& name : charts) {
    SCOPED_TRACE(name);
    ASSERT_EQ(tables.count(name), 1u);
    const CsvTable table = read_table(*tables_ / tables.at(name));
    const ChartText chart = read_chart(read_file(*tables_ / name));
    const auto x = column_of(table, chart.x_label);
    ASSERT_TRUE(x.has_value()) << "x axis '" << chart.x_label << "'";
    const auto values_of = [&](std::size_t column, bool negated) {
      std::vector<double> values;
      for (const auto& row : table.rows) values.push_back(negated ? -row[column] : row[column]);
      return values;
    };
    if (chart.map) {
      expect_axis_holds(chart.x_ticks, values_of(x->first, false), "x");
      std::vector<double> grid;
      for (const auto& row : table.rows) grid.insert(grid.end(), row.begin() + 1, row.end());
      expect_axis_holds(chart.value_ticks, grid, "colour scale");
      continue;
    }
    ASSERT_FALSE(chart.legend.empty());
    // A chart with nothing to draw keeps the axis 0 to 1.
    std::vector<double> xs;
    std::vector<double> ys;
    for (const std::string& entry : chart.legend) {
      const auto series = column_of(table, entry);
      ASSERT_TRUE(series.has_value()) << "series '" << entry << "'";
      for (const auto& row : table.rows) {
        const double xv = x->second ? -row[x->first] : row[x->first];
        const double yv = series->second ? -row[series->first] : row[series->first];
        const bool x_drawn = std::isfinite(xv) && !(chart.x_ticks_decades && xv <= 0);
        if (!x_drawn || !std::isfinite(yv)) continue;
        xs.push_back(xv);
        ys.push_back(yv);
      }
    }
    if (xs.empty()) continue;
    expect_axis_holds(chart.x_ticks, xs, "x");
    expect_axis_holds(chart.y_ticks, ys, "y");
    // Suction on a logarithmic axis: whole decades only.
    if (chart.x_label.starts_with("-h") || chart.x_label.starts_with("-hp")) {
      ++suction_axes;
      EXPECT_TRUE(chart.x_ticks_decades) << chart.x_label;
    }
  }
  EXPECT_EQ(suction_axes, 9u);  // retention and conductivity of two point tables and two lists, and the pairs
}

TEST_F(ScriptedRun, ChartsParseAsXml) {
  const std::string xmllint = find_program("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint not found (Debian package libxml2-utils)";
  const auto charts = names_ending(".svg");
  ASSERT_EQ(charts.size(), 44u);
  std::string command = shell_quoted(xmllint) + " --noout";
  for (const std::string& name : charts) {
    command += ' ';
    command += shell_quoted((*tables_ / name).string());
  }
  const CommandResult check = run_command(command);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, "");
}

TEST_F(ScriptedRun, PageNamesEveryPassInOrder) {
  const std::string page = read_file(*tables_ / "index.html");
  std::size_t at = 0;
  const auto& passes = expected_passes();
  for (std::size_t n = 1; n <= passes.size(); ++n) {
    const std::string heading = "<h2><span class=\"nn\">" + pass_number(n) + "</span>" + passes[n - 1] + "</h2>";
    const std::size_t found = page.find(heading, at);
    ASSERT_NE(found, std::string::npos) << heading;
    at = found;
  }
  EXPECT_EQ(count(page, "<section>"), passes.size());
  EXPECT_TRUE(page.ends_with("<footer>" + std::to_string(passes.size()) + " passes.</footer>\n</body>\n</html>\n"));
  // Every file of the run is linked; the charts are inline.
  for (const std::string& name : file_names(*tables_)) {
    if (name != "index.html") {
      EXPECT_NE(page.find("<a href=\"" + name + "\">"), std::string::npos) << name;
    }
  }
  EXPECT_EQ(count(page, "<svg "), names_ending(".svg").size());
  // Inputs and results with their units.
  EXPECT_NE(page.find("<th scope=\"row\">groundwater depth</th><td class=\"v\">200</td><td>cm</td>"), std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">texture class</th><td class=\"v\">5</td><td>-</td>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

// The page in a real browser: it loads, holds every pass and every chart, every
// link leads to a file of the run, and the screenshots are not blank.
TEST_F(ScriptedRun, PageLoadsInABrowser) {
  const std::string chromium = find_program("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium not found (Debian package chromium)";
  const fs::path page = *tables_ / "index.html";
  TempDir profile;
  // With the browser's log on: a script error, a warning or a failed load on
  // the page would show as a CONSOLE line.
  const CommandResult dom =
      run_command(chromium_command(chromium, profile.path(), "--enable-logging=stderr --v=0 --dump-dom", page));
  ASSERT_EQ(dom.status, 0) << dom.output;
  EXPECT_EQ(dom.output.find(":CONSOLE"), std::string::npos) << dom.output;
  EXPECT_NE(dom.output.find("</html>"), std::string::npos);
  EXPECT_EQ(count(dom.output, "<section>"), expected_passes().size());
  EXPECT_EQ(count(dom.output, "<svg "), names_ending(".svg").size());
  EXPECT_NE(dom.output.find(std::to_string(expected_passes().size()) + " passes."), std::string::npos);
  static const std::regex link(R"(href="([^"]+)\")");
  std::size_t links = 0;
  for (auto it = std::sregex_iterator(dom.output.begin(), dom.output.end(), link); it != std::sregex_iterator(); ++it) {
    ++links;
    EXPECT_TRUE(fs::is_regular_file(*tables_ / std::string((*it)[1]))) << (*it)[1];
  }
  EXPECT_EQ(links, file_names(*tables_).size() - 1);
  for (const auto& [width, height] : {std::pair{1280, 900}, std::pair{390, 844}}) {
    const fs::path shot = profile.path() / ("shot-" + std::to_string(width) + ".png");
    TempDir shot_profile;
    const CommandResult run = run_command(chromium_command(
        chromium, shot_profile.path(),
        "--screenshot=" + shell_quoted(shot.string()) + " --window-size=" + std::to_string(width) + "," +
            std::to_string(height),
        page));
    ASSERT_EQ(run.status, 0) << run.output;
    const Image image = decode_png(read_file(shot));
    EXPECT_EQ(image.width, std::uint32_t(width));
    EXPECT_EQ(image.height, std::uint32_t(height));
#if QUILLO_HAVE_ZLIB
    ASSERT_EQ(image.error, "");
    EXPECT_GT(image.colours, 50u) << width;  // text, tables and coloured points, not a blank page
#endif
  }
}

// --- Failures --------------------------------------------------------------

TEST(TablesOption, DirectoryThatIsAFileEndsTheRunAtStartUp) {
  TempDir dir;
  const fs::path file = dir.path() / "taken";
  write_file(file, "keep me");
  const auto run = testing::run_quillo_with({"--tables", file.string()}, "report.txt\n6\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.diagnostics, "quillo: tables: '" + file.string() + "' exists and is not a directory\n");
  EXPECT_EQ(run.console, "");  // nothing read, nothing shown
  EXPECT_FALSE(run.report_exists);
  EXPECT_EQ(read_file(file), "keep me");

  const fs::path missing = dir.path() / "new" / "tables";
  const auto created = testing::run_quillo_with({"--tables=" + missing.string()}, "report.txt\n6\n");
  EXPECT_EQ(created.status, 0) << created.diagnostics;
  EXPECT_TRUE(fs::is_regular_file(missing / "index.html"));
  EXPECT_TRUE(read_file(missing / "index.html").ends_with("<footer>0 passes.</footer>\n</body>\n</html>\n"));
}

// A run whose tables cannot be written ends with the diagnostic and status 2;
// the report is the full run's up to that point, and every file written
// before the failure is as the full run writes it.
class ProgramOnFullDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    answers_ = read_file(kAnswersPath);
    full_ = testing::run_quillo_with({"--tables", full_dir_.path().string()}, answers_, "every.txt");
    ASSERT_EQ(full_.status, 0) << full_.diagnostics;
  }

  // The run into `dir`, which fails: the file it names in the diagnostic.
  std::string failing_run(const fs::path& dir, const testing::RunResult& run) {
    EXPECT_EQ(run.status, 2);
    static const std::regex message(R"(quillo: tables: cannot (write|create) '([^']+)': No space left on device\n)");
    std::smatch m;
    EXPECT_TRUE(std::regex_match(run.diagnostics, m, message)) << run.diagnostics;
    EXPECT_TRUE(run.report_exists);
    EXPECT_FALSE(run.report.empty());
    EXPECT_EQ(full_.report.substr(0, run.report.size()), run.report) << "not the full run's report up to the end";
    const std::string failed = m.size() > 2 ? fs::path(std::string(m[2])).filename().string() : "";
    // The pass that failed may have left its other files short; the page
    // stops before that pass.
    for (const std::string& name : file_names(dir)) {
      if (name == failed) continue;  // perhaps /dev/full, which reads without end
      const std::string written = read_file(dir / name);
      const std::string whole = read_file(full_dir_.path() / name);
      if (name == "index.html" || name.substr(0, 3) == failed.substr(0, 3)) {
        EXPECT_EQ(whole.substr(0, written.size()), written) << name << " up to the failure";
      } else {
        EXPECT_EQ(written, whole) << name;
      }
    }
    return failed;
  }

  std::string answers_;
  TempDir full_dir_;
  testing::RunResult full_;
};

// A file of the run on /dev/full: its writes fail as on a full disk.
TEST_F(ProgramOnFullDevice, TableOnDevFull) {
  TempDir dir;
  fs::create_symlink("/dev/full", dir.path() / "10-internal-drainage-days.csv");
  const auto run = testing::run_quillo_with({"--tables", dir.path().string()}, answers_, "every.txt");
  EXPECT_EQ(failing_run(dir.path(), run), "10-internal-drainage-days.csv");
  // The table fails when its pass ends, as the next depth is answered: all of
  // its 30 days are in the report, the next depth's block is not.
  EXPECT_NE(run.report.find("   30.00     "), std::string::npos);
  EXPECT_EQ(run.report.find("Groundwater depth 200. cm"), std::string::npos);
  const std::string page = read_file(dir.path() / "index.html");
  EXPECT_NE(page.find("<span class=\"nn\">09</span>Evaporation</h2>"), std::string::npos);
  EXPECT_EQ(page.find("<span class=\"nn\">10</span>"), std::string::npos);
}

// A real small file system that fills up (needs the right to mount).
TEST_F(ProgramOnFullDevice, SmallFileSystemFillsUp) {
  TempDir dir;
  if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=160k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); the /dev/full test covers the path";
  }
  struct Unmount {
    const fs::path& at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{dir.path()};
  const auto run = testing::run_quillo_with({"--tables", dir.path().string()}, answers_, "every.txt");
  EXPECT_FALSE(failing_run(dir.path(), run).empty());
  EXPECT_LT(run.report.size(), full_.report.size());
}

// A table of a million rows (further infiltration times) streams to its CSV;
// the process needs no more memory than for a thousand rows.
TEST(TablesOption, MillionRowTableInBoundedMemory) {
  const std::string gnu_time = find_program("time");
  if (gnu_time.empty()) GTEST_SKIP() << "GNU time not found (Debian package time): peak memory not measured";
  const auto answers = [](int rows) {
    std::string text = "r.txt\n1\n1\n0\n0\n0\n0.05 0.40\n0.02 1.5\n0.5\n100\n1\n0\n2\n8\n-100\n0\n0\n1\n";
    for (int i = 0; i < rows; ++i) text += std::to_string(i % 1000 + 1) + "\n";
    return text + "-1\n0\n6\n";
  };
  TempDir dir;
  const auto run = [&](int rows) {
    write_file(dir.path() / "answers", answers(rows));
    const MeasuredRun measured = run_measured({"--tables", "out"}, dir.path() / "answers", dir.path(), gnu_time);
    EXPECT_EQ(measured.status, 0) << measured.diagnostics;
    return measured;
  };
  const MeasuredRun small = run(1000);
  const MeasuredRun large = run(1'000'000);
  const std::string csv = read_file(dir.path() / "out" / "02-infiltration-times.csv");
  EXPECT_EQ(count(csv, "\n"), 1'000'001u);
  EXPECT_GT(csv.rfind("\n1000,"), csv.size() - 80);  // the last time typed
  const std::string svg = read_file(dir.path() / "out" / "02-infiltration-times.svg");
  EXPECT_NE(svg.find("of 1000000 rows, evenly thinned"), std::string::npos);
  EXPECT_LT(svg.size(), 400'000u);
  // 1000 times the rows, the same memory: less than 4 MB more, whatever a row costs.
  EXPECT_LT(large.peak_rss_kb - small.peak_rss_kb, 4096) << small.peak_rss_kb << " KB, " << large.peak_rss_kb << " KB";
#if !defined(__SANITIZE_ADDRESS__)
  // And the whole process stays small (AddressSanitizer's shadow memory does not).
  EXPECT_LT(large.peak_rss_kb, 32 * 1024) << large.peak_rss_kb << " KB";
#endif
}

}  // namespace
}  // namespace quillo::tables
