// Where the computed tables of a run go: the exports of `--tables DIR`, or
// nowhere. A run is a sequence of passes; a pass belongs to one calculator and
// records the inputs it was given, its single results and its tables, whose
// rows are added one by one.
//
// Use from a calculator (`sink` is the run's Sink):
//
//   sink.begin_pass("Internal drainage");          // ends the pass before, if any
//   sink.input("groundwater depth", depth, "cm");
//   sink.result("equilibrium storage", storage, "cm");
//   tables::Table days = sink.open(kDays);         // kDays: a TableSpec declared once
//   days.row({t, double(iterations), mean, fraction});
//   ...
//   sink.end_pass();                               // optional: the next pass or finish() ends it
//
// Without `--tables` the sink is a NullSink: open() returns a Table that goes
// nowhere, and a row costs one test of a null pointer.
//
// In the program:
// - The option: `--tables DIR`, parsed at entry, reaches run_program, which
//   turns it into the run's sink with make_sink() (tables/directory_sink.hpp)
//   before anything is read; an ExportError there is a start-up diagnostic
//   and status 2. The console's Dialogue carries the sink for the run.
// - Rows: the Dialogue's report calls take the table as a last argument,
//   `io.report(kRow, items, days)`. They write the report record as before
//   and then, only when the table is enabled, hand the items to the table as
//   doubles (an integer item as its value), a row per width() items. The CSV
//   thus holds exactly the rows of the report, in its order, from the same
//   doubles.
// - Passes: a calculator calls begin_pass() where a pass starts (where its
//   block in the report starts, after the answer that starts it), input()
//   after the answers that define it, and result() beside the report write of
//   a single result. Repeated look-ups of one visit (the functions at typed
//   heads, further infiltration times, points of a plume) are rows of one
//   table, not passes. Its tables are `const TableSpec`s (or built once, as
//   the plume's grid columns). The main menu ends the pass of a visit.
// - The end: run_program calls finish() after the report is closed, for
//   every way a run ends, so the page covers a run cut short by a failing
//   read too. An ExportError from any call ends the run like a failing report
//   write: the diagnostic "quillo: <what()>" and status 2.
//
// Errors: a file that cannot be created or written throws ExportError, whose
// message names the file and the reason. The sink then stops writing (every
// later call does nothing) and keeps every file written before, so the program
// can write the message as a diagnostic and end with status 2. A TableSpec
// that names a column it does not have, a row of the wrong length, or a row
// for a table that is closed are faults of the program: std::logic_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tables/table.hpp"

namespace quillo::tables {

struct ExportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Sink;

// A table being written. Default-constructed (or from a NullSink) it takes
// rows and does nothing with them.
class Table {
 public:
  Table() = default;

  [[nodiscard]] bool enabled() const noexcept { return sink_ != nullptr; }
  // Values per row: the table's columns (0 when not enabled).
  [[nodiscard]] std::size_t width() const noexcept { return width_; }

  // One row, one value per column, in the order of the columns.
  void row(std::span<const double> values);
  void row(std::initializer_list<double> values) { row(std::span<const double>(values.begin(), values.size())); }
  // Rows one after another, width() values each (a write of several rows at
  // once); a count that is not a multiple of the width is a fault, and then no
  // row is added.
  void rows(std::span<const double> values);

  // Writes the table's charts now; otherwise the end of the pass does.
  void close();

 private:
  friend class Sink;
  Table(Sink* sink, std::uint64_t id, std::size_t width) : sink_(sink), id_(id), width_(width) {}

  Sink* sink_ = nullptr;
  std::uint64_t id_ = 0;
  std::size_t width_ = 0;
};

class Sink {
 public:
  virtual ~Sink() = default;
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // False for the NullSink: a caller may skip gathering a row's values.
  [[nodiscard]] bool enabled() const noexcept { return enabled_; }

  // A new pass of a calculator, named for people ("Internal drainage"); its
  // files are named after it ("NN-internal-drainage-..."). Ends the pass before.
  virtual void begin_pass(std::string_view calculator) = 0;
  virtual void input(std::string_view name, double value, std::string_view unit) = 0;
  virtual void result(std::string_view name, double value, std::string_view unit) = 0;

  // A table of the current pass; its CSV is written row by row from now on.
  Table open(const TableSpec& spec) {
    return enabled_ ? Table(this, open_table(spec), spec.columns.size()) : Table();
  }

  // Closes the pass's tables and writes its entry of the run's page.
  virtual void end_pass() = 0;
  // The end of the run: ends the pass and completes the page. Later calls do nothing.
  virtual void finish() = 0;

 protected:
  explicit Sink(bool enabled) : enabled_(enabled) {}

 private:
  friend class Table;
  virtual std::uint64_t open_table(const TableSpec& spec) = 0;
  virtual void add_row(std::uint64_t table, std::span<const double> values) = 0;
  virtual void close_table(std::uint64_t table) = 0;

  bool enabled_;
};

inline void Table::row(std::span<const double> values) {
  if (sink_ != nullptr) sink_->add_row(id_, values);
}

inline void Table::rows(std::span<const double> values) {
  if (sink_ == nullptr) return;
  if (width_ == 0 || values.size() % width_ != 0) {
    throw std::logic_error("tables: " + std::to_string(values.size()) + " values are not rows of " +
                           std::to_string(width_));
  }
  for (std::size_t at = 0; at < values.size(); at += width_) sink_->add_row(id_, values.subspan(at, width_));
}

inline void Table::close() {
  if (sink_ != nullptr) sink_->close_table(id_);
}

// The sink of a run without `--tables`.
class NullSink final : public Sink {
 public:
  NullSink() : Sink(false) {}
  void begin_pass(std::string_view) override {}
  void input(std::string_view, double, std::string_view) override {}
  void result(std::string_view, double, std::string_view) override {}
  void end_pass() override {}
  void finish() override {}

 private:
  std::uint64_t open_table(const TableSpec&) override { return 0; }
  void add_row(std::uint64_t, std::span<const double>) override {}
  void close_table(std::uint64_t) override {}
};

}  // namespace quillo::tables
