/*
 * Two shared line formats are handed out by reference, and an entry block is written from them and
 * the caller's titles. The report gets separator, title and closing line in that sequence for
 * every TitleOrder; only the moment of the console title moves.
 */
#include "console/report_rules.hpp"

namespace quillo {
namespace {

const ProgramFormat kSeparator("(' ================================================')");
const ProgramFormat kAsterisks("(60(1H*))");

}  // namespace

const ProgramFormat& separator_rule() { return kSeparator; }

const ProgramFormat& asterisk_rule() { return kAsterisks; }

void write_entry_block(Dialogue& io, const EntryBlock& block) {
  const ProgramFormat& console_title = block.console_title != nullptr ? *block.console_title : block.title;
  io.report(separator_rule());
  switch (block.order) {
    case TitleOrder::report_first:
      io.report(block.title);
      io.show(console_title);
      break;
    case TitleOrder::console_first:
      io.show(console_title);
      io.report(block.title);
      break;
    case TitleOrder::console_last: io.report(block.title); break;
  }
  // A null `closing` leaves the line out.
  if (block.closing != nullptr) io.report(*block.closing);
  if (block.order == TitleOrder::console_last) io.show(console_title);
}

}  // namespace quillo
