// The lines that frame a calculator's block in the report: the separator
// line before its title and the line of asterisks after it, and the entry
// block that most calculators open with.
#pragma once

#include "console/dialogue.hpp"
#include "console/format.hpp"

namespace quillo {

// (' ================================================'): one blank and 48 equals signs.
const ProgramFormat& separator_rule();

// (60(1H*)): a line of 60 asterisks.
const ProgramFormat& asterisk_rule();

// Where the title of an entry block goes, in the order of the calculator.
enum class TitleOrder {
  report_first,   // report, then console, then the closing line
  console_first,  // console, then report, then the closing line
  console_last,   // report, the closing line, then console
};

// The entry block of a calculator: the separator in the report, the title
// in the report and on the console, and an optional closing line in the
// report (the asterisks, for most calculators).
struct EntryBlock {
  const ProgramFormat& title;
  TitleOrder order = TitleOrder::report_first;
  const ProgramFormat* closing = &asterisk_rule();
  const ProgramFormat* console_title = nullptr;  // when the console shows another title
};

void write_entry_block(Dialogue& io, const EntryBlock& block);

}  // namespace quillo
