#include "program/menu.hpp"

#include <cstdint>
#include <string_view>

#include "console/session.hpp"
#include "program/registry.hpp"
#include "soil/parameter_dialogue.hpp"

namespace quillo {
namespace {

// Lines written above a sub-menu's entries: a spacer of blanks and a heading.
struct MenuHeading {
  std::string_view spacer;
  std::string_view title;
};

// One sub-menu: its heading (if any), its entries, one answer. An answer the
// menu does not list starts the texture-class dialogue.
void sub_menu(Session& s, Menu menu, const MenuHeading* heading, std::string_view what) {
  if (heading != nullptr) {
    s.io.say({heading->spacer});
    s.io.say({heading->title});
  }
  for (const Calculator& c : calculators()) {
    if (c.menu == menu) s.io.say({c.line});
  }
  std::int32_t choice = 0;
  s.io.read(what, choice);
  if (const Calculator* c = find_calculator(menu, choice)) {
    c->run(s);
  } else {
    texture_class_parameters(s);
  }
}

}  // namespace

void main_menu(Session& s) {
  static constexpr MenuHeading groundwater{"       ", " Groundwater Flow: "};
  static constexpr MenuHeading solute{"         ", " Solute Transport: "};
  for (;;) {
    s.io.say({"           "});
    s.io.say({" Input of soil hydraulic parameters (MANDATORY !)  1"});
    s.io.say({" Unsaturated soil hydrology                        2"});
    s.io.say({" Groundwater hydrology                             3"});
    s.io.say({" Agricultural drainage                             4"});
    s.io.say({" Solute transport                                  5"});
    s.io.say({" EXIT                                              6"});
    std::int32_t choice = 0;
    s.io.read("main menu choice", choice);
    switch (choice) {
      case 1: sub_menu(s, Menu::parameters, nullptr, "parameter menu choice"); break;
      case 2: sub_menu(s, Menu::unsaturated, nullptr, "unsaturated menu choice"); break;
      case 3: sub_menu(s, Menu::groundwater, &groundwater, "groundwater menu choice"); break;
      case 4: sub_menu(s, Menu::drainage, nullptr, "drainage menu choice"); break;
      case 5: sub_menu(s, Menu::solute, &solute, "solute menu choice"); break;
      case 6: s.io.say({" exit "}); return;
      default: texture_class_parameters(s); break;
    }
  }
}

}  // namespace quillo
