#pragma once
// An application handle for tests, without any window: a host that records the events it
// is asked to send, and a task runner that holds tasks until the test runs them.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/app.hpp"
#include "core/dispatcher.hpp"

namespace orvane::testing {

class RecordingHost : public core::Host {
 public:
  void emit_event(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), std::move(payload_json));
  }
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // A state event is recorded as any other; its name is also kept among the paced ones.
  void emit_state(std::string_view event, std::string payload_json) override {
    {
      std::lock_guard lock(mutex_);
      paced_events_.emplace(event);
    }
    emit_event(event, std::move(payload_json));
  }
  [[nodiscard]] std::set<std::string> paced_events() const {
    std::lock_guard lock(mutex_);
    return paced_events_;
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

  // Window calls are recorded as "show <label>" and "hide <label>"; `open_windows` says
  // which labels exist.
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
  [[nodiscard]] std::vector<std::string> window_calls() const {
    std::lock_guard lock(mutex_);
    return window_calls_;
  }

  // Further window calls, recorded as "reveal <label> focus|nofocus", "close <label>",
  // "move <label> x y", "size <label> w h", "above <label> 0|1", "build <label>".
  void reveal_window(std::string_view label, bool focus) override {
    record("reveal " + std::string(label) + (focus ? " focus" : " nofocus"));
  }
  void close_window(std::string_view label) override { record("close " + std::string(label)); }
  [[nodiscard]] core::WindowState window_state(std::string_view label) const override {
    std::lock_guard lock(mutex_);
    const auto found = states.find(std::string(label));
    return found == states.end() ? core::WindowState{} : found->second;
  }
  void set_window_position(std::string_view label, std::int32_t x, std::int32_t y) override {
    record("move " + std::string(label) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void set_window_inner_size(std::string_view label, std::uint32_t width, std::uint32_t height) override {
    record("size " + std::string(label) + " " + std::to_string(width) + " " + std::to_string(height));
  }
  void set_keep_above(std::string_view label, bool above) override {
    record("above " + std::string(label) + (above ? " 1" : " 0"));
  }
  [[nodiscard]] common::Expected<void, std::string> open_tool_window(const core::ToolWindowSpec& spec) override {
    record("build " + spec.label);
    if (refuse_builds) return common::Unexpected(std::string("construction refusée"));
    std::lock_guard lock(mutex_);
    built.push_back(spec);
    open_windows.push_back(spec.label);
    return {};
  }
  [[nodiscard]] std::vector<core::Monitor> monitors() const override { return monitor_list; }
  [[nodiscard]] std::optional<core::Monitor> monitor_at(double x, double y) const override {
    for (const auto& monitor : monitor_list) {
      const auto& b = monitor.bounds;
      if (x >= static_cast<double>(b.x) && y >= static_cast<double>(b.y) && x < static_cast<double>(b.x + b.width) &&
          y < static_cast<double>(b.y + b.height))
        return monitor;
    }
    return std::nullopt;
  }
  [[nodiscard]] std::optional<core::Monitor> primary_monitor() const override {
    if (monitor_list.empty()) return std::nullopt;
    return monitor_list.front();
  }
  [[nodiscard]] common::Expected<void, std::string> create_tray(std::vector<core::TrayMenuEntry> menu,
                                                                core::TrayCallbacks callbacks) override {
    // Like the real host, the icon stays offered to a tray that comes later.
    tray_menus.push_back(std::move(menu));
    tray_callbacks = std::move(callbacks);
    if (!tray_available) return common::Unexpected(std::string("aucune zone de notification"));
    return {};
  }
  [[nodiscard]] common::Expected<void, std::string> set_tray_menu(std::vector<core::TrayMenuEntry> menu) override {
    tray_menus.push_back(std::move(menu));
    return {};
  }
  void set_dialog_texts(core::DialogTexts texts) override { dialog_texts.push_back(std::move(texts)); }
  void show_notification(std::string title, std::string body) override {
    std::lock_guard lock(mutex_);
    notifications.emplace_back(std::move(title), std::move(body));
  }
  void exit_app(int code) override { exit_codes.push_back(code); }

  std::vector<std::string> open_windows{"main"};
  std::map<std::string, core::WindowState> states;
  std::vector<core::Monitor> monitor_list;  // the first one is primary
  bool refuse_builds = false;
  std::vector<core::ToolWindowSpec> built;
  bool tray_available = true;
  std::vector<std::vector<core::TrayMenuEntry>> tray_menus;
  std::vector<core::DialogTexts> dialog_texts;
  core::TrayCallbacks tray_callbacks;
  std::vector<std::pair<std::string, std::string>> notifications;
  std::vector<int> exit_codes;

 private:
  void record(std::string call) {
    std::lock_guard lock(mutex_);
    window_calls_.push_back(std::move(call));
  }

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
  std::set<std::string> paced_events_;
  std::vector<std::string> window_calls_;
  std::vector<std::string> opened_;
};

// Holds posted work, blocking or not, until the test runs it; timers wait for `run_timers`.
class QueuedTaskRunner final : public core::TaskRunner {
 public:
  void post_blocking(std::function<void()> work) override { queue_.push_back(std::move(work)); }
  void post_async(std::function<void()> work) override { queue_.push_back(std::move(work)); }
  core::TimerHandle after(std::chrono::milliseconds delay, std::function<void()> call) override {
    auto scheduled = std::make_shared<core::ScheduledCall>();
    timers_.push_back(Timer{delay, scheduled, std::move(call)});
    return core::TimerHandle(std::move(scheduled));
  }

  [[nodiscard]] std::size_t pending() const { return queue_.size(); }
  // Runs the queued work, and the work it posts, until none is left.
  void run_all() {
    while (!queue_.empty()) {
      auto work = std::move(queue_.front());
      queue_.pop_front();
      work();
    }
  }
  // Runs the timers scheduled so far that were not cancelled, shortest delay first, as if
  // every delay had passed; timers they schedule wait for the next call.
  void run_timers() {
    auto due = std::move(timers_);
    timers_.clear();
    std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.delay < b.delay; });
    for (auto& timer : due)
      if (timer.scheduled->claim_run()) timer.call();
  }

 private:
  struct Timer {
    std::chrono::milliseconds delay;
    std::shared_ptr<core::ScheduledCall> scheduled;
    std::function<void()> call;
  };
  std::deque<std::function<void()>> queue_;
  std::vector<Timer> timers_;
};

// A game that runs while the test says so.
class SwitchedGame final : public core::GameProbe {
 public:
  [[nodiscard]] bool is_game_running() const override { return running; }
  std::atomic<bool> running{false};
};

// The answer a call received, if any.
struct Answer {
  bool answered = false;
  core::CallOutcome outcome;
};

class FakeApp {
 public:
  FakeApp() : app(host, tasks, game) {}

  // Dispatches one call from `window`; the answer lands in the returned slot.
  std::shared_ptr<Answer> call(const std::string& name, const std::string& arguments_json,
                               const std::string& window = "main", bool* taken = nullptr) {
    auto answer = std::make_shared<Answer>();
    core::PendingCall reply([answer](core::CallOutcome outcome) {
      answer->answered = true;
      answer->outcome = std::move(outcome);
    });
    const bool was_taken = core::dispatch_command(
        app,
        core::CommandCall{name, common::Json::parse(arguments_json), core::CallingWindow{window}, std::move(reply)});
    if (taken != nullptr) *taken = was_taken;
    return answer;
  }

  RecordingHost host;
  QueuedTaskRunner tasks;
  SwitchedGame game;
  core::App app;
};

}  // namespace orvane::testing
