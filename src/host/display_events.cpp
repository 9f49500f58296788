#include "host/display_events.hpp"

#include <gtk/gtk.h>

namespace orvane::host {

void take_in_display_events() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  gdk_display_sync(display);
  // Only the display's own queue: the main loop's other sources wait for the loop.
  while (GdkEvent* event = gdk_display_get_event(display)) {
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

}  // namespace orvane::host
