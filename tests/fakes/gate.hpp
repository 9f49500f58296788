#pragma once
// A gate that worker threads wait at until the test opens it, counting who arrived. Destroying
// it opens it and waits for every waiter to leave, so a gate declared after the pool whose
// threads wait at it is left before that pool joins them, whichever way the test ends.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace orvane::testing {

// How long a test waits for something that should happen at once before it fails; never a
// pause that the test relies on.
inline constexpr std::chrono::seconds failure_guard{30};

class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() {
    std::unique_lock lock(mutex_);
    open_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return inside_ == 0; });
  }

  // Blocks the calling thread until the gate is open.
  void wait() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    ++inside_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    --inside_;
    changed_.notify_all();
  }

  void open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

  // Whether `count` threads have arrived, waiting at most `failure_guard` for them.
  [[nodiscard]] bool arrivals_reach(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, failure_guard, [&] { return arrived_ >= count; });
  }
  [[nodiscard]] std::size_t arrived() const {
    const std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t arrived_ = 0;
  std::size_t inside_ = 0;
  bool open_ = false;
};

}  // namespace orvane::testing
