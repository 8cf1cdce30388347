// Every entry of the menu tree below the main menu: the menu it stands in,
// the answer that starts it, its line in that menu, and what it runs. The
// menus are written from this table and answered through it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillo {

struct Run;

enum class Menu { parameters, unsaturated, groundwater, drainage, solute };

struct Calculator {
  Menu menu;
  std::int32_t answer;
  std::string_view line;  // the menu line, blanks included
  std::int32_t code;      // the entry's number in the calculator code table of the
                          // program's documentation (-1: none); nothing reads it
  void (*run)(Run&);      // the entry, given what it takes from the run
};

// In menu order, each menu's entries by ascending answer.
std::span<const Calculator> calculators();

// The entry of a menu for an answer, or nullptr when the menu does not list it.
const Calculator* find_calculator(Menu menu, std::int32_t answer);

}  // namespace quillo
