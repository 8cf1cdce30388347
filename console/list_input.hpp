// List-directed input from the console: values separated by blanks, commas or
// line ends, null values, r*v repeats and the slash terminator.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "console/line_source.hpp"

namespace quillo {

// Where one value of a read goes. Items the read does not reach (slash) or
// that are null (",,") keep their previous values.
using ReadTarget = std::variant<std::int32_t*, double*>;

enum class ReadStatus {
  ok,
  unreadable,    // a value that the item's type cannot take; its line is consumed
  end_of_input,  // the input ended before the read had all its values
};

struct ReadOutcome {
  ReadStatus status = ReadStatus::ok;
  std::string reason;  // for the diagnostic when status is not ok
};

class ListReader {
 public:
  explicit ListReader(std::istream& in);
  explicit ListReader(LineSource& source);

  // True when a person types the answers (see LineSource).
  [[nodiscard]] bool interactive() const { return source_.interactive(); }

  // Reads one value into each target, in order. Every read starts on a new
  // line and discards the rest of the line of its last value. Items before a
  // failing value keep what was read.
  ReadOutcome read(std::span<const ReadTarget> targets);

  // Reads one line under "(Aw)": its first `width` characters, padded with
  // blanks to `width`; the rest of the line is discarded. Empty at end of input.
  // A carriage return within the first `width` characters ends the line
  // (CR LF counts as one line end); text after a lone one is the next line.
  std::optional<std::string> read_text(int width);

 private:
  bool next_line();
  bool skip_blanks(bool* crossed_line = nullptr);
  std::string_view take_token();
  ReadOutcome finish(ReadStatus status, std::string reason);

  std::unique_ptr<LineSource> owned_;  // the stream's line source, for the stream constructor
  LineSource& source_;
  std::string line_;
  std::size_t pos_ = 0;
  std::string carry_;     // text after a lone carriage return of a text read
  bool has_carry_ = false;
};

}  // namespace quillo
