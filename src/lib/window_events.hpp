#pragma once
// The core's side of window events: what the launcher does when a window moves, is
// resized, is asked to close or is gone. Called by the host on the main thread for every
// event of every window.

#include <string_view>

#include "lib/app.hpp"

namespace orvane::lib {

enum class WindowEventKind { moved, resized, close_requested, destroyed };

struct WindowEvent {
  WindowEventKind kind;
  int x = 0, y = 0;           // moved: the new position
  int width = 0, height = 0;  // resized: the new inner size
};

struct WindowEventOutcome {
  bool prevent_close = false;  // close_requested only: the window stays (it was hidden)
};

// Closing `main` hides it instead when the player chose to keep the launcher in the tray
// and the tray icon exists; every other close goes ahead.
[[nodiscard]] WindowEventOutcome handle_window_event(App& app, std::string_view label, const WindowEvent& event);

}  // namespace orvane::lib
