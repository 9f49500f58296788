#pragma once
// The desktop shell's process-wide records: the window store, the tool windows being closed
// at the end of a game, the page's language and the last click on the tray icon. Each has
// its own lock, held only for a copy or a change, and no two are held together.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data_folder.hpp"
#include "core/window_records.hpp"

namespace orvane::core {

template <class Value>
class Guarded {
 public:
  [[nodiscard]] Value get() const {
    const std::lock_guard lock(mutex_);
    return value_;
  }
  // Stores `value`; returns the value it replaced.
  Value exchange(Value value) {
    const std::lock_guard lock(mutex_);
    return std::exchange(value_, std::move(value));
  }

 private:
  mutable std::mutex mutex_;
  Value value_{};
};

// Labels of tool windows that the end of a game is closing: their destroy event must leave
// them recorded as open.
class ClosingWindows {
 public:
  void add(std::string_view label);
  // Removes one entry of `label`; whether there was one.
  [[nodiscard]] bool take(std::string_view label);

 private:
  std::mutex mutex_;
  std::vector<std::string> labels_;
};

struct ShellState {
  WindowRecords windows{windows_json_path};
  ClosingWindows closing_tool_windows;
  // The page's language after normalisation; empty until the page reports one.
  Guarded<std::string> ui_lang;
  Guarded<std::optional<std::pair<double, double>>> last_tray_click;
};

}  // namespace orvane::core
