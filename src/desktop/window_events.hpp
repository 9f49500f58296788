#pragma once
// The core's side of window events: what the launcher does when a window moves, is
// resized, is asked to close or is gone. Called by the host on the main thread for every
// event of every window.

#include <string_view>

#include "core/app.hpp"
#include "core/window_event.hpp"

namespace orvane::desktop {

// Closing `main` hides it instead when the player chose to keep the launcher in the tray
// and the tray icon exists; every other close goes ahead.
[[nodiscard]] core::WindowEventOutcome handle_window_event(core::App& app, std::string_view label,
                                                          const core::WindowEvent& event);

}  // namespace orvane::desktop
