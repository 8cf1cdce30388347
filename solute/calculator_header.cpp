#include "solute/calculator_header.hpp"

#include "console/session.hpp"

namespace quillo {

void calculator_header(Session& s, const Format& title, TitleFirst first) {
  static const Format separator("(' ================================================')");
  static const Format stars("(60(1H*))");
  s.io.report(separator);
  if (first == TitleFirst::report) {
    s.io.report(title);
    s.io.show(title);
  } else {
    s.io.show(title);
    s.io.report(title);
  }
  s.io.report(stars);
}

}  // namespace quillo
