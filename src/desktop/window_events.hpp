#pragma once
// The core's side of window events: what the launcher does when a window moves, is
// resized, is asked to close or is gone. Called by the host on the main thread for every
// event of every window.

#include <string_view>

#include "lib/app.hpp"
#include "lib/window_event.hpp"

namespace orvane::desktop {

// Closing `main` hides it instead when the player chose to keep the launcher in the tray
// and the tray icon exists; every other close goes ahead.
[[nodiscard]] lib::WindowEventOutcome handle_window_event(lib::App& app, std::string_view label,
                                                          const lib::WindowEvent& event);

}  // namespace orvane::desktop
