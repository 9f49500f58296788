#pragma once
// The core's runtime: an Asio io_context on a small pool of threads for asynchronous work
// and timers, beside a blocking pool that grows on demand for work that waits.

#include <chrono>
#include <cstddef>
#include <memory>

#include "core/blocking_pool.hpp"
#include "core/task_runner.hpp"

namespace orvane::core {

struct RuntimeLimits {
  std::size_t async_threads = 2;
  BlockingPoolLimits blocking;
};

// Starts the asynchronous pool's threads; the blocking pool starts threads as work comes.
// Destroying the runtime first stops the asynchronous pool: the handler that runs ends, while
// queued asynchronous work and pending timers are dropped without running. It then waits for
// the blocking work, running and queued, so that tasks end while what they use still
// exists. Destroy it from a thread of neither pool.
[[nodiscard]] std::unique_ptr<TaskRunner> make_runtime(RuntimeLimits limits = {});

// Destroys `runner` on a thread of its own and waits at most `limit` for that to finish:
// true when it did. False when work still running holds it (a task stuck in a system call,
// a request waiting out its time limit): the runner is then left to end on that thread, and
// the caller must end the process without releasing anything that work uses.
[[nodiscard]] bool end_within(std::unique_ptr<TaskRunner> runner, std::chrono::milliseconds limit);

}  // namespace orvane::core
