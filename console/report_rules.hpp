// The two rules that frame a calculator's block in the report: the separator
// line before its title and the line of asterisks after it.
#pragma once

#include "console/format.hpp"

namespace quillo {

inline const Format& separator_rule() {
  static const Format rule("(' ================================================')");
  return rule;
}

inline const Format& asterisk_rule() {
  static const Format rule("(60(1H*))");
  return rule;
}

}  // namespace quillo
