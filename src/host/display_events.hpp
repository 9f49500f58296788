#pragma once
// The display's events that have reached the launcher but not yet its windows.

namespace orvane::host {

// Waits until the display server has handled every request so far, then hands each event it
// sent meanwhile (a move or resize the window manager made, ...) to its window, before the
// caller acts on the windows' state: an end signal saves where the player left them.
void take_in_display_events();

}  // namespace orvane::host
