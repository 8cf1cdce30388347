// The dialogue's link to the run's tables: a report write that takes a table
// writes the same records and hands its items to the table as rows; a failing
// export ends the run as a failing report write does, keeping the report.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/dialogue.hpp"
#include "tests/support/transcript.hpp"

namespace quillo {
namespace {

// A sink that keeps what it is given, and fails on request.
class RecordingSink final : public tables::Sink {
 public:
  RecordingSink() : Sink(true) {}

  void begin_pass(std::string_view calculator) override {
    if (fail_at_pass) throw tables::ExportError("tables: cannot create 'pass': No space left on device");
    log.push_back("pass " + std::string(calculator));
  }
  void input(std::string_view name, double value, std::string_view unit) override {
    log.push_back("input " + std::string(name) + " " + std::to_string(value) + " " + std::string(unit));
  }
  void result(std::string_view name, double value, std::string_view unit) override {
    log.push_back("result " + std::string(name) + " " + std::to_string(value) + " " + std::string(unit));
  }
  void end_pass() override { log.push_back("end"); }
  void finish() override { log.push_back("finish"); }

  std::vector<std::vector<double>> rows;
  std::vector<std::string> log;
  bool fail_at_pass = false;
  bool fail_at_row = false;

 private:
  std::uint64_t open_table(const tables::TableSpec& spec) override {
    log.push_back("open " + spec.what);
    return 7;
  }
  void add_row(std::uint64_t table, std::span<const double> values) override {
    if (fail_at_row) throw tables::ExportError("tables: cannot write 'rows.csv': No space left on device");
    EXPECT_EQ(table, 7u);
    rows.emplace_back(values.begin(), values.end());
  }
  void close_table(std::uint64_t) override { log.push_back("close"); }
};

const ProgramFormat kRow("(2X,F6.2,4X,I2,7X,F8.5)");
const ProgramFormat kPairs("(3(1X,F4.2,2X,F6.1,10X))");

const tables::TableSpec kDays{.what = "days", .columns = {{"t", "d"}, {"iterations", "-"}, {"theta", "cm3/cm3"}}};
const tables::TableSpec kHeights{.what = "heights", .columns = {{"q", "cm/d"}, {"z", "cm"}}};

// A dialogue with a report in a fresh file, removed afterwards.
class Exports : public ::testing::Test {
 protected:
  Exports() {
    report_path_ = (std::filesystem::temp_directory_path() / "quillo-dialogue-XXXXXX").string();
    const int fd = ::mkstemp(report_path_.data());
    if (fd >= 0) ::close(fd);
    io.open_report(report_path_);
  }
  ~Exports() override { std::filesystem::remove(report_path_); }

  std::string report() {
    io.flush();
    return testing::read_file(report_path_);
  }

  std::string report_path_;
  std::istringstream in_;
  std::ostringstream console;
  std::ostringstream diagnostics;
  Dialogue io{in_, console, diagnostics};
};

TEST_F(Exports, ReportRowsAreTableRows) {
  EXPECT_FALSE(io.exporting());  // a NullSink until the program gives a sink
  tables::Table none = io.open_table(kDays);
  io.show_and_report(kRow, {1.0, std::int32_t(3), 0.25}, none);
  const std::string plain = report();

  RecordingSink sink;
  io.export_tables(sink);
  EXPECT_TRUE(io.exporting());
  io.begin_pass("Internal drainage");
  io.input("groundwater depth", 150, "cm");
  tables::Table days = io.open_table(kDays);
  io.show_and_report(kRow, {1.0, std::int32_t(3), 0.25}, days);
  io.report_and_show(kRow, {2.0, std::int32_t(31), 1.0 / 3}, days);
  io.result("equilibrium storage", 40.5, "cm");
  tables::Table heights;
  io.open_table_once(heights, kHeights);
  io.open_table_once(heights, kHeights);  // open already: the same table
  io.report(kPairs, {0.02, 10.5, 0.04, 7.25, 0.06, 5.0}, heights);
  io.close_table(days);
  io.end_pass();
  io.finish_tables();

  // The same records as without the export, the rows from the same items.
  EXPECT_EQ(report(), plain + plain + "    2.00    31        0.33333\n" +
                          " 0.02    10.5           0.04     7.2           0.06     5.0\n");
  EXPECT_EQ(console.str(), "    1.00     3        0.25000\n    1.00     3        0.25000\n"
                           "    2.00    31        0.33333\n");
  EXPECT_EQ(sink.rows, (std::vector<std::vector<double>>{
                           {1, 3, 0.25}, {2, 31, 1.0 / 3}, {0.02, 10.5}, {0.04, 7.25}, {0.06, 5}}));
  EXPECT_EQ(sink.log, (std::vector<std::string>{"pass Internal drainage", "input groundwater depth 150.000000 cm",
                                                "open days", "result equilibrium storage 40.500000 cm",
                                                "open heights", "close", "end", "finish"}));
}

// The record of the failing write is in the report; the run ends with status 2.
TEST_F(Exports, FailingRowEndsTheRunAndKeepsTheReport) {
  RecordingSink sink;
  io.export_tables(sink);
  tables::Table days = io.open_table(kDays);
  io.report(kRow, {1.0, std::int32_t(3), 0.25}, days);
  sink.fail_at_row = true;
  try {
    io.report(kRow, {2.0, std::int32_t(4), 0.5}, days);
    FAIL() << "the failing export went unnoticed";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, 2);
  }
  EXPECT_EQ(diagnostics.str(), "quillo: tables: cannot write 'rows.csv': No space left on device\n");
  EXPECT_EQ(testing::read_file(report_path_), "    1.00     3        0.25000\n    2.00     4        0.50000\n");
}

TEST_F(Exports, FailingPassEndsTheRun) {
  RecordingSink sink;
  sink.fail_at_pass = true;
  io.export_tables(sink);
  io.report(kRow, {1.0, std::int32_t(3), 0.25});
  EXPECT_THROW(io.begin_pass("Internal drainage"), RunEnd);
  EXPECT_EQ(diagnostics.str(), "quillo: tables: cannot create 'pass': No space left on device\n");
  EXPECT_EQ(testing::read_file(report_path_), "    1.00     3        0.25000\n");
}

}  // namespace
}  // namespace quillo
