#pragma once
// Paces an event whose payload is a whole state, each one making the earlier ones moot (the
// game's chat, pushed thousands of times a second): the windows get at most one a frame, the
// newest. Producers offer from any thread; the main thread flushes.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace orvane::host {

// The shortest time between two deliveries of one paced event: a frame at 60 Hz.
inline constexpr std::chrono::milliseconds state_frame{16};

class StatePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Keeps `payload` as the newest state, in place of one not delivered yet. True when no
  // flush is scheduled: the caller must schedule one.
  [[nodiscard]] bool offer(std::string payload);

  // At `now`, with a flush scheduled: the newest state to deliver now (the flush is then
  // over), or how long to wait before flushing again.
  [[nodiscard]] std::variant<std::string, Clock::duration> flush(Clock::time_point now);

 private:
  std::mutex mutex_;
  std::optional<std::string> newest_;
  bool scheduled_ = false;
  std::optional<Clock::time_point> last_delivery_;
};

}  // namespace orvane::host
