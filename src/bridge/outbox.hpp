#pragma once
// The texts waiting to go to one game connection, between the threads that queue them (the
// main thread's commands and watch changes) and the connection's writer. A game that stops
// reading must not make the launcher hold everything the windows send it: the texts waiting
// are bounded in number and in bytes, and a text beyond either bound is refused.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace orvane::bridge {

struct OutboxLimits {
  std::size_t texts = 4096;
  std::size_t bytes = std::size_t{8} * 1024 * 1024;
};

class Outbox {
 public:
  // `wake` is called, outside the lock, when a text arrives while the writer is idle; the
  // writer then takes texts until `take` answers none.
  explicit Outbox(std::function<void()> wake, OutboxLimits limits = {}) : wake_(std::move(wake)), limits_(limits) {}

  // Queues one text; never waits. False once the outbox is closed (its writer has ended), or
  // when the text would take the waiting texts beyond either bound (nothing is queued then).
  [[nodiscard]] bool push(std::string text);
  // For the writer: the next text, or none, which leaves the writer idle until the next push.
  // A text taken no longer counts against the bounds.
  [[nodiscard]] std::optional<std::string> take();
  // Refuses every later push and drops what waits. Safe to call more than once.
  void close();

 private:
  std::mutex mutex_;
  std::deque<std::string> texts_;
  std::size_t bytes_ = 0;  // the sizes of `texts_` added up
  bool writing_ = false;
  bool closed_ = false;
  std::function<void()> wake_;
  OutboxLimits limits_;
};

}  // namespace orvane::bridge
