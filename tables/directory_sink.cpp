/*
 * Exports the passes of a run into a directory as CSV files, SVG charts and, if the options ask
 * for it, an HTML page. A pass gathers its inputs and results in memory while table rows stream to
 * their CSV files; when it ends, tables still open are closed and its section of the page is
 * composed from their pieces. pass_ and tables_ hold the state of the current pass. The recording
 * calls run under guarded, so that after an export error or finish they are ignored.
 */
#include "tables/directory_sink.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "tables/chart_data.hpp"
#include "tables/number_text.hpp"
#include "tables/thinning.hpp"

namespace quillo::tables {
namespace {

// A file-name part: lower-case letters and digits, anything else a single '-'.
std::string slug(std::string_view text, std::string_view fallback) {
  // Runs of other characters collapse into one dash, and none is put at the start: " Soil (Top) 2"
  // becomes "soil-top-2". The fallback stands in when no letter or digit is found.
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
      out += c;
    } else if (u >= 'A' && u <= 'Z') {
      out += static_cast<char>(u - 'A' + 'a');
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  if (out.size() > 60) out.resize(60);
  return out.empty() ? std::string(fallback) : out;
}

// Pass numbers of at least `width` digits: 01, 02, ..., 99, 100 for two.
std::string pass_number(std::uint64_t n, int width) {
  std::string digits = count_text(n);
  // A width below 1 counts as 1; a negative one cast directly to size_t would become huge and ask
  // for an enormous padding string.
  const auto wanted = static_cast<std::size_t>(width < 1 ? 1 : width);
  return digits.size() < wanted ? std::string(wanted - digits.size(), '0') + digits : digits;
}

}  // namespace

// A table between open_table and its closing. It lives on the heap behind a unique_ptr, so its
// address holds while tables_ grows or shrinks; the tallies depend on that, as they point into
// spec.
struct DirectorySink::OpenTable {
  OpenTable(std::uint64_t id_, const TableSpec& spec_, const std::string& path, std::size_t chart_rows)
      : id(id_), spec(spec_), csv(path), rows(spec.columns.size(), chart_rows) {}

  std::uint64_t id;
  // An own copy, because the tallies keep pointers to it and to its charts after the caller's spec
  // may be gone.
  TableSpec spec;
  std::string csv_name;
  std::string stem;
  FileWriter csv;
  Thinner rows;  // the rows the charts are drawn from
  std::uint64_t written = 0;  // rows in the CSV, charts or not
  std::vector<ChartTally> tallies;
  std::size_t piece = 0;  // its place among the pass's pieces of the page
};

DirectorySink::DirectorySink(const std::filesystem::path& dir, std::size_t chart_rows)
    : DirectorySink(dir, DirectoryOptions{.chart_rows = chart_rows}) {}

DirectorySink::DirectorySink(const std::filesystem::path& dir, const DirectoryOptions& options)
    : Sink(true), dir_(dir), options_(options) {
  std::error_code error;
  const auto status = std::filesystem::status(dir_, error);
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_directory(status)) {
      throw ExportError("tables: '" + dir_.string() + "' exists and is not a directory");
    }
  } else if (!std::filesystem::create_directories(dir_, error) || error) {
    throw ExportError("tables: cannot create the directory '" + dir_.string() + "': " + error.message());
  }
  // With the other page modes index_ stays null, which finish tests before writing the tail.
  if (options_.page != DirectoryOptions::Page::file) return;
  index_ = std::make_unique<FileWriter>((dir_ / "index.html").string());
  index_->write(page_head());
  index_->flush();
}

// An exception leaving a destructor would terminate the program, hence the catch-all. After an
// earlier finish or an export error the call does nothing.
DirectorySink::~DirectorySink() {
  try {
    finish();
  } catch (...) {
    // The run is ending another way; the files written so far stay.
  }
}

// Runs a step unless the sink has stopped or finished. An ExportError reaches the caller once and
// sets stopped_, which turns later steps into no-ops; other exceptions, such as logic_error for
// misuse, pass through without stopping the export. Steps may nest, as when finish calls end_pass.
template <class Step>
void DirectorySink::guarded(Step step) {
  if (stopped_ || finished_) return;
  try {
    step();
  } catch (const ExportError&) {
    stopped_ = true;
    throw;
  }
}

