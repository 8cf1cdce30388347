/*
 * Sends the separator and the asterisk rule to the report only; the argument decides which output
 * gets the title first.
 */
#include "solute/calculator_header.hpp"

#include "console/report_rules.hpp"

namespace quillo {

void calculator_header(Dialogue& io, const Format& title, TitleFirst first) {
  io.report(separator_rule());
  if (first == TitleFirst::report) {
    io.report(title);
    io.show(title);
  } else {
    io.show(title);
    io.report(title);
  }
  io.report(asterisk_rule());
}

}  // namespace quillo
