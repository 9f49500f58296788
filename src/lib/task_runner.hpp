#pragma once
// Where commands marked "task" run: a pool of worker threads beside the main thread.

#include <cstddef>
#include <functional>
#include <memory>

namespace orvane::lib {

class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  // Starts `task` on a worker; returns at once. Safe from any thread.
  virtual void post(std::function<void()> task) = 0;
};

// A fixed pool of worker threads; destroying it waits for the tasks already started.
[[nodiscard]] std::unique_ptr<TaskRunner> make_thread_pool_runner(std::size_t threads);

}  // namespace orvane::lib
