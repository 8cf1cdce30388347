// The pass loop of the calculators that restart at their entry: the entry
// output is written, then passes run until one asks for a restart (the entry
// output comes again) or for leaving to the main menu.
#pragma once

namespace quillo {

enum class PassEnd { next, restart, leave };

// entry() writes the entry output; pass() runs one pass and says what follows.
template <class Entry, class Pass>
void run_passes(Entry entry, Pass pass) {
  for (;;) {
    entry();
    PassEnd end = PassEnd::next;
    while (end == PassEnd::next) end = pass();
    if (end == PassEnd::leave) return;
  }
}

}  // namespace quillo
