#pragma once
// Time that moves only when waited on: a monotonic clock and a sleeper in one, so that a
// poll loop's deadline and its waits agree without any real sleep. A hook may run at each
// wait (to cancel, or to change what a fake peer answers next).

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "common/clock.hpp"
#include "common/sleeper.hpp"

namespace orvane::testing {

class FakeTime final : public common::Sleeper, public common::SteadyClock {
 public:
  [[nodiscard]] std::chrono::steady_clock::time_point now() const override {
    const std::lock_guard lock(mutex_);
    return now_;
  }
  // Records the wait and moves the clock on by it; a stop already requested cuts it to 0.
  void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override {
    std::function<void()> hook;
    {
      const std::lock_guard lock(mutex_);
      waits_.push_back(duration);
      if (!stop.stop_requested()) now_ += duration;
      hook = on_wait;
    }
    if (hook) hook();
  }
  [[nodiscard]] std::vector<std::chrono::milliseconds> waits() const {
    const std::lock_guard lock(mutex_);
    return waits_;
  }
  void advance(std::chrono::milliseconds by) {
    const std::lock_guard lock(mutex_);
    now_ += by;
  }

  // Runs after each recorded wait.
  std::function<void()> on_wait;

 private:
  mutable std::mutex mutex_;
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
  std::vector<std::chrono::milliseconds> waits_;
};

}  // namespace orvane::testing
