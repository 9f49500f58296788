#pragma once
// Threads for work that blocks. A thread starts whenever work arrives and no thread is free,
// up to a cap; a thread left idle for `idle_timeout` ends. Work beyond the cap waits, in
// order, for the next free thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvane::core {

struct BlockingPoolLimits {
  std::size_t max_threads = 128;
  std::chrono::milliseconds idle_timeout = std::chrono::seconds(30);
};

class BlockingPool {
 public:
  // Starts no thread yet. `limits.max_threads` is at least 1.
  explicit BlockingPool(BlockingPoolLimits limits);
  // Shuts down (see `shutdown`).
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues `work` and returns at once; safe from any thread. `work` must not throw. Throws
  // std::system_error when no thread runs and none can be started; `work` is then dropped.
  // Once `shutdown` has returned, `work` is dropped (destroyed) without running.
  void post(std::function<void()> work);

  // Waits for the running and queued work, and for work posted by it meanwhile, then ends
  // every thread. Called more than once, the later calls return at once. Never call it
  // from a thread of the pool.
  void shutdown();

  // Threads alive now, idle or busy.
  [[nodiscard]] std::size_t thread_count() const;

 private:
  void start_thread();
  void work_loop();
  // Joins the threads that have ended; called without the lock held.
  static void join_all(std::vector<std::thread> threads);

  const BlockingPoolLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable last_thread_ended_;
  std::deque<std::function<void()>> queue_;
  std::unordered_map<std::thread::id, std::thread> threads_;
  // Threads whose loop has ended, still to be joined.
  std::vector<std::thread> ended_;
  // Threads waiting for work or about to take some: each queued item has one.
  std::size_t idle_ = 0;
  bool stopping_ = false;
  bool stopped_ = false;
};

}  // namespace orvane::core
