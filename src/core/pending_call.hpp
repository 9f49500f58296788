#pragma once
// One call of the page, to be answered exactly once: with a JSON value, or with an error
// text that the page receives as a JSON string. A call dropped unanswered (a body that
// threw, a task that never ran) is rejected on destruction, so the page never waits forever.

#include <functional>
#include <string>

namespace orvane::core {

struct CallOutcome {
  bool ok = false;
  std::string payload;  // the JSON text of the result, or the error text
};

class PendingCall {
 public:
  using Answer = std::function<void(CallOutcome)>;

  explicit PendingCall(Answer answer) : answer_(std::move(answer)) {}
  ~PendingCall();
  PendingCall(PendingCall&& other) noexcept : answer_(std::move(other.answer_)) { other.answer_ = nullptr; }
  PendingCall& operator=(PendingCall&&) = delete;
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  // Each answers at most once; later calls do nothing.
  void resolve(std::string json_text);
  void reject(std::string text);

 private:
  void answer(CallOutcome outcome);
  Answer answer_;
};

}  // namespace orvane::core
