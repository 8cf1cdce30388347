#include "console/calculators.hpp"
#include "console/session.hpp"

namespace quillo {

// Not built yet: returns to the main menu.
void piston_flow(Session&) {}

}  // namespace quillo
