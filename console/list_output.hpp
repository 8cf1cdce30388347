// List-directed output: one console line of texts, 32-bit integers and reals.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillo {

struct ListItem {
  enum class Kind { text, integer, real };

  ListItem(const char* value) : kind(Kind::text), text(value) {}
  ListItem(std::string_view value) : kind(Kind::text), text(value) {}
  ListItem(std::int32_t value) : kind(Kind::integer), integer(value) {}
  ListItem(double value) : kind(Kind::real), real(value) {}

  Kind kind;
  std::string_view text;
  std::int32_t integer = 0;
  double real = 0.0;
};

// The characters of one list-directed line, without the line feed.
std::string list_line(std::span<const ListItem> items);

// The same characters appended to `out`, which a caller can reuse.
void append_list_line(std::string& out, std::span<const ListItem> items);

}  // namespace quillo
