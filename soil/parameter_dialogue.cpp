#include "console/calculators.hpp"
#include "console/session.hpp"

namespace quillo {

// Not built yet: returns to the main menu.
void manual_parameters(Session&) {}

// Not built yet: returns to the main menu.
void texture_class_parameters(Session&) {}

}  // namespace quillo
