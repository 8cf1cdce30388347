#include "console/report_rules.hpp"

namespace quillo {

const Format& separator_rule() {
  static const Format rule("(' ================================================')");
  return rule;
}

const Format& asterisk_rule() {
  static const Format rule("(60(1H*))");
  return rule;
}

void write_entry_block(Dialogue& io, const EntryBlock& block) {
  const Format& console_title = block.console_title != nullptr ? *block.console_title : block.title;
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
  if (block.closing != nullptr) io.report(*block.closing);
  if (block.order == TitleOrder::console_last) io.show(console_title);
}

}  // namespace quillo
