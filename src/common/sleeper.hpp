#pragma once
// Waiting, injectable so that tests of retries and polls never sleep for real.

#include <chrono>
#include <stop_token>

namespace orvane::common {

class Sleeper {
 public:
  virtual ~Sleeper();
  // Waits `duration`, or less when `stop` is requested meanwhile. Safe from any thread.
  virtual void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

// Really waits; one instance for the whole process.
[[nodiscard]] Sleeper& system_sleeper();

}  // namespace orvane::common
