/*
 * Carries the conversation of a run: text goes to the console, answers come from the reader,
 * records go to a report file and, when asked for, to exported tables. A record is formatted once
 * into the shared `buffer_` and then written to one or both outputs. The report has to be opened
 * before the first record goes to it, since a write to an unopened stream counts as a failed
 * write. Failures of the report or the export, and reads that cannot be repeated, end in `fail`,
 * which throws `RunEnd`.
 */
#include "console/dialogue.hpp"

#include <cerrno>
#include <ostream>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

namespace quillo {
namespace {

// The export of a run without --tables: it keeps nothing, so one serves all.
tables::Sink& no_tables() {
  // Being static, it outlives each dialogue that points to it, and `tables_` starts non-null, so
  // the calls below need no null check.
  static tables::NullSink sink;
  return sink;
}

}  // namespace

Dialogue::Dialogue(std::istream& in, std::ostream& console, std::ostream& diagnostics)
    : reader_(in), console_(console), diagnostics_(diagnostics), tables_(&no_tables()) {}

Dialogue::Dialogue(LineSource& answers, std::ostream& console, std::ostream& diagnostics)
    : reader_(answers), console_(console), diagnostics_(diagnostics), tables_(&no_tables()) {}

std::string Dialogue::read_file_name() {
  // The prompt may still sit in the stream's buffer; it has to be visible before the read waits.
  console_.flush();
  auto line = reader_.read_text(12);
  if (!line) fail("read of name of output file failed: end of input");
  return *line;
}

void Dialogue::open_report(const std::string& name) {
  // Blanks are cut at the end only: "a.out   " opens `a.out`, while a leading blank stays part of
  // the name.
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (trimmed.empty()) fail("report: the file name is blank");
  // The operating system would cut the name at a NUL byte and open another file.
  if (trimmed.find('\0') != std::string::npos) fail("report: the file name holds a NUL byte");
  create_report(trimmed);
}

// Unlike `open_report`, this takes the path as given, trailing blanks included.
void Dialogue::open_report_path(const std::string& path) {
  if (path.empty()) fail("report: the file name is empty");
  create_report(path);
}

// Created or overwritten; the diagnostic of a failure names the operating
// system's reason (no such directory, permission denied, is a directory).
void Dialogue::create_report(const std::string& path) {
  // The stream reports only that opening failed, so the reason comes from `errno`. It is zeroed
  // first, or a value left by an earlier call could be named as the cause.
  errno = 0;
  report_.open(path, std::ios::out | std::ios::trunc);
  if (report_) return;
  // Copied at once, because building the message may itself change `errno`.
  const int reason = errno;
  std::string message = "report: cannot open '" + path + "'";
  if (reason != 0) message += ": " + std::generic_category().message(reason);
  fail(message);
}

void Dialogue::say(std::initializer_list<ListItem> items) {
  // The span borrows the list's array, which lives until the caller's full expression ends. The
  // other list overloads rely on the same.
  say(std::span<const ListItem>(items.begin(), items.size()));
}

void Dialogue::say(std::span<const ListItem> items) {
  buffer_.clear();
  append_list_line(buffer_, items);
  buffer_ += '\n';
  console_ << buffer_;
}

void Dialogue::show(const ProgramFormat& format, std::initializer_list<FormatItem> items) {
  show(format, std::span<const FormatItem>(items.begin(), items.size()));
}

void Dialogue::show(const ProgramFormat& format, std::span<const FormatItem> items) {
  buffer_.clear();
  format.write_to(buffer_, items);
  write_console();
}

void Dialogue::report(const ProgramFormat& format, std::initializer_list<FormatItem> items) {
  report(format, std::span<const FormatItem>(items.begin(), items.size()));
}

void Dialogue::report(const ProgramFormat& format, std::span<const FormatItem> items) {
  buffer_.clear();
  format.write_to(buffer_, items);
  write_report();
}

void Dialogue::show_and_report(const ProgramFormat& format, std::initializer_list<FormatItem> items) {
  show_and_report(format, std::span<const FormatItem>(items.begin(), items.size()));
}

// The console comes first, so a record whose report write fails has already been sent to the
// screen.
void Dialogue::show_and_report(const ProgramFormat& format, std::span<const FormatItem> items) {
  buffer_.clear();
  format.write_to(buffer_, items);
  write_console();
  write_report();
}

void Dialogue::report_and_show(const ProgramFormat& format, std::initializer_list<FormatItem> items) {
  report_and_show(format, std::span<const FormatItem>(items.begin(), items.size()));
}

// The report comes first here: when its write fails, `fail` throws and the record is not sent to
// the console.
void Dialogue::report_and_show(const ProgramFormat& format, std::span<const FormatItem> items) {
  buffer_.clear();
  format.write_to(buffer_, items);
  write_report();
  write_console();
}

// A write to DIR that fails is handled as a failing report write.
template <class Step>
auto Dialogue::exported(Step step) -> decltype(step()) {
  // The return type follows the step, so this serves steps that give nothing as well as
  // `open_table`, which gives a table. Nothing is returned after the catch because `fail` throws.
  try {
    return step();
  } catch (const tables::ExportError& error) {
    fail(error.what());
  }
}

void Dialogue::report(const ProgramFormat& format, std::initializer_list<FormatItem> items, tables::Table& rows) {
  report(format, std::span<const FormatItem>(items.begin(), items.size()), rows);
}

void Dialogue::report(const ProgramFormat& format, std::span<const FormatItem> items, tables::Table& rows) {
  // The rows follow only after the report write has passed; a failure there throws before the
  // export sees them.
  report(format, items);
  add_rows(items, rows);
}

void Dialogue::show_and_report(const ProgramFormat& format, std::initializer_list<FormatItem> items,
                               tables::Table& rows) {
  show_and_report(format, std::span<const FormatItem>(items.begin(), items.size()), rows);
}

void Dialogue::show_and_report(const ProgramFormat& format, std::span<const FormatItem> items, tables::Table& rows) {
  show_and_report(format, items);
  add_rows(items, rows);
}

void Dialogue::report_and_show(const ProgramFormat& format, std::initializer_list<FormatItem> items,
                               tables::Table& rows) {
  report_and_show(format, std::span<const FormatItem>(items.begin(), items.size()), rows);
}

void Dialogue::report_and_show(const ProgramFormat& format, std::span<const FormatItem> items, tables::Table& rows) {
  report_and_show(format, items);
  add_rows(items, rows);
}

// The items as the report shows them, as doubles: an integer as its value.
void Dialogue::add_rows(std::span<const FormatItem> items, tables::Table& rows) {
  // Without an export the conversion below is skipped.
  if (!rows.enabled()) return;
  row_.clear();
  // The integer 3 and the real 0.25 become the row values 3.0 and 0.25.
  for (const FormatItem& item : items) row_.push_back(item.is_integer ? double(item.integer) : item.real);
  exported([&] { rows.rows(row_); });
}

void Dialogue::begin_pass(std::string_view calculator) {
  exported([&] { tables_->begin_pass(calculator); });
}

void Dialogue::input(std::string_view name, double value, std::string_view unit) {
  exported([&] { tables_->input(name, value, unit); });
}

void Dialogue::result(std::string_view name, double value, std::string_view unit) {
  exported([&] { tables_->result(name, value, unit); });
}

tables::Table Dialogue::open_table(const tables::TableSpec& spec) {
  return exported([&] { return tables_->open(spec); });
}

void Dialogue::open_table_once(tables::Table& table, const tables::TableSpec& spec) {
  // May be called on every turn of a loop: a table already enabled is kept, and without an export
  // none is opened.
  if (exporting() && !table.enabled()) table = open_table(spec);
}

void Dialogue::close_table(tables::Table& table) {
  exported([&] { table.close(); });
}

void Dialogue::end_pass() {
  exported([&] { tables_->end_pass(); });
}

void Dialogue::finish_tables() {
  exported([&] { tables_->finish(); });
}

void Dialogue::write_console() { console_ << buffer_; }

void Dialogue::write_report() {
  report_ << buffer_;
  // The stream buffers, so a full disk may show only at a later write, at `flush` or at
  // `close_report`; each of them checks again.
  if (!report_) fail("report: write failed");
}

void Dialogue::flush() {
  console_.flush();
  // Prompts can come before the report has been opened, and then only the console is flushed.
  if (report_.is_open()) {
    report_.flush();
    if (!report_) fail("report: write failed");
  }
}

void Dialogue::close_report() {
  // Flushing first separates a failed write from a failed close in the message. Once closed, the
  // report is skipped by later flushes.
  flush();
  if (report_.is_open()) {
    report_.close();
    if (!report_) fail("report: closing failed");
  }
}

namespace {

using ItemValue = std::variant<std::int32_t, double>;

std::vector<ItemValue> values_of(std::span<const ReadTarget> targets) {
  std::vector<ItemValue> values;
  values.reserve(targets.size());
  for (const ReadTarget& target : targets) {
    // Each target points to an integer or a double, and the copy keeps that type, which `restore`
    // depends on.
    std::visit([&values](auto* item) { values.emplace_back(*item); }, target);
  }
  return values;
}

void restore(std::span<const ReadTarget> targets, const std::vector<ItemValue>& values) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // `std::get` asks for the target's own type and would throw on another, so `values` has to
    // come from the same targets in the same order.
    std::visit([&](auto* item) { *item = std::get<std::remove_reference_t<decltype(*item)>>(values[i]); },
               targets[i]);
  }
}

}  // namespace

