// A small memo for one pass of a calculator: results of a pure numerical step
// remembered under the exact bit patterns of the step's real inputs, so that
// a repeated step gives back, bit for bit, what computing it again would give.
// Bits, not ==: 0.0 and -0.0 are different keys (a step may tell them apart),
// and a NaN is the key of its own pattern rather than of nothing.
//
// The memo holds its slots in place (no allocation) and never grows: when
// every slot is taken, a new result replaces the least recently used one
// (a slot counts as used when it is remembered or found). Its memory is the
// same for a table of ten days or of two billion.
//
// A memo knows nothing of what else the step read (the soil, for instance):
// it belongs to one pass in which all of that stands still, as a local of
// that pass, and is never kept beyond it.
#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace quillo {

template <std::size_t Words>
using ExactKey = std::array<std::uint64_t, Words>;

// The key of a step's inputs: the 64 bits of each double as they stand.
template <std::same_as<double>... Reals>
constexpr ExactKey<sizeof...(Reals)> exact_key(Reals... inputs) {
  return {std::bit_cast<std::uint64_t>(inputs)...};
}

// True when a and b are the same double bit for bit.
constexpr bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Up to Slots values under keys of Words doubles; fully associative, the
// least recently used slot gives way. A lookup compares the key with every
// slot in use, so Slots stays small.
template <std::size_t Words, class Value, std::size_t Slots>
class ExactMemo {
  static_assert(Slots >= 1 && Slots <= 64, "a memo scans its slots: keep it small");

 public:
  using Key = ExactKey<Words>;
  static constexpr std::size_t capacity = Slots;

  // Slots in use, never more than capacity.
  std::size_t size() const { return used_; }

  // The value remembered under key, or nullptr. A hit makes the slot the
  // most recently used. The pointer stays valid until the next remember.
  const Value* find(const Key& key) {
    for (std::size_t i = 0; i < used_; ++i) {
      if (keys_[i] == key) {
        last_use_[i] = ++clock_;
        return &values_[i];
      }
    }
    return nullptr;
  }

  // Remembers value under key: in the slot that already holds key, else in
  // a free slot, else in place of the least recently used one.
  void remember(const Key& key, const Value& value) {
    for (std::size_t i = 0; i < used_; ++i) {
      if (keys_[i] == key) return store(i, key, value);
    }
    store(free_or_oldest(), key, value);
  }

  // The value under key: remembered, or computed by compute() and then
  // remembered.
  template <class Compute>
  Value recall(const Key& key, Compute&& compute) {
    if (const Value* known = find(key)) return *known;
    const Value value = compute();
    store(free_or_oldest(), key, value);
    return value;
  }

 private:
  void store(std::size_t slot, const Key& key, const Value& value) {
    keys_[slot] = key;
    values_[slot] = value;
    last_use_[slot] = ++clock_;
  }

  std::size_t free_or_oldest() {
    if (used_ < Slots) return used_++;
    std::size_t oldest = 0;
    for (std::size_t i = 1; i < Slots; ++i) {
      if (last_use_[i] < last_use_[oldest]) oldest = i;
    }
    return oldest;
  }

  std::array<Key, Slots> keys_{};
  std::array<Value, Slots> values_{};
  // Ticks of the last use; 64 bits do not wrap within any run.
  std::array<std::uint64_t, Slots> last_use_{};
  std::size_t used_ = 0;
  std::uint64_t clock_ = 0;
};

}  // namespace quillo