DirectorySink::Pass& DirectorySink::current(std::string_view what) {
  if (!pass_) throw std::logic_error("tables: " + std::string(what) + " outside a pass");
  return *pass_;
}

// Needs a current pass. A repeated name gets a number before its extension: a second
// "01-x-profile.csv" becomes "01-x-profile-2.csv". Only this pass's names are searched, so the
// number in the stem has to keep passes apart.
std::string DirectorySink::unique_name(std::string stem, std::string_view extension) {
  auto& names = pass_->names;
  std::string name = stem + std::string(extension);
  for (int k = 2; std::find(names.begin(), names.end(), name) != names.end(); ++k) {
    name = stem + "-" + std::to_string(k) + std::string(extension);
  }
  names.push_back(name);
  return name;
}

void DirectorySink::begin_pass(std::string_view calculator) {
  guarded([&] {
    // A pass left open is completed first, so that its tables and page section are not lost when
    // pass_ is replaced.
    if (pass_) end_pass();
    Pass pass;
    // Incremented before use, which is why number_next_pass(7) stores 6.
    pass.number = ++passes_;
    pass.calculator = calculator;
    pass.stem = pass_number(pass.number, options_.number_digits) + "-" + slug(calculator, "pass");
    pass_ = std::move(pass);
  });
}

void DirectorySink::input(std::string_view name, double value, std::string_view unit) {
  guarded([&] { current("an input").inputs.push_back({std::string(name), value, std::string(unit)}); });
}

void DirectorySink::result(std::string_view name, double value, std::string_view unit) {
  guarded([&] { current("a result").results.push_back({std::string(name), value, std::string(unit)}); });
}

// Returns 0 when the sink has stopped or finished; real ids start at 1.
std::uint64_t DirectorySink::open_table(const TableSpec& spec) {
  std::uint64_t id = 0;
  guarded([&] {
    Pass& pass = current("a table");
    if (spec.columns.empty()) throw std::logic_error("tables: the table '" + spec.what + "' has no columns");
    // Checked before the CSV is created, so a chart naming a missing column leaves no file behind.
    for (const Chart& chart : spec.charts) check_chart(spec, chart);
    std::string name = unique_name(pass.stem + "-" + slug(spec.what, "table"), ".csv");
    auto table = std::make_unique<OpenTable>(next_table_, spec, (dir_ / name).string(), options_.chart_rows);
    // Drops the four characters of ".csv" from the name after it was made unique, so a "-2"
    // carries over to the table's charts.
    table->stem = name.substr(0, name.size() - 4);
    table->csv_name = std::move(name);
    if (options_.charts) {
      // Iterates over the table's own copy of the spec, not the argument, since each tally stores
      // the addresses it is given.
      for (const Chart& chart : table->spec.charts) table->tallies.emplace_back(table->spec, chart);
    }
    table->csv.write(csv_header(table->spec));
    // The place on the page is reserved at opening and filled on closing, so tables appear in the
    // order opened even if they close in another.
    table->piece = pass.pieces.size();
    pass.pieces.emplace_back();
    tables_.push_back(std::move(table));
    id = next_table_++;
  });
  return id;
}

void DirectorySink::add_row(std::uint64_t id, std::span<const double> values) {
  // Has to come before the lookup: a stopped sink hands out id 0, and a finished one has no tables
  // left, so searching would throw.
  if (stopped_ || finished_) return;
  OpenTable* table = nullptr;
  for (const auto& t : tables_) {
    if (t->id == id) table = t.get();
  }
  if (table == nullptr) throw std::logic_error("tables: a row for a table that is closed");
  if (values.size() != table->spec.columns.size()) {
    throw std::logic_error("tables: a row of " + std::to_string(values.size()) + " values for the " +
                           std::to_string(table->spec.columns.size()) + " columns of '" + table->spec.what + "'");
  }
  guarded([&] {
    append_csv_row(table->csv.buffer(), values);
    table->csv.wrote();
    ++table->written;
    // Without charts the row goes to the CSV alone, and the thinner sees nothing; that is why
    // written is counted separately.
    if (table->tallies.empty()) return;
    table->rows.add(values);
    for (ChartTally& tally : table->tallies) tally.add(values);
  });
}

