#include "catalog/scenario_value.hpp"

#include <algorithm>

namespace quillo::catalog {

std::string Value::type_name() const {
  struct Name {
    std::string operator()(bool) const { return "a boolean"; }
    std::string operator()(std::int64_t) const { return "a whole number"; }
    std::string operator()(double) const { return "a number"; }
    std::string operator()(const std::string&) const { return "a string"; }
    std::string operator()(const List&) const { return "a list"; }
    std::string operator()(const Table&) const { return "a table"; }
    std::string operator()(const Other& other) const { return other.what; }
  };
  return std::visit(Name{}, data);
}

const Entry* find(const Table& table, std::string_view key) {
  const auto it = std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.key == key; });
  return it == table.end() ? nullptr : &*it;
}

std::string problem_text(const Problem& problem) {
  std::string text = problem.file;
  if (problem.where.line > 0) {
    text += ':' + std::to_string(problem.where.line);
    if (problem.where.column > 0) text += ':' + std::to_string(problem.where.column);
  }
  return text + ": " + problem.message;
}

}  // namespace quillo::catalog
