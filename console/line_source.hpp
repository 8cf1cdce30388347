// Where the console's answers come from, one line at a time: a stream (a file
// or a pipe) or a person at a terminal.
#pragma once

#include <istream>
#include <string>

namespace quillo {

class LineSource {
 public:
  virtual ~LineSource() = default;

  // The next line without its line feed; false at the end of input. A last
  // line without its line feed still counts as a line.
  virtual bool next_line(std::string& line) = 0;

  // True when a person types the answers: an answer that cannot be read is
  // asked for again instead of ending the run.
  [[nodiscard]] virtual bool interactive() const { return false; }
};

// Lines of a stream, exactly as they stand in it.
class StreamLineSource final : public LineSource {
 public:
  explicit StreamLineSource(std::istream& in, bool interactive = false)
      : in_(in), interactive_(interactive) {}

  bool next_line(std::string& line) override { return static_cast<bool>(std::getline(in_, line)); }
  [[nodiscard]] bool interactive() const override { return interactive_; }

 private:
  std::istream& in_;
  bool interactive_;
};

}  // namespace quillo
