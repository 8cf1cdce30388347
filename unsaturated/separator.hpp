// The separator line that opens a calculator's block in the report.
#pragma once

#include "console/session.hpp"

namespace quillo {

inline void report_separator(Session& s) {
  static const Format separator("(' ================================================')");
  s.io.report(separator);
}

}  // namespace quillo
