// The parsed form of a format string: a flat list of edit descriptors in
// which a parenthesised group is an `open` node and a `close` node that point
// at each other. Internal to the format engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/format.hpp"

namespace quillo {

enum class Op : std::uint8_t {
  text,       // characters of the record
  skip,       // nX, TRn: move right
  tab,        // Tn: move to column n
  tab_left,   // TLn: move left
  slash,      // end of record
  colon,      // end of the write when no item is left
  integer,    // Iw
  fixed,      // Fw.d
  exponent,   // Ew.d, Dw.d
  open,       // start of a group
  close,      // end of a group
};

struct Node {
  Op op = Op::text;
  char letter = 'E';          // exponent letter of Ew.d / Dw.d
  std::int32_t repeat = 1;    // repeat count of a descriptor or a group
  std::int32_t width = 0;     // w of a data descriptor; n of nX, Tn
  std::int32_t decimals = 0;  // d of Fw.d, Ew.d
  std::int32_t link = 0;      // open <-> close partner
  std::uint32_t text_begin = 0;
  std::uint32_t text_length = 0;
};

// Groups nest at most this deep, so the writer keeps its loop counters in a
// fixed array.
inline constexpr int kMaxGroupDepth = 16;

struct Format::Program {
  std::vector<Node> nodes;
  std::string texts;          // the characters of all text nodes
  std::size_t reversion = 0;  // where processing resumes when items remain
};

}  // namespace quillo
