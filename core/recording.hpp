// A consumer of the event stream that keeps everything of one pass: for
// tests, and for the front-ends that answer with a whole result (the web
// page, Python). Tables are held in memory, so a caller that may meet very
// long tables bounds them first.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/events.hpp"

namespace quillo::core {

struct RecordedTable {
  const tables::TableSpec* spec = nullptr;
  std::vector<std::vector<double>> rows{};
};

class Recording final : public Events {
 public:
  void input(const InputSpec& spec, double value) override { inputs.emplace_back(&spec, value); }
  void result(const ResultSpec& spec, double value) override { results.emplace_back(&spec, value); }
  std::size_t table(const tables::TableSpec& spec) override {
    tables.push_back({&spec, {}});
    return tables.size() - 1;
  }
  void row(std::size_t table, std::span<const double> values) override {
    tables.at(table).rows.emplace_back(values.begin(), values.end());
  }
  void notice(std::string_view text) override { notices.emplace_back(text); }
  void end(Ending how, std::string_view text) override {
    ending = how;
    message = text;
    ended = true;
  }

  // The value of a result by its schema name; NaN when the pass gave none.
  [[nodiscard]] double value(std::string_view name) const;

  std::vector<std::pair<const InputSpec*, double>> inputs;
  std::vector<std::pair<const ResultSpec*, double>> results;
  std::vector<RecordedTable> tables;
  std::vector<std::string> notices;
  Ending ending = Ending::completed;
  std::string message;
  bool ended = false;
};

}  // namespace quillo::core
