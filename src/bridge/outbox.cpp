/*
 * Pushing threads and the writer share one queue under one mutex, and `writing_` tells whether a
 * push has to wake the writer. The flag goes up with the push that wakes and comes down when
 * `take` finds nothing.
 */
#include "bridge/outbox.hpp"

namespace orvane::bridge {

bool Outbox::push(std::string text) {
  std::function<void()> wake;
  {
    const std::lock_guard lock(mutex_);
    // `bytes_` never exceeds `limits_.bytes`, so the subtraction cannot wrap, whereas a sum of
    // sizes could.
    if (closed_ || texts_.size() >= limits_.texts || text.size() > limits_.bytes - bytes_) return false;
    bytes_ += text.size();
    texts_.push_back(std::move(text));
    if (!writing_) {
      writing_ = true;
      // Copied under the lock, so the call below still has its function if `close` empties `wake_`
      // meanwhile.
      wake = wake_;
    }
  }
  if (wake) wake();
  return true;
}

std::optional<std::string> Outbox::take() {
  const std::lock_guard lock(mutex_);
  if (closed_ || texts_.empty()) {
    // Cleared under the lock that saw the queue empty: a later push finds the writer idle and
    // wakes it, so no text is stranded.
    writing_ = false;
    return std::nullopt;
  }
  std::string text = std::move(texts_.front());
  texts_.pop_front();
  bytes_ -= text.size();
  return text;
}

void Outbox::close() {
  std::function<void()> wake;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    texts_.clear();
    bytes_ = 0;
    // Moves the callback out so that it is destroyed after the lock is released.
    wake.swap(wake_);
  }
}

}  // namespace orvane::bridge
