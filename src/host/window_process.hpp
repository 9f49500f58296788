#pragma once
// The process behind a top-level window, as desktops read it (_NET_WM_PID with
// WM_CLIENT_MACHINE): a desktop uses it to offer to end a program whose window stopped
// answering.

#include <gtk/gtk.h>

namespace orvane::host {

// On X11, gives the realized top-level `window` this process's id and host name, whatever
// the toolkit decided (it leaves the id out when it believes it runs in a sandbox). The id
// is left out only when a display server on this machine cannot see this process (it runs
// in another process-id namespace, where the number would name a stranger). Other backends
// have no such property: nothing is done there.
void mark_window_process(GtkWidget* window);

}  // namespace orvane::host
