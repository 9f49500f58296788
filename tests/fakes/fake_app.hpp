#pragma once
// An application handle for tests, without any window: a host that records the events it
// is asked to send, and a task runner that holds tasks until the test runs them.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/app.hpp"
#include "lib/dispatcher.hpp"

namespace orvane::testing {

class RecordingHost final : public lib::Host {
 public:
  void emit_event(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), std::move(payload_json));
  }
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  // Main-thread work runs at once: tests are their own main thread.
  void run_on_main(std::function<void()> work) override { work(); }

  // Records the address; fails with `open_failure` when one is set.
  common::Expected<void, std::string> open_url(const std::string& url) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(url);
    if (open_failure) return common::Unexpected(*open_failure);
    return {};
  }
  [[nodiscard]] std::vector<std::string> opened_urls() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  std::optional<std::string> open_failure;

  // Window calls are recorded as "show <label>", "hide <label>", "close <label>" and
  // "reopen <label>"; `open_windows` says which labels exist.
  void show_window(std::string_view label) override { record("show " + std::string(label)); }
  bool hide_window(std::string_view label) override {
    record("hide " + std::string(label));
    return has_window(label);
  }
  [[nodiscard]] bool has_window(std::string_view label) const override {
    std::lock_guard lock(mutex_);
    for (const auto& open : open_windows) {
      if (open == label) return true;
    }
    return false;
  }
  void close_window(std::string_view label) override { record("close " + std::string(label)); }
  void reopen_saved_window(std::string_view label) override { record("reopen " + std::string(label)); }
  [[nodiscard]] std::vector<std::string> window_calls() const {
    std::lock_guard lock(mutex_);
    return window_calls_;
  }

  std::vector<std::string> open_windows{"main"};

 private:
  void record(std::string call) {
    std::lock_guard lock(mutex_);
    window_calls_.push_back(std::move(call));
  }

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
  std::vector<std::string> window_calls_;
  std::vector<std::string> opened_;
};

class QueuedTaskRunner final : public lib::TaskRunner {
 public:
  void post(std::function<void()> task) override { queue_.push_back(std::move(task)); }
  [[nodiscard]] std::size_t pending() const { return queue_.size(); }
  // Runs the queued tasks, and those they post, until none is left.
  void run_all() {
    while (!queue_.empty()) {
      auto task = std::move(queue_.front());
      queue_.pop_front();
      task();
    }
  }

 private:
  std::deque<std::function<void()>> queue_;
};

// The answer a call received, if any.
struct Answer {
  bool answered = false;
  lib::CallOutcome outcome;
};

class FakeApp {
 public:
  FakeApp() : app(host, tasks) {}

  // Dispatches one call from `window`; the answer lands in the returned slot.
  std::shared_ptr<Answer> call(const std::string& name, const std::string& arguments_json,
                               const std::string& window = "main", bool* taken = nullptr) {
    auto answer = std::make_shared<Answer>();
    lib::PendingCall reply([answer](lib::CallOutcome outcome) {
      answer->answered = true;
      answer->outcome = std::move(outcome);
    });
    const bool was_taken = lib::dispatch_command(
        app, lib::CommandCall{name, common::Json::parse(arguments_json), lib::CallingWindow{window}, std::move(reply)});
    if (taken != nullptr) *taken = was_taken;
    return answer;
  }

  RecordingHost host;
  QueuedTaskRunner tasks;
  lib::App app;
};

}  // namespace orvane::testing
