#include "lib/window_events.hpp"

namespace orvane::lib {

WindowEventOutcome handle_window_event(App& app, std::string_view label, const WindowEvent& event) {
  WindowEventOutcome outcome;
  switch (event.kind) {
    case WindowEventKind::moved:
    case WindowEventKind::resized:
      // Saved window geometry arrives with the window records.
      break;
    case WindowEventKind::close_requested:
      // Without a tray icon there is nowhere to hide to, so the desktop settings are not
      // even read; the tray and its close-to-tray choice arrive together.
      if (label == "main" && app.tray_created.load() && app.close_to_tray && app.close_to_tray()) {
        app.host.hide_window(label);
        outcome.prevent_close = true;
      }
      break;
    case WindowEventKind::destroyed:
      // Tool windows stop watching their bridge topic here once the bridge relays topics.
      break;
  }
  return outcome;
}

}  // namespace orvane::lib
