// The time since drying began that unit-gradient drainage (each day of its
// table) and the drying calculator (its time answer) leave behind. The drying
// calculator reads its time answer into it, so an answer that supplies no
// value (a slash or an empty value) takes the time left by either.
#pragma once

namespace quillo {

struct DryingTime {
  double days = 0;
};

}  // namespace quillo
