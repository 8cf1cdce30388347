// The top of the program: one whole run from start-up (report name,
// banners) through the main menu to its end, with the exit status.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "console/line_source.hpp"

namespace quillo {

// What the command line asks of a run. With nothing set the run is the plain
// dialogue: the report's name is read at start-up.
struct RunOptions {
  std::optional<std::string> report_path;  // the report, named in full; no name is read
  std::optional<std::string> tables_dir;   // the directory for the computed tables
};

// One whole run: start-up, the main menu until the user leaves, and the end.
// Returns the exit status (0 after EXIT or the evaluator's refusal, 2 after a
// failing read or a report that cannot be written).
int run_program(LineSource& answers, std::ostream& console, std::ostream& diagnostics,
                const RunOptions& options = {});
int run_program(std::istream& in, std::ostream& console, std::ostream& diagnostics,
                const RunOptions& options = {});

}  // namespace quillo
