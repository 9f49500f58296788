/*
 * Holds one newest state and one flag for a scheduled flush, so a burst of offers asks for a
 * single flush.
 */
#include "host/state_pacer.hpp"

#include <utility>

namespace orvane::host {

bool StatePacer::offer(std::string payload) {
  const std::lock_guard lock(mutex_);
  newest_ = std::move(payload);
  return !std::exchange(scheduled_, true);
}

std::variant<std::string, StatePacer::Clock::duration> StatePacer::flush(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  // Delivered at 100 ms and flushed at 110 ms, this returns 6 ms and leaves the flush scheduled.
  if (last_delivery_ && now < *last_delivery_ + state_frame) return *last_delivery_ + state_frame - now;
  scheduled_ = false;
  last_delivery_ = now;
  std::string payload = std::move(newest_).value_or("null");
  newest_.reset();
  return payload;
}

}  // namespace orvane::host
