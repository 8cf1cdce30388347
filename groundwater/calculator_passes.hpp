// The pass loop shared by calculators that restart at their entry: the entry
// output (header lines and `task`) is written, then passes run until one asks
// for a restart (the entry output comes again) or for leaving to the main menu.
#pragma once

namespace quillo {

struct Session;

enum class PassEnd { next, restart, leave };

template <class Entry, class Pass>
void run_passes(Session& s, Entry entry, Pass pass) {
  for (;;) {
    entry(s);
    PassEnd end = PassEnd::next;
    while (end == PassEnd::next) end = pass(s);
    if (end == PassEnd::leave) return;
  }
}

}  // namespace quillo