void Dialogue::read_values(std::string_view what, std::span<const ReadTarget> targets) {
  flush();
  // Input that is not interactive has nobody to correct it, so a malformed answer ends the run
  // like the end of input does.
  if (!reader_.interactive()) {
    const ReadOutcome outcome = reader_.read(targets);
    if (outcome.status != ReadStatus::ok) fail_read(what, outcome.reason);
    return;
  }
  // At a terminal a typing slip costs one answer, not the run. Items that the
  // failed attempt filled take back their old values, so that null values and
  // a slash in the next attempt keep what they would have kept.
  const std::vector<ItemValue> before = values_of(targets);
  // Suppose the items hold 1.0 and 2.0 and an attempt sets the first to 5.0 before failing on the
  // second. Restoring gives 1.0 and 2.0 again, so a slash typed next keeps 1.0, not 5.0.
  for (;;) {
    const ReadOutcome outcome = reader_.read(targets);
    if (outcome.status == ReadStatus::ok) return;
    // The end of input has to leave the loop, since asking again could never succeed.
    if (outcome.status == ReadStatus::end_of_input) fail_read(what, outcome.reason);
    restore(targets, before);
    console_ << "quillo: read of " << what << " failed: " << outcome.reason << "; type it again\n";
    console_.flush();
  }
}

// A malformed answer gives false and no message, leaving the reply to the caller. Items the failed
// attempt filled are not put back, unlike in `read_values`; the end of input still ends the run.
bool Dialogue::try_read_values(std::string_view what, std::span<const ReadTarget> targets) {
  flush();
  const ReadOutcome outcome = reader_.read(targets);
  if (outcome.status == ReadStatus::end_of_input) fail_read(what, outcome.reason);
  return outcome.status == ReadStatus::ok;
}

void Dialogue::fail_read(std::string_view what, std::string_view reason) {
  fail("read of " + std::string(what) + " failed: " + std::string(reason));
}

void Dialogue::fail(std::string_view message) {
  // Flushed before the diagnostic, so that on a shared terminal the message follows the output
  // that led to it.
  console_.flush();
  diagnostics_ << "quillo: " << message << '\n';
  diagnostics_.flush();
  // The report keeps every record written so far; a failed flush here changes
  // nothing since the run already ends with status 2.
  if (report_.is_open()) report_.flush();
  // Thrown rather than exiting on the spot, so the callers' destructors run on the way out.
  throw RunEnd{2};
}

}  // namespace quillo
