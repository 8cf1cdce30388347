// Reads of a few items of given types through the list-directed reader, as
// the tests of the reader describe them: a signature such as "iri" names the
// items (i: 32-bit integer, r: double) in the order of the read.
#pragma once

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "console/list_input.hpp"

namespace quillo::testing {

// Values an item holds before any read; an item the read leaves alone keeps it.
inline constexpr std::int32_t kUntouchedInt = -77;
inline constexpr double kUntouchedReal = -7.5;

// The items of a read; a signature has at most four of each type.
struct Items {
  std::int32_t ints[4] = {kUntouchedInt, kUntouchedInt, kUntouchedInt, kUntouchedInt};
  double reals[4] = {kUntouchedReal, kUntouchedReal, kUntouchedReal, kUntouchedReal};

  std::vector<ReadTarget> targets(const std::string& signature) {
    std::vector<ReadTarget> out;
    int ni = 0;
    int nr = 0;
    for (const char kind : signature) {
      if (kind == 'i') out.emplace_back(&ints[ni++]);
      else out.emplace_back(&reals[nr++]);
    }
    return out;
  }

  // The values of the signature's items in read order; reals as their bit
  // patterns so that -0.0, infinities and the last bit all count.
  std::vector<std::int64_t> values(const std::string& signature) const {
    std::vector<std::int64_t> out;
    int ni = 0;
    int nr = 0;
    for (const char kind : signature) {
      if (kind == 'i') out.push_back(ints[ni++]);
      else out.push_back(std::bit_cast<std::int64_t>(reals[nr++]));
    }
    return out;
  }
};

inline const char* status_name(ReadStatus status) {
  switch (status) {
    case ReadStatus::ok:
      return "ok";
    case ReadStatus::unreadable:
      return "unreadable";
    case ReadStatus::end_of_input:
      return "end_of_input";
  }
  return "?";
}

}  // namespace quillo::testing
