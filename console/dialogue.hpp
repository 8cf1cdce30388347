// The console dialogue and the report: list-directed prompts, formatted writes
// to either sink, and list-directed reads. A failing read, the end of input or
// a report that cannot be written ends the run with status 2. The console
// engine (this folder) is the bottom layer of the program and knows nothing
// of soils; everything else includes it.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "console/format.hpp"
#include "console/list_input.hpp"
#include "console/list_output.hpp"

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
  void create_report(const std::string& path);
  void write_console();  // buffer_ to the console
  void write_report();   // buffer_ to the report; a failed write ends the run

  ListReader reader_;
  std::ostream& console_;
  std::ostream& diagnostics_;
  std::ofstream report_;
  std::string buffer_;  // the characters of one write, reused from write to write
};

}  // namespace quillo
