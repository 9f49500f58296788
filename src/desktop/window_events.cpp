#include "desktop/window_events.hpp"

#include "desktop/window_geometry.hpp"

namespace orvane::desktop {

core::WindowEventOutcome handle_window_event(core::App& app, std::string_view label, const core::WindowEvent& event) {
  core::WindowEventOutcome outcome;
  switch (event.kind) {
    case core::WindowEventKind::moved:
    case core::WindowEventKind::resized:
      // The optimisation window cannot be resized: only its position is remembered.
      record_window_geometry(app, label, label != "optimization");
      break;
    case core::WindowEventKind::close_requested:
      // Without a tray icon there is nowhere to hide to, so the desktop settings are not
      // even read.
      if (label == "main" && app.tray_created.load() && app.close_to_tray && app.close_to_tray()) {
        app.host.hide_window(label);
        outcome.prevent_close = true;
      }
      break;
    case core::WindowEventKind::destroyed:
      if (label == "chat" || label == "optimization") {
        if (app.set_topic_watched) app.set_topic_watched(label, false);
        save_window_records_on_event(app, label);
      }
      break;
  }
  return outcome;
}

}  // namespace orvane::desktop
