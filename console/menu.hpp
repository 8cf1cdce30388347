#pragma once

namespace quillo {

struct Session;

// The main menu and its sub-menus, until the user answers EXIT.
void main_menu(Session& s);

}  // namespace quillo
