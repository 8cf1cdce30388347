// The block that opens a solute calculator's output: a separator line in the
// report, the title on the console and in the report (in the calculator's
// own order), and a line of asterisks in the report.
#pragma once

#include "console/dialogue.hpp"

namespace quillo {

enum class TitleFirst { report, console };

void calculator_header(Dialogue& io, const Format& title, TitleFirst first);

}  // namespace quillo
