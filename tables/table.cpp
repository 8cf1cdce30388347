#include "tables/table.hpp"

#include "tables/number_text.hpp"

namespace quillo::tables {

std::string heading(const Column& column) {
  return column.unit.empty() ? column.name : column.name + " (" + column.unit + ")";
}

std::string csv_header(const TableSpec& spec) {
  std::string line;
  for (std::size_t c = 0; c < spec.columns.size(); ++c) {
    if (c > 0) line += ',';
    append_csv_field(line, heading(spec.columns[c]));
  }
  line += '\n';
  return line;
}

void append_csv_row(std::string& out, std::span<const double> values) {
  for (std::size_t c = 0; c < values.size(); ++c) {
    if (c > 0) out += ',';
    append_shortest(out, values[c]);
  }
  out += '\n';
}

}  // namespace quillo::tables
