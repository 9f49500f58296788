#pragma once
// Where work runs beside the main thread. Work that blocks (a command body waiting on HTTP,
// hashing, archives, folder copies, record loads and saves) goes to a pool that grows on
// demand, so that no number of long bodies delays a short one. Short asynchronous work and
// timers run on a small pool that must never be blocked: a wait is a timer, not a parked
// thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace asio {
class io_context;
}

namespace orvane::core {

// One call scheduled by `TaskRunner::after`, shared by its runner and its handles: it either
// runs or is cancelled, whichever is claimed first.
class ScheduledCall {
 public:
  // `on_cancel` runs once, on the cancelling thread, when a cancel wins; the runner uses it
  // to release the pending wait early.
  explicit ScheduledCall(std::function<void()> on_cancel = {}) : on_cancel_(std::move(on_cancel)) {}

  // For the runner, when the delay has passed: true when the call may run now.
  [[nodiscard]] bool claim_run() noexcept { return !claimed_.exchange(true); }
  // True when this cancel prevented the call; false when it had started or was cancelled.
  bool cancel();

 private:
  std::atomic<bool> claimed_{false};
  std::function<void()> on_cancel_;
};

// The handle of a scheduled call. Copies share the call; a default-made handle holds none.
// Dropping every handle does not cancel the call.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<ScheduledCall> call) : call_(std::move(call)) {}

  // Prevents the call if it has not started yet: true when this cancel prevented it, false
  // when it had started, was cancelled before, or there is none. Safe from any thread while
  // the runner that made it exists.
  bool cancel() { return call_ && call_->cancel(); }

 private:
  std::shared_ptr<ScheduledCall> call_;
};

class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  // Runs `work` on a thread of the blocking pool; returns at once. Safe from any thread.
  // `work` must not throw.
  virtual void post_blocking(std::function<void()> work) = 0;
  // Runs `work` on the asynchronous pool; returns at once. `work` must neither block nor
  // throw. Safe from any thread.
  virtual void post_async(std::function<void()> work) = 0;
  // Runs `call` on the asynchronous pool once `delay` has passed, unless it is cancelled
  // first; returns at once. The same rules as `post_async` apply to `call`. Safe from any
  // thread.
  [[nodiscard]] virtual TimerHandle after(std::chrono::milliseconds delay, std::function<void()> call) = 0;
  // The asynchronous pool's Asio context, for sockets (the game bridge); none for a runner
  // that has no such pool.
  [[nodiscard]] virtual asio::io_context* asio_context() noexcept { return nullptr; }
};

}  // namespace orvane::core
