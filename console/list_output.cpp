/*
 * Each item is appended in order, numbers by way of one Field that is overwritten for every
 * number, so numbers come in fixed columns while texts keep their own length.
 */
#include "console/list_output.hpp"

#include "console/numeric_fields.hpp"

namespace quillo {

void append_list_line(std::string& out, std::span<const ListItem> items) {
  // Every line opens with this blank, even one without items. The items "n =" and 5 give a blank,
  // "n =", another blank and the 11 columns of the 5.
  out.push_back(' ');
  bool previous_was_text = false;
  bool first = true;
  Field field;
  for (const ListItem& item : items) {
    const bool is_text = item.kind == ListItem::Kind::text;
    // Texts follow each other directly; every other neighbour gets a blank.
    if (!first && !(is_text && previous_was_text)) out.push_back(' ');
    switch (item.kind) {
      case ListItem::Kind::text:
        out.append(item.text);
        break;
      case ListItem::Kind::integer:
        list_integer_field(field, item.integer);
        out.append(field.text, static_cast<std::size_t>(field.length));
        break;
      case ListItem::Kind::real:
        list_real_field(field, item.real);
        out.append(field.text, static_cast<std::size_t>(field.length));
        break;
    }
    previous_was_text = is_text;
    first = false;
  }
}

std::string list_line(std::span<const ListItem> items) {
  std::string line;
  append_list_line(line, items);
  return line;
}

}  // namespace quillo
