#pragma once
// The texts waiting to go to one game connection, between the threads that queue them (the
// main thread's commands and watch changes) and the connection's writer.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace orvane::bridge {

class Outbox {
 public:
  // `wake` is called, outside the lock, when a text arrives while the writer is idle; the
  // writer then takes texts until `take` answers none.
  explicit Outbox(std::function<void()> wake) : wake_(std::move(wake)) {}

  // Queues one text; never waits. False once the outbox is closed (its writer has ended).
  bool push(std::string text);
  // For the writer: the next text, or none, which leaves the writer idle until the next push.
  [[nodiscard]] std::optional<std::string> take();
  // Refuses every later push and drops what waits. Safe to call more than once.
  void close();

 private:
  std::mutex mutex_;
  std::deque<std::string> texts_;
  bool writing_ = false;
  bool closed_ = false;
  std::function<void()> wake_;
};

}  // namespace orvane::bridge
