#include "console/calculators.hpp"
#include "console/session.hpp"

namespace quillo {

// Not built yet: returns to the main menu.
void internal_drainage(Session&) {}

}  // namespace quillo
