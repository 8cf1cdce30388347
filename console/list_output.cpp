#include "console/list_output.hpp"

namespace quillo {

// Placeholder until the list-directed writer lands.
std::string list_line(std::span<const ListItem> items) {
  std::string line = " ";
  for (const ListItem& item : items) {
    if (item.kind == ListItem::Kind::text) line += item.text;
  }
  return line;
}

}  // namespace quillo
