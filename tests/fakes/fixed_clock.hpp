#pragma once
// A wall clock that reads whatever time the test sets.

#include <chrono>

#include "common/clock.hpp"

namespace orvane::testing {

struct FixedClock final : common::WallClock {
  explicit FixedClock(std::chrono::nanoseconds since_epoch) : at(since_epoch) {}
  [[nodiscard]] std::chrono::system_clock::time_point now() const override { return at; }
  std::chrono::system_clock::time_point at;
};

}  // namespace orvane::testing
