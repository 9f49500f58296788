/*
 * Checks the threads behind the runtime: a pool for blocking work that grows, shrinks and shuts
 * down, timers that can be cancelled, and the two ways a runtime ends. A Gate holds work in place
 * until the test opens it and counts the arrivals, so the tests wait for known states instead of
 * sleeping. Since work refers to locals of the test, the gate has to open and the work has to
 * finish before those locals go.
 */
#include "core/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "core/blocking_pool.hpp"
#include "fakes/gate.hpp"

namespace orvane::core {
namespace {

using namespace std::chrono_literals;
using testing::failure_guard;
using testing::Gate;

// Whether `done` becomes true before `failure_guard` passes; yields, never sleeps.
template <typename Condition>
bool eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + failure_guard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Waits for `future` at most `failure_guard`.
template <typename T>
bool arrives(const std::future<T>& future) {
  return future.wait_for(failure_guard) == std::future_status::ready;
}

TEST(BlockingPool, StartsAThreadForEachWaitingItemUpToTheCapThenQueues) {
  std::atomic<int> finished{0};
  // Declared after the counter, so the pool is destroyed first and its items cannot touch a
  // counter that is gone.
  BlockingPool pool({.max_threads = 3, .idle_timeout = 1h});
  Gate gate;  // after the pool: opened before the pool joins
  for (int i = 0; i < 5; ++i) {
    pool.post([&] {
      gate.wait();
      ++finished;
    });
  }
  ASSERT_TRUE(gate.arrivals_reach(3));
  // Three threads are blocked: the other two items wait for one of them.
  EXPECT_EQ(pool.thread_count(), 3u);
  EXPECT_EQ(gate.arrived(), 3u);

  gate.open();
  // Arrivals add up and do not fall when work leaves: the first three plus the two queued items
  // make five.
  ASSERT_TRUE(gate.arrivals_reach(5));
  pool.shutdown();
  EXPECT_EQ(finished, 5);
}

TEST(BlockingPool, IdleThreadsEndAndLaterWorkStartsNewOnes) {
  std::promise<void> later;
  // With no idle time a thread ends as soon as it finds no work, which lets the test watch the
  // count fall to zero.
  BlockingPool pool({.max_threads = 8, .idle_timeout = 0ms});
  Gate gate;
  for (int i = 0; i < 4; ++i) pool.post([&gate] { gate.wait(); });
  ASSERT_TRUE(gate.arrivals_reach(4));
  EXPECT_EQ(pool.thread_count(), 4u);

  gate.open();
  ASSERT_TRUE(eventually([&] { return pool.thread_count() == 0; }));

  pool.post([&later] { later.set_value(); });
  EXPECT_TRUE(arrives(later.get_future()));
}

TEST(BlockingPool, ShutdownRunsQueuedWorkAndWhatItPostsThenDropsLaterWork) {
  std::atomic<int> ran{0};
  BlockingPool pool({.max_threads = 1, .idle_timeout = 1h});
  Gate gate;
  pool.post([&] {
    gate.wait();
    // Posted from inside a running item, possibly after the shutdown has begun. With a single
    // thread the order is this item, the one queued below, then this one, so ran reaches 3 whether
    // the shutdown starts before or after the gate opens.
    pool.post([&ran] { ++ran; });
    ++ran;
  });
  pool.post([&ran] { ++ran; });
  ASSERT_TRUE(gate.arrivals_reach(1));

  // Shutdown blocks until the queue is empty, and the first item is behind the gate, so it runs on
  // a thread of its own while this one opens the gate.
  std::thread closer([&pool] { pool.shutdown(); });
  gate.open();
  closer.join();
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(pool.thread_count(), 0u);

  auto captured = std::make_shared<int>(0);
  pool.post([&ran, captured] { ++ran; });
  EXPECT_EQ(captured.use_count(), 1);  // dropped at once, not kept
  EXPECT_EQ(ran, 3);
}

TEST(Runtime, TimersRunOnceUnlessCancelledFirst) {
  std::promise<void> fired;
  std::promise<void> posted;
  std::atomic<bool> cancelled_ran{false};
  auto captured = std::make_shared<int>(0);
  auto runtime = make_runtime({.async_threads = 2, .blocking = {.max_threads = 2, .idle_timeout = 1h}});

  TimerHandle soon = runtime->after(1ms, [&fired] { fired.set_value(); });
  ASSERT_TRUE(arrives(fired.get_future()));
  EXPECT_FALSE(soon.cancel());  // it already ran

  TimerHandle late = runtime->after(1h, [&cancelled_ran, captured] { cancelled_ran = true; });
  // The first cancel stops the timer and says so; the second finds nothing left to stop. An empty
  // handle, below, answers false as well.
  EXPECT_TRUE(late.cancel());
  EXPECT_FALSE(late.cancel());
  // The cancel releases the wait, and with it what the call holds, long before the hour.
  EXPECT_TRUE(eventually([&] { return captured.use_count() == 1; }));
  EXPECT_FALSE(TimerHandle().cancel());

  runtime->post_async([&posted] { posted.set_value(); });
  EXPECT_TRUE(arrives(posted.get_future()));
  EXPECT_FALSE(cancelled_ran);
}

TEST(Runtime, DestructionDropsPendingTimersAndWaitsForBlockingWork) {
  std::atomic<bool> timer_ran{false};
  std::atomic<bool> task_finished{false};
  auto captured = std::make_shared<int>(0);
  auto runtime = make_runtime({.async_threads = 1, .blocking = {.max_threads = 2, .idle_timeout = 1h}});
  (void)runtime->after(1h, [&timer_ran, captured] { timer_ran = true; });

  Gate gate;
  runtime->post_blocking([&] {
    gate.wait();
    task_finished = true;
  });
  ASSERT_TRUE(gate.arrivals_reach(1));

  // The destruction waits for the gated task, so it needs its own thread; on this one it would
  // block before the gate could open.
  std::thread closer([&runtime] { runtime.reset(); });
  gate.open();
  closer.join();
  EXPECT_TRUE(task_finished);
  EXPECT_FALSE(timer_ran);
  // The timer was due in an hour. A count of 1 shows that its callback was destroyed with the
  // runtime, not merely left unrun.
  EXPECT_EQ(captured.use_count(), 1);
}

// The exit must not wait for good on a task stuck in a system call (a FIFO's open).
TEST(Runtime, EndWithinGivesUpOnStuckWorkAndLeavesTheRunnerToEndAfterIt) {
  auto finished = make_runtime({.async_threads = 1, .blocking = {.max_threads = 2, .idle_timeout = 1h}});
  bool ran = false;
  finished->post_blocking([&ran] { ran = true; });
  EXPECT_TRUE(end_within(std::move(finished), failure_guard));
  // A plain bool is enough because end_within returned true, which means the work had ended before
  // this read.
  EXPECT_TRUE(ran);

  auto stuck = make_runtime({.async_threads = 1, .blocking = {.max_threads = 2, .idle_timeout = 1h}});
  auto held = std::make_shared<int>(0);
  const std::weak_ptr<int> work_alive = held;
  Gate gate;
  // Moving held into the closure makes the work its sole owner, so work_alive expires exactly when
  // the closure is destroyed.
  stuck->post_blocking([&gate, held = std::move(held)] { gate.wait(); });
  ASSERT_TRUE(gate.arrivals_reach(1));
  // Runs aside so that an end which wrongly waits shows up as a timeout in arrives rather than
  // hanging the test.
  auto ended = std::async(std::launch::async, [&stuck] { return end_within(std::move(stuck), 0ms); });
  const bool returned = arrives(ended);
  // Opened before the checks, because the future from std::async waits for its thread when
  // destroyed.
  gate.open();
  EXPECT_TRUE(returned) << "the end waited for the stuck work";
  EXPECT_FALSE(ended.get());
  // The work finishes after end_within has given up on it. Waiting for that also keeps the local
  // gate alive while the closure still refers to it.
  EXPECT_TRUE(eventually([&] { return work_alive.expired(); }));
}

}  // namespace
}  // namespace orvane::core
