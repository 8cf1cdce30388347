// The exports of `--tables DIR`: for each table of each pass, in run order,
// NN-<calculator>-<what>.csv (streamed row by row) and an SVG chart per
// declared chart, a NN-<calculator>-values.csv of the pass's inputs and single
// results, and index.html, the whole run on one page. NN is the pass number.
//
// A batch of runs uses one sink per thread with options: each pass numbered
// by its run, the charts and the values files left out as asked, and the
// page's section of each pass handed back to the caller, who writes the page
// in run order.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tables/file_writer.hpp"
#include "tables/html_page.hpp"
#include "tables/sink.hpp"

namespace quillo::tables {

// Rows a chart is drawn from at most; longer tables are evenly thinned.
inline constexpr std::size_t kChartRows = 2000;

struct DirectoryOptions {
  enum class Page {
    file,      // index.html in the directory, written as the run goes
    sections,  // no file; the section of each pass is kept for take_section()
    none,      // neither
  };
  std::size_t chart_rows = kChartRows;
  bool charts = true;        // an SVG file per declared chart
  bool values_files = true;  // NN-<calculator>-values.csv per pass
  Page page = Page::file;
  int number_digits = 2;  // a pass number has at least these digits
};

class DirectorySink final : public Sink {
 public:
  static constexpr std::size_t kChartRows = tables::kChartRows;

  // Creates `dir` (and its parents) when missing and starts index.html.
  // Throws ExportError when `dir` exists and is not a directory, or when it or
  // the page cannot be created.
  explicit DirectorySink(const std::filesystem::path& dir, std::size_t chart_rows = kChartRows);
  DirectorySink(const std::filesystem::path& dir, const DirectoryOptions& options);
  // Finishes the page if the run did not, ignoring failures.
  ~DirectorySink() override;

  void begin_pass(std::string_view calculator) override;
  void input(std::string_view name, double value, std::string_view unit) override;
  void result(std::string_view name, double value, std::string_view unit) override;
  void end_pass() override;
  void finish() override;

  // Whether an ExportError has stopped the export.
  [[nodiscard]] bool stopped() const { return stopped_; }

  // The number of the next pass begun (later passes count on from it).
  void number_next_pass(std::uint64_t number) { passes_ = number - 1; }
  // With Page::sections: the page's section of the pass that ended last
  // (empty once taken).
  [[nodiscard]] std::string take_section() { return std::move(section_); }

 private:
  struct OpenTable;
  struct Pass {
    std::uint64_t number = 0;
    std::string calculator;
    std::string stem;  // "NN-<calculator>"
    std::vector<NamedValue> inputs;
    std::vector<NamedValue> results;
    std::vector<std::string> pieces;  // the page's part of each table, in the order opened
    std::vector<std::string> names;   // file names used by the pass
  };

  std::uint64_t open_table(const TableSpec& spec) override;
  void add_row(std::uint64_t table, std::span<const double> values) override;
  void close_table(std::uint64_t table) override;

  template <class Step>
  void guarded(Step step);
  Pass& current(std::string_view what);
  std::string unique_name(std::string stem, std::string_view extension);
  void close(OpenTable& table);
  std::string write_values_csv();  // returns its file name
  void write_pass_page();

  std::filesystem::path dir_;
  DirectoryOptions options_;
  std::unique_ptr<FileWriter> index_;
  std::string section_;
  std::optional<Pass> pass_;
  std::vector<std::unique_ptr<OpenTable>> tables_;
  std::uint64_t next_table_ = 1;
  std::uint64_t passes_ = 0;
  bool stopped_ = false;
  bool finished_ = false;
};

// The sink of a run: a DirectorySink for `--tables DIR`, else a NullSink.
// Throws ExportError as DirectorySink does.
std::unique_ptr<Sink> make_sink(const std::optional<std::filesystem::path>& dir);

}  // namespace quillo::tables
