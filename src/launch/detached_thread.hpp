#pragma once
// Starting a thread that nobody joins (the game's watcher, the session sampler).

#include <functional>
#include <system_error>
#include <thread>

namespace orvane::launch {

// Runs `body` on a new detached thread; false when the system refuses the thread.
[[nodiscard]] inline bool start_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace orvane::launch
