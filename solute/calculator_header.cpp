#include "solute/calculator_header.hpp"

#include "console/session.hpp"
#include "console/report_rules.hpp"

namespace quillo {

void calculator_header(Session& s, const Format& title, TitleFirst first) {
  s.io.report(separator_rule());
  if (first == TitleFirst::report) {
    s.io.report(title);
    s.io.show(title);
  } else {
    s.io.show(title);
    s.io.report(title);
  }
  s.io.report(asterisk_rule());
}

}  // namespace quillo
