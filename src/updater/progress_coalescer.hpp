#pragma once
// Download progress for the page, coalesced: the bytes received are added up and handed on
// at most once per interval, so a fast line does not flood the page with events. Every
// byte added is handed on exactly once: after `flush`, the amounts handed on sum to the
// bytes added.

#include <chrono>
#include <cstdint>
#include <functional>

#include "common/clock.hpp"

namespace orvane::updater {

class ProgressCoalescer {
 public:
  using Emit = std::function<void(std::uint64_t bytes)>;

  // `clock` must outlive the coalescer. The first interval starts now.
  ProgressCoalescer(const common::SteadyClock& clock, std::chrono::milliseconds interval, Emit emit);

  // Adds `bytes`; hands on everything held when `interval` has passed since the last time.
  void add(std::uint64_t bytes);
  // Hands on what is held, if anything.
  void flush();

 private:
  const common::SteadyClock& clock_;
  std::chrono::milliseconds interval_;
  Emit emit_;
  std::chrono::steady_clock::time_point last_;
  std::uint64_t held_ = 0;
};

}  // namespace orvane::updater
