#include "tables/directory_sink.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/mount.h>

#include "tables_support.hpp"

namespace quillo::tables {
namespace {

using namespace test_support;
namespace fs = std::filesystem;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const TableSpec kProfile{.what = "profile",
                         .title = "Head profile",
                         .columns = {{"x", "m"}, {"H", "m"}, {"Q", "m2/d"}},
                         .charts = {LineChart{.what = "head", .x = {.column = 0}, .series = {1}},
                                    LineChart{.what = "flow", .x = {.column = 0}, .series = {2}}}};

TEST(DirectorySink, FilesInRunOrder) {
  TempDir dir;
  {
    DirectorySink sink(dir.path());
    write_sample_run(sink);
  }
  const std::vector<std::string> expected = {
      "01-hydraulic-functions-of-pressure-head-conductivity.svg",
      "01-hydraulic-functions-of-pressure-head-functions.csv",
      "01-hydraulic-functions-of-pressure-head-retention.svg",
      "01-hydraulic-functions-of-pressure-head-values.csv",
      "02-internal-drainage-days.csv",
      "02-internal-drainage-days.svg",
      "02-internal-drainage-values.csv",
      "03-solute-plume-plume.csv",
      "03-solute-plume-plume.svg",
      "03-solute-plume-values.csv",
      "04-steady-state-drain-spacing-values.csv",
      "05-ponded-infiltration-infiltration.csv",
      "05-ponded-infiltration-infiltration.svg",
      "index.html"};
  EXPECT_EQ(file_names(dir.path()), expected);
}

// Headings with units, full precision, non-finite values by name, the report's row order.
TEST(DirectorySink, CsvHoldsEveryRowAtFullPrecision) {
  TempDir dir;
  DirectorySink sink(dir.path());
  sink.begin_pass("Horizontal flow");
  sink.input("recharge", 500, "mm/a");
  sink.input("boundary, left", 0.1, "m");
  sink.result("divide", 123.45678901234567, "m");
  Table profile = sink.open(kProfile);
  profile.row({0, 10.5, 0.1});
  profile.row({1.0 / 3, kNan, kInf});
  profile.row({2, -kInf, double(0.63662f)});
  profile.row({-0.0, 1e-300, 1.7976931348623157e308});
  sink.finish();
  EXPECT_EQ(read_file(dir.path() / "01-horizontal-flow-profile.csv"),
            "x (m),H (m),Q (m2/d)\n"
            "0,10.5,0.1\n"
            "0.3333333333333333,nan,inf\n"
            "2,-inf,0.6366199851036072\n"
            "-0,1e-300,1.7976931348623157e+308\n");
  EXPECT_EQ(read_file(dir.path() / "01-horizontal-flow-values.csv"),
            "kind,name,value,unit\n"
            "input,recharge,500,mm/a\n"
            "input,\"boundary, left\",0.1,m\n"
            "result,divide,123.45678901234567,m\n");
  // Two charts of one table, each saying what it left out.
  const std::string head = read_file(dir.path() / "01-horizontal-flow-head.svg");
  const std::string flow = read_file(dir.path() / "01-horizontal-flow-flow.svg");
  EXPECT_NE(head.find("2 points not finite, left out."), std::string::npos);
  EXPECT_NE(flow.find("1 point not finite, left out."), std::string::npos);
  EXPECT_NE(head.find(">H (m)</text>"), std::string::npos);
  EXPECT_NE(flow.find(">Q (m2/d)</text>"), std::string::npos);
}

// A write that holds several rows (a report record of many pairs) is split by
// the width of the table.
TEST(DirectorySink, RowsOfOneWriteSplitByTheWidth) {
  TempDir dir;
  DirectorySink sink(dir.path());
  sink.begin_pass("Horizontal flow");
  Table profile = sink.open(kProfile);
  EXPECT_EQ(profile.width(), 3u);
  const double values[] = {0, 1, 2, 3, 4, 5, 6};
  profile.rows(std::span<const double>(values, 6));
  EXPECT_THROW(profile.rows(values), std::logic_error);  // one value left over
  sink.finish();
  EXPECT_EQ(read_file(dir.path() / "01-horizontal-flow-profile.csv"), "x (m),H (m),Q (m2/d)\n0,1,2\n3,4,5\n");
}

TEST(DirectorySink, PageShowsEveryPassInOrder) {
  TempDir dir;
  {
    DirectorySink sink(dir.path());
    write_sample_run(sink);
  }
  const std::string page = read_file(dir.path() / "index.html");
  const std::vector<std::string> passes = {
      "<span class=\"nn\">01</span>Hydraulic functions of pressure head</h2>",
      "<span class=\"nn\">02</span>Internal drainage</h2>", "<span class=\"nn\">03</span>Solute plume</h2>",
      "<span class=\"nn\">04</span>Steady-state drain spacing</h2>",
      "<span class=\"nn\">05</span>Ponded infiltration</h2>"};
  std::size_t at = 0;
  for (const std::string& pass : passes) {
    const std::size_t found = page.find(pass, at);
    ASSERT_NE(found, std::string::npos) << pass;
    at = found;
  }
  // Inputs and results with their units, the drain spacing rounded for
  // reading (its values file keeps every digit).
  EXPECT_NE(page.find("<tr><th scope=\"row\">groundwater depth</th><td class=\"v\">150</td><td>cm</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"v\">24.6154</td><td>m</td>"), std::string::npos);
  EXPECT_EQ(page.find("24.615384615384617"), std::string::npos);
  // Every chart inline, and a link to every file but the page itself.
  EXPECT_EQ(count(page, "<svg "), 5u);
  for (const std::string& name : file_names(dir.path())) {
    if (name == "index.html") continue;
    EXPECT_NE(page.find("<a href=\"" + name + "\">"), std::string::npos) << name;
  }
  // Static: no scripts, nothing fetched; the only address is the SVG namespace.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);
  EXPECT_EQ(count(page, "http"), count(page, "xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
  EXPECT_NE(page.find("@media"), std::string::npos);
  EXPECT_TRUE(page.ends_with("<footer>5 passes.</footer>\n</body>\n</html>\n"));
}

TEST(DirectorySink, SameRunSameBytes) {
  TempDir first;
  TempDir second;
  {
    DirectorySink a(first.path());
    write_sample_run(a);
  }
  {
    DirectorySink b(second.path());
    write_sample_run(b);
  }
  const auto names = file_names(first.path());
  ASSERT_EQ(names, file_names(second.path()));
  for (const std::string& name : names) {
    EXPECT_EQ(read_file(first.path() / name), read_file(second.path() / name)) << name;
  }
}

// A run into the directory of an earlier, longer run: each file is the new
// run's, with nothing of the old one after it, and the old files are replaced,
// not rewritten (a hard link to one still reads the earlier run).
TEST(DirectorySink, EarlierRunsFilesAreReplaced) {
  TempDir fresh;
  TempDir reused;
  {
    DirectorySink a(fresh.path());
    write_sample_run(a);
  }
  const auto names = file_names(fresh.path());
  const std::string longer(100000, 'x');
  for (const std::string& name : names) write_file(reused.path() / name, longer);
  fs::create_hard_link(reused.path() / names.front(), reused.path() / "kept");
  {
    DirectorySink b(reused.path());
    write_sample_run(b);
  }
  for (const std::string& name : names) {
    EXPECT_EQ(read_file(reused.path() / name), read_file(fresh.path() / name)) << name;
  }
  EXPECT_EQ(read_file(reused.path() / "kept"), longer);
}

TEST(DirectorySink, EveryChartParsesAsXml) {
  const std::string xmllint = find_program("xmllint");
  if (xmllint.empty()) GTEST_SKIP() << "xmllint not found (Debian package libxml2-utils)";
  TempDir dir;
  {
    DirectorySink sink(dir.path());
    write_sample_run(sink);
  }
  std::size_t charts = 0;
  for (const std::string& name : file_names(dir.path())) {
    if (!name.ends_with(".svg")) continue;
    ++charts;
    const CommandResult check = run_command(shell_quoted(xmllint) + " --noout " + shell_quoted((dir.path() / name).string()));
    EXPECT_EQ(check.status, 0) << name << "\n" << check.output;
    EXPECT_EQ(check.output, "") << name;
  }
  EXPECT_EQ(charts, 5u);
}

// The plotted range holds the data: the sample's suctions run from 1 to 15001
// cm, so the log axis runs from 1 to 10^5; the conductivity spans decades below 30.
TEST(DirectorySink, ChartAxesHoldTheData) {
  TempDir dir;
  {
    DirectorySink sink(dir.path());
    write_sample_run(sink);
  }
  const std::string retention = read_file(dir.path() / "01-hydraulic-functions-of-pressure-head-retention.svg");
  EXPECT_NE(retention.find(">1</text>"), std::string::npos);
  EXPECT_NE(retention.find(">10<tspan dy=\"-5\" font-size=\"9\">5</tspan>"), std::string::npos);
  EXPECT_NE(retention.find(">suction -h (cm)</text>"), std::string::npos);
  const std::string days = read_file(dir.path() / "02-internal-drainage-days.svg");
  EXPECT_NE(days.find("2 points not finite, left out."), std::string::npos);
  const std::string plume = read_file(dir.path() / "03-solute-plume-plume.svg");
  EXPECT_EQ(count(plume, "<rect") - 50 - 3, 240u);  // 30 x 8 cells besides the scale's bands and three frames
}

// A grid's cells that cannot be coloured are counted over every row, per map.
TEST(DirectorySink, ColourMapsSayWhatTheyLeaveBlank) {
  TempDir dir;
  const TableSpec grid{.what = "grid",
                       .title = "Plume",
                       .columns = {{"x", "m"}, {"c at y=0 m", "kg/m3"}, {"c at y=1 m", "kg/m3"}},
                       .charts = {ColourMap{.what = "linear", .y_values = {0, 1}, .y = {"y", "m"}, .value = {"c", "kg/m3"}},
                                  ColourMap{.what = "log",
                                            .y_values = {0, 1},
                                            .y = {"y", "m"},
                                            .value = {"c", "kg/m3"},
                                            .scale = Scale::log}}};
  {
    DirectorySink sink(dir.path());
    sink.begin_pass("Solute plume");
    Table table = sink.open(grid);
    table.row({0, 0.5, 0});
    table.row({1, kNan, 0.25});
    table.row({kInf, 0.1, 0.2});
    table.row({3, 0.125, -kInf});
  }
  const std::string linear = read_file(dir.path() / "01-solute-plume-linear.svg");
  const std::string log = read_file(dir.path() / "01-solute-plume-log.svg");
  EXPECT_NE(linear.find("4 cells not finite, left blank."), std::string::npos);
  EXPECT_NE(log.find("4 cells not finite, left blank."), std::string::npos);
  EXPECT_NE(log.find("1 cell at or below zero, left blank on the logarithmic scale."), std::string::npos);
  const auto cells = [](const std::string& svg) {
    const std::size_t from = svg.find("<g ");
    return count(svg.substr(from, svg.find("</g>") - from), "<rect");
  };
  EXPECT_EQ(cells(linear), 4u);  // rows 0, 1, 3 without their non-finite cells
  EXPECT_EQ(cells(log), 3u);
}

TEST(DirectorySink, LongTableStreamsAndChartIsThinned) {
  TempDir dir;
  const std::uint64_t rows = 1'000'000;
  {
    DirectorySink sink(dir.path(), 1000);
    sink.begin_pass("Unit-gradient drainage");
    const TableSpec spec{.what = "storage",
                         .title = "Storage over time",
                         .columns = {{"t", "d"}, {"W", "cm"}},
                         .charts = {LineChart{.x = {.column = 0}, .series = {1}}}};
    Table table = sink.open(spec);
    for (std::uint64_t i = 0; i < rows; ++i) table.row({double(i), 100 / (1 + 0.001 * double(i))});
    sink.finish();
  }
  const std::string csv = read_file(dir.path() / "01-unit-gradient-drainage-storage.csv");
  EXPECT_EQ(count(csv, "\n"), rows + 1);
  EXPECT_TRUE(csv.ends_with("\n999999,0.0999001997004992\n"));
  const std::string svg = read_file(dir.path() / "01-unit-gradient-drainage-storage.svg");
  // The series is the last polyline, after the legend's sample line.
  const std::size_t at = svg.rfind("<polyline ");
  ASSERT_NE(at, std::string::npos);
  const std::string series = svg.substr(at, svg.find("/>", at) - at);
  const std::size_t drawn = count(series, ",");
  EXPECT_LE(drawn, 1001u);
  EXPECT_GE(drawn, 500u);
  EXPECT_NE(svg.find("Drawn from 978 of 1000000 rows, evenly thinned: every 1024th row and the last."),
            std::string::npos);
  EXPECT_NE(svg.find(">1000000</text>"), std::string::npos);  // the axis reaches the last row
  EXPECT_NE(read_file(dir.path() / "index.html").find("(1000000 rows)"), std::string::npos);
}

TEST(DirectorySink, DirectoryIsCreatedOrMustBeOne) {
  TempDir dir;
  const fs::path nested = dir.path() / "a" / "b";
  { DirectorySink sink(nested); }
  EXPECT_TRUE(fs::is_regular_file(nested / "index.html"));

  const fs::path file = dir.path() / "plain";
  write_file(file, "keep me");
  try {
    DirectorySink sink(file);
    FAIL() << "a file taken for the directory";
  } catch (const ExportError& error) {
    EXPECT_EQ(std::string(error.what()), "tables: '" + file.string() + "' exists and is not a directory");
  }
  EXPECT_EQ(read_file(file), "keep me");

  EXPECT_THROW(DirectorySink(file / "below"), ExportError);  // below a file: cannot be created
  EXPECT_THROW(make_sink(file), ExportError);
}

// A sink whose one file is /dev/full: every write to it fails as on a full disk.
class FullDevice : public ::testing::Test {
 protected:
  void full_at(const std::string& name) { fs::create_symlink("/dev/full", dir.path() / name); }

  // Pass 1 is complete; pass 2 opens the profile and adds `rows` rows.
  void two_passes(DirectorySink& sink, int rows) {
    sink.begin_pass("Horizontal flow");
    sink.result("divide", 12.5, "m");
    Table first = sink.open(kProfile);
    first.row({0, 1, 2});
    sink.end_pass();
    sink.begin_pass("Well flow");
    Table second = sink.open(kProfile);
    for (int i = 0; i < rows; ++i) second.row({double(i), 1.5, 2.5});
  }

  // What pass 1 left stays complete after the failure in pass 2.
  void expect_first_pass_kept() {
    EXPECT_EQ(read_file(dir.path() / "01-horizontal-flow-profile.csv"), "x (m),H (m),Q (m2/d)\n0,1,2\n");
    EXPECT_NE(read_file(dir.path() / "01-horizontal-flow-head.svg").find("</svg>"), std::string::npos);
    EXPECT_NE(read_file(dir.path() / "index.html").find("Horizontal flow</h2>"), std::string::npos);
  }

  TempDir dir;
};

TEST_F(FullDevice, LongTableFailsWhileStreaming) {
  full_at("02-well-flow-profile.csv");
  DirectorySink sink(dir.path());
  try {
    two_passes(sink, 100000);
    FAIL() << "the rows went nowhere without an error";
  } catch (const ExportError& error) {
    EXPECT_EQ(std::string(error.what()), "tables: cannot write '" + (dir.path() / "02-well-flow-profile.csv").string() +
                                             "': " + std::strerror(ENOSPC));
  }
  EXPECT_TRUE(sink.stopped());
  // Stopped: the rest of the run goes on without further errors.
  EXPECT_NO_THROW(sink.result("spacing", 1, "m"));
  EXPECT_NO_THROW(sink.end_pass());
  EXPECT_NO_THROW(sink.finish());
  expect_first_pass_kept();
}

TEST_F(FullDevice, ShortTableFailsWhenItsPassEnds) {
  full_at("02-well-flow-profile.csv");
  DirectorySink sink(dir.path());
  two_passes(sink, 3);  // buffered: nothing has failed yet
  EXPECT_THROW(sink.end_pass(), ExportError);
  EXPECT_TRUE(sink.stopped());
  expect_first_pass_kept();
}

TEST_F(FullDevice, ChartFailsWhenItsTableCloses) {
  full_at("02-well-flow-flow.svg");
  DirectorySink sink(dir.path());
  two_passes(sink, 3);
  EXPECT_THROW(sink.begin_pass("next"), ExportError);  // ends pass 2, whose chart cannot be written
  expect_first_pass_kept();
}

TEST_F(FullDevice, PageFailsAtStartUp) {
  full_at("index.html");
  EXPECT_THROW(DirectorySink sink(dir.path()), ExportError);
}

TEST_F(FullDevice, FileThatCannotBeCreated) {
  fs::create_directory(dir.path() / "02-well-flow-profile.csv");  // a directory in the way
  DirectorySink sink(dir.path());
  try {
    two_passes(sink, 1);
    FAIL() << "no error";
  } catch (const ExportError& error) {
    EXPECT_NE(std::string(error.what()).find("tables: cannot create '"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(std::strerror(EISDIR)), std::string::npos) << error.what();
  }
  expect_first_pass_kept();
}

// A real small file system that fills up (needs the right to mount, as root has).
TEST(DirectorySinkOnTmpfs, DiskFull) {
  TempDir dir;
  if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); the /dev/full tests cover the path";
  }
  struct Unmount {
    const fs::path& at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{dir.path()};
  std::string first_csv;
  try {
    DirectorySink sink(dir.path());
    sink.begin_pass("Horizontal flow");
    Table first = sink.open(kProfile);
    first.row({0, 1, 2});
    sink.end_pass();
    first_csv = read_file(dir.path() / "01-horizontal-flow-profile.csv");
    sink.begin_pass("Well flow");
    Table second = sink.open(kProfile);
    for (int i = 0; i < 1'000'000; ++i) second.row({double(i), 1.5, 2.5});
    sink.finish();
    FAIL() << "256 KB took every row";
  } catch (const ExportError& error) {
    EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos) << error.what();
  }
  EXPECT_EQ(read_file(dir.path() / "01-horizontal-flow-profile.csv"), "x (m),H (m),Q (m2/d)\n0,1,2\n");
  EXPECT_NE(read_file(dir.path() / "index.html").find("Horizontal flow</h2>"), std::string::npos);
}

TEST(DirectorySink, ProgramFaultsAreLogicErrors) {
  TempDir dir;
  DirectorySink sink(dir.path());
  EXPECT_THROW(sink.open(kProfile), std::logic_error);  // outside a pass
  sink.begin_pass("Faults");
  Table table = sink.open(kProfile);
  EXPECT_THROW(table.row({1, 2}), std::logic_error);
  table.close();
  EXPECT_THROW(table.row({1, 2, 3}), std::logic_error);
  const TableSpec wrong{.what = "wrong", .columns = {{"x", "m"}}, .charts = {LineChart{.series = {1}}}};
  EXPECT_THROW(sink.open(wrong), std::logic_error);
  const TableSpec grid{.what = "grid", .columns = {{"x", "m"}, {"c", "kg/m3"}},
                       .charts = {ColourMap{.y_values = {0, 1}}}};
  EXPECT_THROW(sink.open(grid), std::logic_error);
  EXPECT_FALSE(sink.stopped());
}

// Same names in one pass get numbered; the next pass starts afresh.
TEST(DirectorySink, NamesUniqueWithinAPass) {
  TempDir dir;
  DirectorySink sink(dir.path());
  sink.begin_pass("Step input: breakthrough!");
  sink.open(kProfile).close();
  sink.open(kProfile).close();
  sink.begin_pass("Step input: breakthrough!");
  sink.open(kProfile);
  sink.finish();
  EXPECT_EQ(file_names(dir.path()),
            (std::vector<std::string>{"01-step-input-breakthrough-flow-2.svg", "01-step-input-breakthrough-flow.svg",
                                      "01-step-input-breakthrough-head-2.svg", "01-step-input-breakthrough-head.svg",
                                      "01-step-input-breakthrough-profile-2.csv",
                                      "01-step-input-breakthrough-profile.csv", "02-step-input-breakthrough-flow.svg",
                                      "02-step-input-breakthrough-head.svg", "02-step-input-breakthrough-profile.csv",
                                      "index.html"}));
  const std::string empty = read_file(dir.path() / "02-step-input-breakthrough-head.svg");
  EXPECT_NE(empty.find("The table has no rows."), std::string::npos);
}

// A batch's sink per thread: passes numbered by their run and as wide as the
// batch's largest number, no charts, no values files, and the page's
// sections handed back instead of written. The CSV files are the same bytes
// as those of the plain sink.
TEST(DirectorySink, BatchOptions) {
  TempDir plain_dir;
  TempDir batch_dir;
  const auto pass = [](DirectorySink& sink) {
    sink.begin_pass("Horizontal flow");
    sink.input("recharge", 500, "mm/a");
    sink.result("divide", 0.1, "m");
    Table profile = sink.open(kProfile);
    profile.row({0, 10.5, 0.1});
    profile.row({1, 11, 0.2});
    sink.end_pass();
  };
  {
    DirectorySink plain(plain_dir.path());
    pass(plain);
    plain.finish();
  }
  const DirectoryOptions options{.charts = false,
                                 .values_files = false,
                                 .page = DirectoryOptions::Page::sections,
                                 .number_digits = 4};
  DirectorySink sink(batch_dir.path(), options);
  sink.number_next_pass(37);
  pass(sink);
  const std::string section = sink.take_section();
  EXPECT_TRUE(sink.take_section().empty());
  sink.number_next_pass(5);
  pass(sink);
  sink.finish();
  EXPECT_EQ(file_names(batch_dir.path()),
            (std::vector<std::string>{"0005-horizontal-flow-profile.csv", "0037-horizontal-flow-profile.csv"}));
  EXPECT_EQ(read_file(batch_dir.path() / "0037-horizontal-flow-profile.csv"),
            read_file(plain_dir.path() / "01-horizontal-flow-profile.csv"));
  EXPECT_NE(section.find("<span class=\"nn\">0037</span>Horizontal flow</h2>"), std::string::npos);
  EXPECT_NE(section.find("0037-horizontal-flow-profile.csv</a> (2 rows)"), std::string::npos) << section;
  EXPECT_EQ(section.find(".svg"), std::string::npos);
  EXPECT_EQ(section.find("values.csv"), std::string::npos);
}

TEST(NullSink, TakesEverythingAndWritesNothing) {
  const auto sink = make_sink(std::nullopt);
  EXPECT_FALSE(sink->enabled());
  sink->begin_pass("Anything");
  sink->input("x", 1, "m");
  Table table = sink->open(kProfile);
  EXPECT_FALSE(table.enabled());
  table.row({1, 2});  // not even checked
  table.close();
  sink->finish();
  TempDir dir;
  EXPECT_TRUE(make_sink(dir.path())->enabled());
}

}  // namespace
}  // namespace quillo::tables