// Needs the pass still set, for the file names and the page piece. Both callers take the table out
// of tables_ first, so it cannot be closed a second time.
void DirectorySink::close(OpenTable& table) {
  table.csv.close();
  std::vector<ChartFile> charts;
  for (std::size_t k = 0; k < table.tallies.size(); ++k) {
    const std::string_view what = std::visit([](const auto& c) -> std::string_view { return c.what; },
                                             table.spec.charts[k]);
    // A chart without a name of its own shares the table's stem: "01-x-profile.csv" gives
    // "01-x-profile.svg", and a second unnamed chart "01-x-profile-2.svg".
    const std::string stem = what.empty() ? table.stem : pass_->stem + "-" + slug(what, "chart");
    ChartFile chart{unique_name(stem, ".svg"), table.tallies[k].svg(table.rows)};
    FileWriter file((dir_ / chart.name).string());
    file.write(chart.svg);
    file.close();
    charts.push_back(std::move(chart));
  }
  pass_->pieces[table.piece] = table_piece(table.spec.title, table.csv_name, table.written, charts);
}

void DirectorySink::close_table(std::uint64_t id) {
  guarded([&] {
    const auto it = std::find_if(tables_.begin(), tables_.end(), [&](const auto& t) { return t->id == id; });
    if (it == tables_.end()) return;  // closed already, by the end of its pass
    const std::unique_ptr<OpenTable> table = std::move(*it);
    tables_.erase(it);
    close(*table);
  });
}

std::string DirectorySink::write_values_csv() {
  std::string name = unique_name(pass_->stem + "-values", ".csv");
  FileWriter file((dir_ / name).string());
  std::string& text = file.buffer();
  text += "kind,name,value,unit\n";
  auto rows = [&](std::string_view kind, const std::vector<NamedValue>& values) {
    for (const NamedValue& v : values) {
      text += kind;
      text += ',';
      append_csv_field(text, v.name);
      text += ',';
      append_shortest(text, v.value);
      text += ',';
      append_csv_field(text, v.unit);
      text += '\n';
    }
  };
  rows("input", pass_->inputs);
  rows("result", pass_->results);
  file.close();
  return name;
}

void DirectorySink::write_pass_page() {
  Pass& pass = *pass_;
  std::string values_csv;
  // Written whatever the page mode, and before the section, which is given the file's name; the
  // name stays empty when there is no such file.
  if (options_.values_files && (!pass.inputs.empty() || !pass.results.empty())) {
    values_csv = write_values_csv();
  }
  if (options_.page == DirectoryOptions::Page::none) return;
  std::string section = pass_section(pass_number(pass.number, options_.number_digits), pass.calculator, pass.inputs,
                                     pass.results, values_csv, pass.pieces);
  if (options_.page == DirectoryOptions::Page::sections) {
    // Only one section is kept: it must be taken before the next pass ends, or that pass replaces
    // it.
    section_ = std::move(section);
    return;
  }
  index_->write(section);
  index_->flush();
}

// The order matters: closing tables fills the pieces and claims names in pass_, the page then
// reads them, and only after that is pass_ reset. Without a current pass nothing happens.
void DirectorySink::end_pass() {
  guarded([&] {
    if (!pass_) return;
    while (!tables_.empty()) {
      const std::unique_ptr<OpenTable> table = std::move(tables_.front());
      tables_.erase(tables_.begin());
      close(*table);
    }
    write_pass_page();
    pass_.reset();
  });
}

void DirectorySink::finish() {
  guarded([&] {
    end_pass();
    if (index_) {
      // passes_ has 64 bits, so it is capped at the largest int before the cast.
      index_->write(page_tail(static_cast<int>(std::min<std::uint64_t>(passes_, std::numeric_limits<int>::max()))));
      index_->close();
    }
    // Set last, because end_pass is guarded too and would skip its work if the sink already
    // counted as finished.
    finished_ = true;
  });
}

std::unique_ptr<Sink> make_sink(const std::optional<std::filesystem::path>& dir) {
  if (!dir) return std::make_unique<NullSink>();
  return std::make_unique<DirectorySink>(*dir);
}

}  // namespace quillo::tables
