// The console dialogue and the report: list-directed prompts, formatted writes
// to either sink, and list-directed reads. A failing read, the end of input or
// a report that cannot be written ends the run with status 2. The console
// engine (this folder) knows nothing of soils; everything above includes it.
//
// The dialogue also carries the run's computed tables (`--tables DIR`, the
// tables/ module below it): the passes of the calculators with their inputs
// and single results, and tables whose rows are the items of report writes,
// so that a table holds exactly the rows of the report. Without an export
// the sink is a NullSink and a row costs one test. A failing export ends the
// run as a failing report write does.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/format.hpp"
#include "console/list_input.hpp"
#include "console/list_output.hpp"
#include "core/schema.hpp"
#include "tables/sink.hpp"

namespace quillo {

// Thrown to end the run; caught by run_program, which returns the status.
struct RunEnd {
  int status;
};

class Dialogue {
 public:
  Dialogue(std::istream& in, std::ostream& console, std::ostream& diagnostics);
  Dialogue(LineSource& answers, std::ostream& console, std::ostream& diagnostics);

  // Start-up: the file-name line under (A12), and the report opened under it
  // with trailing blanks removed (created or overwritten).
  std::string read_file_name();
  void open_report(const std::string& name);
  // The report under a path given in full (the command line): no trimming.
  void open_report_path(const std::string& path);

  // One list-directed console line.
  void say(std::initializer_list<ListItem> items);
  void say(std::span<const ListItem> items);

  // Formatted writes to the console and to the report.
  void show(const ProgramFormat& format, std::initializer_list<FormatItem> items = {});
  void show(const ProgramFormat& format, std::span<const FormatItem> items);
  void report(const ProgramFormat& format, std::initializer_list<FormatItem> items = {});
  void report(const ProgramFormat& format, std::span<const FormatItem> items);

  // The same records to both sinks: to the console and then to the report,
  // or to the report and then to the console.
  void show_and_report(const ProgramFormat& format, std::initializer_list<FormatItem> items = {});
  void show_and_report(const ProgramFormat& format, std::span<const FormatItem> items);
  void report_and_show(const ProgramFormat& format, std::initializer_list<FormatItem> items = {});
  void report_and_show(const ProgramFormat& format, std::span<const FormatItem> items);

  // The same writes whose items are also rows of `rows`, each row the table's
  // width of items in order (one row per write for most tables). The row is
  // added after the report record is written.
  void report(const ProgramFormat& format, std::initializer_list<FormatItem> items, tables::Table& rows);
  void report(const ProgramFormat& format, std::span<const FormatItem> items, tables::Table& rows);
  void show_and_report(const ProgramFormat& format, std::initializer_list<FormatItem> items, tables::Table& rows);
  void show_and_report(const ProgramFormat& format, std::span<const FormatItem> items, tables::Table& rows);
  void report_and_show(const ProgramFormat& format, std::initializer_list<FormatItem> items, tables::Table& rows);
  void report_and_show(const ProgramFormat& format, std::span<const FormatItem> items, tables::Table& rows);

  // The export of the run's tables; a NullSink until one is given. The sink
  // must outlive the dialogue's use of it.
  void export_tables(tables::Sink& sink) { tables_ = &sink; }
  [[nodiscard]] bool exporting() const { return tables_->enabled(); }

  // A pass of a calculator (named for people: "Internal drainage"), begun
  // where the answer that starts it has been read; it ends at the next pass,
  // at end_pass() or at the end of the run.
  void begin_pass(std::string_view calculator);
  // What the pass was given and what it found, with their units.
  void input(std::string_view name, double value, std::string_view unit);
  void result(std::string_view name, double value, std::string_view unit);
  // The same under the label and unit of the calculator's schema.
  void input(const core::InputSpec& spec, double value) { input(spec.shown(), value, spec.unit); }
  void result(const core::ResultSpec& spec, double value) { result(spec.shown(), value, spec.unit); }
  // A table of the current pass, declared once by the calculator.
  [[nodiscard]] tables::Table open_table(const tables::TableSpec& spec);
  // The same for a table of look-ups that appears with its first row: opens
  // `table` unless it is open already.
  void open_table_once(tables::Table& table, const tables::TableSpec& spec);
  void close_table(tables::Table& table);
  void end_pass();
  // The end of the run: the last pass ended and the page completed.
  void finish_tables();

  // A list-directed read of one value per item (std::int32_t& or double&).
  // `what` names the read in the diagnostic. Any failure ends the run, except
  // at a terminal, where an unreadable answer is shown on the console and the
  // same read is asked again with the items as they were before it.
  template <class... T>
  void read(std::string_view what, T&... items) {
    const ReadTarget targets[] = {ReadTarget(&items)...};
    read_values(what, targets);
  }

  // The same, for the reads that recover from an unreadable answer: returns
  // false when the answer could not be read (its line is consumed). The end of
  // input still ends the run.
  template <class... T>
  [[nodiscard]] bool try_read(std::string_view what, T&... items) {
    const ReadTarget targets[] = {ReadTarget(&items)...};
    return try_read_values(what, targets);
  }

  void read_values(std::string_view what, std::span<const ReadTarget> targets);
  [[nodiscard]] bool try_read_values(std::string_view what, std::span<const ReadTarget> targets);

  // Console and report flushed; a report that could not be written ends the run.
  void flush();

  // The end of a run: the report flushed and closed; a report that could not
  // take its last records ends the run with status 2 instead.
  void close_report();

  // Ends the run with status 2 after the diagnostic line "quillo: <message>".
  [[noreturn]] void fail(std::string_view message);

 private:
  [[noreturn]] void fail_read(std::string_view what, std::string_view reason);
  // Runs one call of the export; an ExportError ends the run with its message.
  template <class Step>
  auto exported(Step step) -> decltype(step());
  void add_rows(std::span<const FormatItem> items, tables::Table& rows);
  void create_report(const std::string& path);
  void write_console();  // buffer_ to the console
  void write_report();   // buffer_ to the report; a failed write ends the run

  ListReader reader_;
  std::ostream& console_;
  std::ostream& diagnostics_;
  std::ofstream report_;
  std::string buffer_;  // the characters of one write, reused from write to write
  tables::Sink* tables_;
  std::vector<double> row_;  // the values of one table write, reused
};

}  // namespace quillo
