#include "tables/thinning.hpp"

#include <algorithm>

namespace quillo::tables {

Thinner::Thinner(std::size_t width, std::size_t capacity)
    : width_(std::max<std::size_t>(width, 1)), capacity_(std::max<std::size_t>(capacity + capacity % 2, 2)) {
  buffer_.reserve(capacity_ * width_);
  last_.assign(width_, 0.0);
}

void Thinner::add(std::span<const double> row) {
  const std::size_t n = std::min(row.size(), width_);
  std::copy_n(row.begin(), n, last_.begin());
  std::fill(last_.begin() + static_cast<std::ptrdiff_t>(n), last_.end(), 0.0);
  ++seen_;
  if (until_due_ > 0) {
    --until_due_;
    return;
  }
  if (buffered() == capacity_) {
    // Keep rows 0, 2k, 4k, ...: the even positions of the buffer.
    for (std::size_t j = 1; j < capacity_ / 2; ++j) {
      std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(2 * j * width_), width_,
                  buffer_.begin() + static_cast<std::ptrdiff_t>(j * width_));
    }
    buffer_.resize(capacity_ / 2 * width_);
    stride_ *= 2;
    // The row at hand is row capacity * k_old = (capacity / 2) * k_new: due.
  }
  buffer_.insert(buffer_.end(), last_.begin(), last_.end());
  until_due_ = stride_ - 1;
}

std::size_t Thinner::kept() const { return buffered() + (last_is_extra() ? 1 : 0); }

std::span<const double> Thinner::row(std::size_t i) const {
  if (i < buffered()) return {buffer_.data() + i * width_, width_};
  return last_;
}

std::uint64_t Thinner::index(std::size_t i) const {
  if (i < buffered()) return i * stride_;
  return seen_ - 1;
}

}  // namespace quillo::tables
