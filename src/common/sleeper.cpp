/*
 * Waits on a condition variable that nothing notifies, so a wait ends on its timeout or a stop
 * request; mutex and variable are local, so concurrent waits share no state.
 */
#include "common/sleeper.hpp"

#include <condition_variable>
#include <mutex>

namespace orvane::common {
namespace {

class SystemSleeper final : public Sleeper {
 public:
  void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override {
    std::mutex mutex;
    std::condition_variable_any woken;
    // The predicate below is constantly false so that a spurious wake-up goes back to waiting
    // instead of cutting the pause short.
    std::unique_lock lock(mutex);
    (void)woken.wait_for(lock, stop, duration, [] { return false; });
  }
};

}  // namespace

Sleeper::~Sleeper() = default;

Sleeper& system_sleeper() {
  static SystemSleeper sleeper;
  return sleeper;
}

}  // namespace orvane::common
