#include "tables/table.hpp"

namespace quillo::tables {

std::string heading(const Column& column) {
  return column.unit.empty() ? column.name : column.name + " (" + column.unit + ")";
}

}  // namespace quillo::tables
