#include "console/list_input.hpp"

#include <string>

namespace quillo {

// Placeholder until the list-directed reader lands: one value per line.
ListReader::ListReader(std::istream& in) : in_(in) {}

ReadOutcome ListReader::read(std::span<const ReadTarget> targets) {
  for (const ReadTarget& target : targets) {
    std::string line;
    if (!std::getline(in_, line)) return {ReadStatus::end_of_input, "end of input"};
    if (auto* i = std::get_if<std::int32_t*>(&target)) **i = std::stoi(line);
    if (auto* d = std::get_if<double*>(&target)) **d = std::stod(line);
  }
  return {};
}

std::optional<std::string> ListReader::read_text(int width) {
  std::string line;
  if (!std::getline(in_, line)) return std::nullopt;
  line.resize(static_cast<std::size_t>(width), ' ');
  return line;
}

}  // namespace quillo
