// Even thinning of a stream of rows of unknown length into a bounded buffer,
// for drawing a chart of a table that may run to millions of rows.
//
// The buffer keeps rows 0, k, 2k, ... When it is full and another row is due,
// every second kept row is dropped and k doubles, so the kept rows stay evenly
// spaced and never exceed the capacity. The last row seen is kept aside, so a
// curve always ends where the table ends. Memory: capacity + 1 rows, fixed at
// construction, whatever the number of rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillo::tables {

class Thinner {
 public:
  // `width` values per row; `capacity` rows at most in the buffer (at least 2,
  // rounded up to an even number).
  Thinner(std::size_t width, std::size_t capacity);

  // One row of `width` values (extra values are ignored, missing ones read as 0).
  void add(std::span<const double> row);

  [[nodiscard]] std::uint64_t seen() const { return seen_; }
  // k: the kept rows are every k-th row from the first, and the last.
  [[nodiscard]] std::uint64_t stride() const { return stride_; }

  // The kept rows, in table order: the buffer and, if it is not in the buffer
  // already, the last row seen.
  [[nodiscard]] std::size_t kept() const;
  [[nodiscard]] std::span<const double> row(std::size_t i) const;
  // The table row number (from 0) of kept row i.
  [[nodiscard]] std::uint64_t index(std::size_t i) const;

  // Rows of storage held, for tests of the memory bound.
  [[nodiscard]] std::size_t capacity() const { return capacity_; }
  [[nodiscard]] std::size_t stored_values() const { return buffer_.capacity() + last_.capacity(); }

 private:
  [[nodiscard]] std::size_t buffered() const { return buffer_.size() / width_; }
  [[nodiscard]] bool last_is_extra() const { return seen_ > 0 && (seen_ - 1) % stride_ != 0; }

  std::size_t width_;
  std::size_t capacity_;
  std::vector<double> buffer_;  // buffered() rows of width_ values
  std::vector<double> last_;    // the last row seen
  std::uint64_t seen_ = 0;
  std::uint64_t stride_ = 1;
  std::uint64_t until_due_ = 0;  // rows to skip before the next kept one
};

}  // namespace quillo::tables
