/*
 * Runs background work for the core on two sets of threads: asynchronous posts and timers on an
 * `io_context` served by a fixed number of threads, and blocking work on a `BlockingPool`. The
 * constructor starts the asynchronous threads, and the destructor stops and joins them before it
 * shuts the pool down. `end_within` puts a time limit on waiting for that destruction by doing it
 * on a thread of its own.
 */
#include "core/runtime.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane::core {
namespace {

class Runtime final : public TaskRunner {
 public:
  explicit Runtime(const RuntimeLimits& limits) : work_guard_(asio::make_work_guard(io_)), blocking_(limits.blocking) {
    if (limits.async_threads == 0) throw std::invalid_argument("a runtime needs at least one asynchronous thread");
    async_threads_.reserve(limits.async_threads);
    try {
      for (std::size_t i = 0; i < limits.async_threads; ++i) async_threads_.emplace_back([this] { io_.run(); });
    } catch (...) {
      // The destructor does not run for a constructor that throws, and destroying a joinable
      // thread ends the process, so the threads already started are joined here.
      stop_async();
      throw;
    }
  }

  ~Runtime() override {
    stop_async();
    blocking_.shutdown();
  }

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void post_blocking(std::function<void()> work) override { blocking_.post(std::move(work)); }

  void post_async(std::function<void()> work) override { asio::post(io_, std::move(work)); }

  TimerHandle after(std::chrono::milliseconds delay, std::function<void()> call) override {
    // The timer lives on its own strand, so that a cancel never touches it while its wait
    // completes on another thread.
    auto timer = std::make_shared<asio::steady_timer>(asio::make_strand(io_), delay);
    auto scheduled = std::make_shared<ScheduledCall>([weak = std::weak_ptr(timer)] {
      if (auto alive = weak.lock()) asio::post(alive->get_executor(), [alive] { alive->cancel(); });
    });
    timer->async_wait([timer, scheduled, call = std::move(call)](const std::error_code& error) {
      // A cancel may come after the wait has completed without error but before this handler runs;
      // `claim_run` then decides.
      if (!error && scheduled->claim_run()) call();
    });
    return TimerHandle(std::move(scheduled));
  }

  asio::io_context* asio_context() noexcept override { return &io_; }

 private:
  void stop_async() {
    work_guard_.reset();
    io_.stop();
    for (std::thread& thread : async_threads_) thread.join();
    async_threads_.clear();
  }

  // Declared first because the work guard is built from it; destruction in reverse order keeps it
  // alive until the other members are gone.
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_guard_;
  std::vector<std::thread> async_threads_;
  BlockingPool blocking_;
};

}  // namespace

std::unique_ptr<TaskRunner> make_runtime(RuntimeLimits limits) { return std::make_unique<Runtime>(limits); }

bool end_within(std::unique_ptr<TaskRunner> runner, std::chrono::milliseconds limit) {
  // Shared with the ending thread, which may outlive this call.
  struct Ending {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
  };
  const auto ending = std::make_shared<Ending>();
  try {
    std::thread([ending, runner = std::move(runner)]() mutable {
      runner.reset();
      const std::lock_guard lock(ending->mutex);
      ending->done = true;
      ending->done_changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread: the runner went with the thread's unstarted work, waited for on this one.
    return true;
  }
  std::unique_lock lock(ending->mutex);
  // On a timeout this returns false while the detached thread goes on destroying the runner.
  return ending->done_changed.wait_for(lock, limit, [&] { return ending->done; });
}

}  // namespace orvane::core
