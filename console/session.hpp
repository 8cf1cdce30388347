// Everything one run of the program shares: the dialogue with its report, the
// soil, and the few values that calculators keep between their uses.
#pragma once

#include "console/dialogue.hpp"
#include "soil/hydraulic_functions.hpp"
#include "soil/soil.hpp"
#include "unsaturated/drying_time.hpp"
#include "unsaturated/layered.hpp"

namespace quillo {

struct Session {
  explicit Session(Dialogue& dialogue) : io(dialogue) {}

  Dialogue& io;
  Soil soil{};
  LastEvaluation last{};    // water content of the last evaluation
  Layered layered{};        // steady vertical flow: the last three-layer profile
  DryingTime drying_time{};  // unit-gradient drainage and drying: the last time
};

}  // namespace quillo
