#pragma once
// The one way to reach GTK from another thread: post the work to the main context.

#include <chrono>
#include <functional>

namespace orvane::host {

// Runs `work` on the GTK main context's thread at its next iteration. Safe from any
// thread. Work still queued when the loop has ended never runs.
void post_to_main(std::function<void()> work);
// The same, once `delay` has passed (rounded up to whole milliseconds).
void post_to_main_after(std::chrono::steady_clock::duration delay, std::function<void()> work);

}  // namespace orvane::host
