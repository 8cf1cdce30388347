// The event stream of a calculator's core into the dialogue's export of the
// run's tables: inputs and results under their labels, tables opened on the
// dialogue. A dialogue that writes rows together with their report records
// adds them itself (Dialogue::report with a table); notices and the ending
// are the dialogue's own lines, written where it writes them.
#pragma once

#include <vector>

#include "console/dialogue.hpp"
#include "core/events.hpp"

namespace quillo {

class DialogueEvents final : public core::Events {
 public:
  explicit DialogueEvents(Dialogue& io) : io_(io) {}

  void input(const core::InputSpec& spec, double value) override { io_.input(spec, value); }
  void result(const core::ResultSpec& spec, double value) override { io_.result(spec, value); }
  std::size_t table(const tables::TableSpec& spec) override {
    open_.push_back(io_.open_table(spec));
    return open_.size() - 1;
  }
  void row(std::size_t table, std::span<const double> values) override { open_.at(table).row(values); }
  void notice(std::string_view) override {}
  void end(core::Ending, std::string_view) override {}

 private:
  Dialogue& io_;
  std::vector<tables::Table> open_;
};

}  // namespace quillo
