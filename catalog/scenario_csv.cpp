#include "catalog/scenario_csv.hpp"

#include <charconv>
#include <set>
#include <utility>

namespace quillo::catalog {
namespace {

struct Cell {
  std::string text;
  Where where{};
  bool quoted = false;
};
using Record = std::vector<Cell>;

// Splits the text into records of cells, RFC 4180 style. A fault is added
// to `problems` and ends the reading.
bool split(std::string_view text, const std::string& file, std::vector<Record>& records,
           std::vector<Problem>& problems) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::uint32_t line = 1;
  std::size_t line_start = 0;
  std::size_t i = 0;
  const auto here = [&](std::size_t at) { return Where{line, static_cast<std::uint32_t>(at - line_start + 1)}; };
  const auto is_end = [&](std::size_t at) { return at >= text.size() || text[at] == '\n' || text[at] == '\r'; };
  const auto skip_line_end = [&](std::size_t& at) {
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    ++line;
    line_start = at;
  };
  while (i < text.size()) {
    Record record;
    for (;;) {
      Cell cell;
      cell.where = here(i);
      if (i < text.size() && text[i] == '"') {
        cell.quoted = true;
        const Where opened = cell.where;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            problems.push_back({file, opened, "CSV: the quoted field is not closed"});
            return false;
          }
          const char c = text[i];
          if (c == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              cell.text += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (c == '\r' || c == '\n') {
            cell.text += '\n';
            skip_line_end(i);
            continue;
          }
          cell.text += c;
          ++i;
        }
        if (!is_end(i) && text[i] != ',') {
          problems.push_back({file, here(i), "CSV: text after the closing quote of a field"});
          return false;
        }
      } else {
        const std::size_t start = i;
        while (!is_end(i) && text[i] != ',') ++i;
        cell.text.assign(text.substr(start, i - start));
      }
      record.push_back(std::move(cell));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    if (i < text.size()) skip_line_end(i);
    // A blank line, or a row of empty cells as spreadsheets leave below their data.
    bool blank = true;
    for (const Cell& cell : record) {
      if (cell.quoted || cell.text.find_first_not_of(" \t") != std::string::npos) blank = false;
    }
    if (!blank) records.push_back(std::move(record));
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A number as the TOML reader would give it: a whole number, a real, a
// boolean; anything else stays text (and is refused by the checks).
Value token_value(std::string_view token, Where where) {
  Value value;
  value.where = where;
  std::string_view digits = token;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  const char* const end = digits.data() + digits.size();
  std::int64_t whole = 0;
  if (!digits.empty()) {
    const auto [ptr, error] = std::from_chars(digits.data(), end, whole);
    if (error == std::errc() && ptr == end) {
      value.data = whole;
      return value;
    }
    double real = 0;
    const auto [rptr, rerror] = std::from_chars(digits.data(), end, real);
    if (rptr == end && (rerror == std::errc() || rerror == std::errc::result_out_of_range)) {
      value.data = real;
      return value;
    }
  }
  if (token == "true" || token == "false") {
    value.data = token == "true";
    return value;
  }
  value.data = std::string(token);
  return value;
}

// An input's cell: one value, or a list of the values separated by blanks.
Value cell_value(const Cell& cell) {
  const std::string_view text = cell.text;
  const bool one_line = text.find('\n') == std::string_view::npos;
  const auto where_at = [&](std::size_t offset) {
    if (!one_line) return cell.where;
    return Where{cell.where.line, cell.where.column + static_cast<std::uint32_t>(offset) + (cell.quoted ? 1u : 0u)};
  };
  std::vector<std::pair<std::string_view, Where>> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t\n", at);
    if (start == std::string_view::npos) break;
    std::size_t stop = text.find_first_of(" \t\n", start);
    if (stop == std::string_view::npos) stop = text.size();
    tokens.emplace_back(text.substr(start, stop - start), where_at(start));
    at = stop;
  }
  if (tokens.size() == 1) return token_value(tokens[0].first, tokens[0].second);
  Value list;
  list.where = tokens.front().second;
  List values;
  for (const auto& [token, where] : tokens) values.push_back(token_value(token, where));
  list.data = std::move(values);
  return list;
}

}  // namespace

std::optional<Source> read_csv(std::string_view text, const std::string& file, std::vector<Problem>& problems) {
  const std::size_t before = problems.size();
  std::vector<Record> records;
  if (!split(text, file, records, problems)) return std::nullopt;
  if (records.empty()) {
    problems.push_back({file, {}, "CSV: no header row (calculator, name and the inputs as columns)"});
    return std::nullopt;
  }
  const Record& header = records.front();
  std::vector<std::string> names;
  std::set<std::string> seen;
  bool has_calculator = false;
  bool fine = true;
  for (const Cell& cell : header) {
    std::string name(trimmed(cell.text));
    if (!name.empty() && !seen.insert(name).second) {
      problems.push_back({file, cell.where, "CSV: the column '" + name + "' comes twice"});
      fine = false;
    }
    if (name == "calculator") has_calculator = true;
    names.push_back(std::move(name));
  }
  if (!has_calculator) {
    problems.push_back({file, header.front().where, "CSV: the header has no column 'calculator'"});
    fine = false;
  }
  if (!fine) return std::nullopt;

  Source source;
  source.file = file;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const Record& record = records[r];
    Table row;
    Entry soil{"soil", {}, {}};
    Table soil_table;
    for (std::size_t c = 0; c < record.size(); ++c) {
      const Cell& cell = record[c];
      const std::string_view content = trimmed(cell.text);
      if (content.empty()) continue;
      if (c >= names.size() || names[c].empty()) {
        problems.push_back({file, cell.where, "CSV: a value in a column without a name"});
        continue;
      }
      const std::string& name = names[c];
      if (name == "calculator" || name == "name") {
        row.push_back({name, cell.where, Value{std::string(content), cell.where}});
      } else if (name.starts_with("soil.")) {
        if (soil_table.empty()) soil.where = cell.where;
        soil_table.push_back({name.substr(5), cell.where, cell_value(cell)});
      } else {
        row.push_back({name, cell.where, cell_value(cell)});
      }
    }
    if (!soil_table.empty()) {
      soil.value = Value{std::move(soil_table), soil.where};
      row.push_back(std::move(soil));
    }
    source.scenarios.push_back(Value{std::move(row), Where{record.front().where.line, 1}});
  }
  if (problems.size() > before) return std::nullopt;
  return source;
}

}  // namespace quillo::catalog
