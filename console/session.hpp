// Everything one run of the program shares: the dialogue with its report, the
// soil records, and the few values that calculators keep between their uses.
#pragma once

#include "console/dialogue.hpp"
#include "soil/records.hpp"
#include "unsaturated/layered.hpp"

namespace quillo {

struct Session {
  explicit Session(Dialogue& dialogue) : io(dialogue) {}

  Dialogue& io;
  Par par{};
  Global global{};
  Layered layered{};     // steady vertical flow: the last three-layer profile
};

}  // namespace quillo
