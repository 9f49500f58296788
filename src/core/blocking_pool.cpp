#include "core/blocking_pool.hpp"

#include <stdexcept>
#include <system_error>

namespace orvane::core {

BlockingPool::BlockingPool(BlockingPoolLimits limits) : limits_(limits) {
  if (limits_.max_threads == 0) throw std::invalid_argument("a blocking pool needs at least one thread");
}

BlockingPool::~BlockingPool() { shutdown(); }

void BlockingPool::post(std::function<void()> work) {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mutex_);
    ended.swap(ended_);
  }
  join_all(std::move(ended));

  std::lock_guard lock(mutex_);
  if (stopped_) return;
  queue_.push_back(std::move(work));
  if (queue_.size() <= idle_ || threads_.size() >= limits_.max_threads) {
    work_ready_.notify_one();
    return;
  }
  try {
    start_thread();
  } catch (const std::system_error&) {
    // A thread already running takes the work when it is free; with none, nothing would.
    if (!threads_.empty()) return;
    work = std::move(queue_.back());
    queue_.pop_back();
    throw;
  }
}

void BlockingPool::shutdown() {
  std::vector<std::thread> ended;
  {
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    stopping_ = true;
    work_ready_.notify_all();
    last_thread_ended_.wait(lock, [this] { return threads_.empty(); });
    stopped_ = true;
    ended.swap(ended_);
  }
  join_all(std::move(ended));
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void BlockingPool::start_thread() {
  // The new thread counts as idle from now on, so that the next post does not start another
  // one for the same item. It cannot look itself up before the lock held here is released.
  ++idle_;
  try {
    std::thread thread([this] { work_loop(); });
    const std::thread::id id = thread.get_id();
    threads_.emplace(id, std::move(thread));
  } catch (...) {
    --idle_;
    throw;
  }
}

void BlockingPool::work_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    (void)work_ready_.wait_for(lock, limits_.idle_timeout, [this] { return !queue_.empty() || stopping_; });
    // Idle for too long, or shutting down with nothing left: this thread ends.
    if (queue_.empty()) break;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    --idle_;
    lock.unlock();
    work();
    work = nullptr;  // its captures are released outside the lock too
    lock.lock();
    ++idle_;
  }
  --idle_;
  auto self = threads_.extract(std::this_thread::get_id());
  ended_.push_back(std::move(self.mapped()));
  if (threads_.empty()) last_thread_ended_.notify_all();
}

void BlockingPool::join_all(std::vector<std::thread> threads) {
  for (std::thread& thread : threads) thread.join();
}

}  // namespace orvane::core
