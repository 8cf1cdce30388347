// The block that opens a solute calculator's output: a separator line in the
// report, the title on the console and in the report (in the calculator's
// own order), and a line of asterisks in the report.
#pragma once

namespace quillo {

struct Session;
class Format;

enum class TitleFirst { report, console };

void calculator_header(Session& s, const Format& title, TitleFirst first);

}  // namespace quillo
