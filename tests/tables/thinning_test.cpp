#include "tables/thinning.hpp"

#include <gtest/gtest.h>

namespace quillo::tables {
namespace {

// Row i holds (i, -i), so every kept row tells where it came from.
Thinner fill(std::uint64_t rows, std::size_t capacity) {
  Thinner thin(2, capacity);
  for (std::uint64_t i = 0; i < rows; ++i) {
    const double row[] = {double(i), -double(i)};
    thin.add(row);
  }
  return thin;
}

// The kept rows are rows 0, k, 2k, ... and the last one, each with its own values.
void expect_even(const Thinner& thin) {
  ASSERT_GT(thin.kept(), 0u);
  for (std::size_t i = 0; i < thin.kept(); ++i) {
    const std::uint64_t index = thin.index(i);
    ASSERT_EQ(thin.row(i)[0], double(index));
    ASSERT_EQ(thin.row(i)[1], -double(index));
    if (i + 1 < thin.kept()) {
      ASSERT_EQ(index, i * thin.stride());
    } else {
      ASSERT_EQ(index, thin.seen() - 1);  // the last row, whatever the stride
      if (i > 0) {
        ASSERT_GT(index, thin.index(i - 1));
      }
    }
  }
}

TEST(Thinning, FiveMillionRowsInABoundedBuffer) {
  const std::size_t capacity = 2000;
  const Thinner thin = fill(5'000'000, capacity);
  EXPECT_EQ(thin.seen(), 5'000'000u);
  EXPECT_LE(thin.kept(), capacity + 1);
  EXPECT_GE(thin.kept(), capacity / 2);  // thinned evenly, not to a handful
  // Storage never grew past the bound fixed at construction: capacity rows and the last row.
  EXPECT_LE(thin.stored_values(), (capacity + 1) * 2);
  EXPECT_EQ(thin.stride(), 4096u);
  EXPECT_EQ(thin.index(0), 0u);
  EXPECT_EQ(thin.index(thin.kept() - 1), 4'999'999u);
  expect_even(thin);
}

TEST(Thinning, ShortAndBoundaryLengths) {
  const struct {
    std::uint64_t rows;
    std::size_t capacity;
    std::uint64_t stride;
    std::size_t kept;
  } cases[] = {
      {0, 4, 1, 0},   {1, 4, 1, 1},  {11, 16, 1, 11},
      {4, 4, 1, 4},   // exactly full: nothing dropped
      {5, 4, 2, 3},   // rows 0, 2, 4: the last is kept already
      {6, 4, 2, 4},   // rows 0, 2, 4 and the last, 5
      {9, 4, 4, 3},   // rows 0, 4, 8
      {10, 3, 4, 4},  // capacity rounded up to 4: rows 0, 4, 8 and 9
  };
  for (const auto& c : cases) {
    const Thinner thin = fill(c.rows, c.capacity);
    EXPECT_EQ(thin.stride(), c.stride) << c.rows << " rows";
    EXPECT_EQ(thin.kept(), c.kept) << c.rows << " rows";
    if (c.rows > 0) expect_even(thin);
  }
}

}  // namespace
}  // namespace quillo::tables
