#include "console/calculators.hpp"
#include "console/session.hpp"

namespace quillo {

// Not built yet: returns to the main menu.
void functions_of_head(Session&) {}

// Not built yet: returns to the main menu.
void functions_of_theta(Session&) {}

}  // namespace quillo
