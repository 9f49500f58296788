/*
 * Sums byte counts and emits them by elapsed time; no timer runs here, so the tail waits for
 * `flush`.
 */
#include "updater/progress_coalescer.hpp"

namespace orvane::updater {

ProgressCoalescer::ProgressCoalescer(const common::SteadyClock& clock, std::chrono::milliseconds interval, Emit emit)
    : clock_(clock), interval_(interval), emit_(std::move(emit)), last_(clock.now()) {}

void ProgressCoalescer::add(std::uint64_t bytes) {
  held_ += bytes;
  const auto now = clock_.now();
  if (now - last_ < interval_) return;
  last_ = now;
  flush();
}

void ProgressCoalescer::flush() {
  if (held_ == 0) return;
  const std::uint64_t bytes = held_;
  // Cleared before the call, so a callback that throws or re-enters cannot emit the same bytes
  // twice.
  held_ = 0;
  emit_(bytes);
}

}  // namespace orvane::updater
