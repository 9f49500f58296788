#include "host/window_process.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::host {
namespace {

// Whether the display server knows this process by the id getpid() gives. Over a local
// socket the kernel names the server's process as this process sees it, and 0 when the
// server lives outside this process-id namespace: then our id means nothing to it. Over the
// network, a desktop first compares WM_CLIENT_MACHINE with its own host.
bool server_sees_this_process(Display* display) {
  const int connection = ConnectionNumber(display);
  sockaddr_storage address{};
  socklen_t address_size = sizeof address;
  if (getsockname(connection, reinterpret_cast<sockaddr*>(&address), &address_size) != 0) return false;
  if (address.ss_family != AF_UNIX) return true;
  ucred server{};
  socklen_t server_size = sizeof server;
  return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &server, &server_size) == 0 && server.pid > 0;
}

void set_client_machine_if_missing(Display* display, Window window) {
  XTextProperty present{};
  if (XGetWMClientMachine(display, window, &present) != 0) {
    XFree(present.value);
    return;
  }
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return;
  char* names[] = {host};
  XTextProperty machine{};
  if (XStringListToTextProperty(names, 1, &machine) == 0) return;
  XSetWMClientMachine(display, window, &machine);
  XFree(machine.value);
}

}  // namespace

void mark_window_process(GtkWidget* window) {
  GdkWindow* surface = gtk_widget_get_window(window);
  if (surface == nullptr || !GDK_IS_X11_WINDOW(surface)) return;
  GdkDisplay* gdk_display = gdk_window_get_display(surface);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
  const Window xid = GDK_WINDOW_XID(surface);
  set_client_machine_if_missing(display, xid);
  if (!server_sees_this_process(display)) return;
  // Xlib takes the items of a 32-bit property as longs.
  const long pid = getpid();
  XChangeProperty(display, xid, gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_WM_PID"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

}  // namespace orvane::host
