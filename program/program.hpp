// The top of the program: one whole run from start-up (report name,
// banners) through the main menu to its end, with the exit status.
#pragma once

#include <iosfwd>

namespace quillo {

// One whole run: start-up, the main menu until the user leaves, and the end.
// Returns the exit status (0 after EXIT or the evaluator's refusal, 2 after a
// failing read or a report that cannot be written).
int run_program(std::istream& in, std::ostream& console, std::ostream& diagnostics);

}  // namespace quillo
