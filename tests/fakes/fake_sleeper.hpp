#pragma once
// A sleeper that returns at once and remembers what it was asked to wait.

#include <chrono>
#include <mutex>
#include <vector>

#include "common/sleeper.hpp"

namespace orvane::testing {

class RecordingSleeper final : public common::Sleeper {
 public:
  void sleep_for(std::chrono::milliseconds duration, std::stop_token /*stop*/) override {
    const std::lock_guard lock(mutex_);
    waits_.push_back(duration);
  }
  [[nodiscard]] std::vector<std::chrono::milliseconds> waits() const {
    const std::lock_guard lock(mutex_);
    return waits_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> waits_;
};

}  // namespace orvane::testing
