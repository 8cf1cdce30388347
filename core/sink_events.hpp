// The event stream into a tables sink (the files of `--tables` and of a
// batch run): a pass per run, inputs and results under their labels, tables
// with their rows. Notices and the ending are not part of those files.
#pragma once

#include <vector>

#include "core/events.hpp"
#include "tables/sink.hpp"

namespace quillo::core {

class SinkEvents final : public Events {
 public:
  // Begins a pass of `title` on the sink.
  SinkEvents(tables::Sink& sink, std::string_view title) : sink_(sink) { sink_.begin_pass(title); }

  void input(const InputSpec& spec, double value) override { sink_.input(spec.shown(), value, spec.unit); }
  void result(const ResultSpec& spec, double value) override { sink_.result(spec.shown(), value, spec.unit); }
  std::size_t table(const tables::TableSpec& spec) override {
    open_.push_back(sink_.open(spec));
    return open_.size() - 1;
  }
  void row(std::size_t table, std::span<const double> values) override { open_.at(table).row(values); }
  void notice(std::string_view) override {}
  void end(Ending, std::string_view) override { sink_.end_pass(); }

 private:
  tables::Sink& sink_;
  std::vector<tables::Table> open_;
};

}  // namespace quillo::core
