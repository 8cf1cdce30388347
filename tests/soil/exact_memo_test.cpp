// The pass-local memo: keys are bit patterns, the least recently used slot
// gives way, and the memory never grows.
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "soil/exact_memo.hpp"

namespace quillo::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A value remembered under one input is found under that input's bits only:
// numbers that compare equal may be different keys, and a NaN, equal to
// nothing, is found under its own pattern.
TEST(ExactMemo, FindsOnlyTheSameBits) {
  struct Case {
    const char* what;
    double stored;
    double looked_up;
    bool found;
  };
  const Case cases[] = {
      {"the same number", 0.35, 0.35, true},
      {"zero and negative zero", 0.0, -0.0, false},
      {"negative zero and zero", -0.0, 0.0, false},
      {"one and the next double", 1.0, std::nextafter(1.0, 2.0), false},
      {"the same NaN", kNaN, kNaN, true},
      {"NaN and negative NaN", kNaN, -kNaN, false},
      {"NaN with another payload", kNaN, std::nan("7"), false},
  };
  for (const Case& c : cases) {
    ExactMemo<1, double, 4> memo;
    memo.remember(exact_key(c.stored), 42.0);
    const double* found = memo.find(exact_key(c.looked_up));
    ASSERT_EQ(found != nullptr, c.found) << c.what;
    if (found) {
      EXPECT_EQ(*found, 42.0) << c.what;
    }
  }
}

// A key of several inputs is one ordered key: swapping the bounds of an
// integral is another integral.
TEST(ExactMemo, KeysOfSeveralInputsKeepTheirOrder) {
  ExactMemo<2, double, 4> memo;
  int computed = 0;
  const auto integral = [&] { return double(++computed); };
  EXPECT_EQ(memo.recall(exact_key(0.2, 0.4), integral), 1.0);
  EXPECT_EQ(memo.recall(exact_key(0.2, 0.4), integral), 1.0);
  EXPECT_EQ(memo.recall(exact_key(0.4, 0.2), integral), 2.0);
  EXPECT_EQ(memo.recall(exact_key(0.2, 0.4), integral), 1.0);
  EXPECT_EQ(computed, 2);
  EXPECT_EQ(memo.size(), 2u);
}

// Full, the memo gives up the slot used longest ago, counting finds as uses;
// remembering a key again replaces its value in place.
TEST(ExactMemo, LeastRecentlyUsedGivesWay) {
  ExactMemo<1, int, 3> memo;
  memo.remember(exact_key(1.0), 10);
  memo.remember(exact_key(2.0), 20);
  memo.remember(exact_key(3.0), 30);
  ASSERT_NE(memo.find(exact_key(1.0)), nullptr);  // 2.0 is now the oldest
  memo.remember(exact_key(4.0), 40);
  EXPECT_EQ(memo.find(exact_key(2.0)), nullptr);
  for (const auto& [key, value] : {std::pair{1.0, 10}, {3.0, 30}, {4.0, 40}}) {
    const int* found = memo.find(exact_key(key));
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value) << key;
  }
  // The order of use is now 1, 3, 4: 1 goes next, unless it is used again.
  memo.remember(exact_key(3.0), 33);
  EXPECT_EQ(memo.size(), 3u);
  memo.remember(exact_key(5.0), 50);
  EXPECT_EQ(memo.find(exact_key(1.0)), nullptr);
  EXPECT_EQ(*memo.find(exact_key(3.0)), 33);
}

// However many distinct results a pass meets, the memo holds its capacity
// and keeps exactly the most recent ones; the recent ones are not computed
// again.
TEST(ExactMemo, StaysBoundedOverAnyNumberOfKeys) {
  ExactMemo<2, double, 8> memo;
  std::int64_t computed = 0;
  const auto square = [&](double x) {
    return [&computed, x] {
      ++computed;
      return x * x;
    };
  };
  constexpr int kKeys = 100000;
  for (int i = 0; i < kKeys; ++i) {
    const double x = i;
    ASSERT_EQ(memo.recall(exact_key(x, 1.0), square(x)), x * x);
    ASSERT_LE(memo.size(), decltype(memo)::capacity);
  }
  EXPECT_EQ(computed, kKeys);
  EXPECT_EQ(memo.size(), 8u);
  for (int i = kKeys - 8; i < kKeys; ++i) {
    const double x = i;
    EXPECT_EQ(memo.recall(exact_key(x, 1.0), square(x)), x * x);
  }
  EXPECT_EQ(computed, kKeys);
  EXPECT_EQ(memo.find(exact_key(double(kKeys - 9), 1.0)), nullptr);
}

}  // namespace
}  // namespace quillo::testing
