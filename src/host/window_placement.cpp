// Window geometry and monitors in physical pixels: GDK speaks in logical pixels, which are
// multiplied by the scale factor here, and the monitor containing a point is found by a
// containment test of our own (GDK's lookup answers the nearest monitor instead).

#include <cmath>

#include "host/gtk_host.hpp"

namespace orvane::host {
namespace {

// At least 1, because set_window_position and logical_extent divide by it.
int scale_of(const WebWindow& window) { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window.window))); }

// Each field is widened to 64 bits before the multiplication, so the product cannot overflow an
// int. At scale 2, an area at x 1920 with width 1280 becomes x 3840 with width 2560.
core::Rect scaled(const GdkRectangle& area, int scale) {
  return core::Rect{std::int64_t{area.x} * scale, std::int64_t{area.y} * scale, std::int64_t{area.width} * scale,
                   std::int64_t{area.height} * scale};
}

core::Monitor describe(GdkMonitor* monitor) {
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  GdkRectangle bounds{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &bounds);
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  // GDK may give no model name, and building a std::string from null is undefined, so null becomes
  // the empty string.
  return core::Monitor{model == nullptr ? std::string() : std::string(model), scaled(bounds, scale), scaled(work, scale),
                      static_cast<double>(scale)};
}

// The left and top edges are inside, the right and bottom ones outside. With two monitors side by
// side, the first 1920 wide from x 0, a point at x 1920 belongs to the second alone.
bool contains(const core::Rect& area, double x, double y) {
  return x >= static_cast<double>(area.x) && y >= static_cast<double>(area.y) &&
         x < static_cast<double>(area.x + area.width) && y < static_cast<double>(area.y + area.height);
}

// Logical pixels for a physical extent, at least one.
int logical_extent(std::uint32_t physical, int scale) {
  // Division rounds down: 1001 at scale 2 gives 500. An extent of 0 or 1 would give 0, which
  // gtk_window_resize does not accept, hence the minimum.
  return std::max(1, static_cast<int>(physical / static_cast<std::uint32_t>(scale)));
}

}  // namespace

// An unknown label gives the default state. Positions come from whole logical pixels, so at scale
// 2 a window moved to x 101 is asked to go to 50 and reads back as 100.
core::WindowState GtkHost::window_state(std::string_view label) const {
  core::WindowState state;
  WebWindow* window = find_window(label);
  if (window == nullptr) return state;
  GtkWidget* widget = GTK_WIDGET(window->window);
  state.visible = gtk_widget_get_visible(widget) != FALSE;
  // The GdkWindow exists only once the widget is realized; before that, `minimized` keeps its
  // default.
  if (GdkWindow* gdk = gtk_widget_get_window(widget)) {
    state.minimized = (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }
  const int scale = scale_of(*window);
  gint x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window->window, &x, &y);
  gtk_window_get_size(window->window, &width, &height);
  state.outer_position = std::pair{x * scale, y * scale};
  // Sizes that are not positive leave `inner_size` at its default; a negative one would wrap to a
  // huge number in the unsigned cast.
  if (width > 0 && height > 0) {
    state.inner_size = std::pair{static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale)};
  }
  return state;
}

void GtkHost::set_window_position(std::string_view label, std::int32_t x, std::int32_t y) {
  WebWindow* window = find_window(label);
  if (window == nullptr) return;
  const int scale = scale_of(*window);
  gtk_window_move(window->window, x / scale, y / scale);
}

void GtkHost::set_window_inner_size(std::string_view label, std::uint32_t width, std::uint32_t height) {
  WebWindow* window = find_window(label);
  if (window == nullptr) return;
  const int scale = scale_of(*window);
  gtk_window_resize(window->window, logical_extent(width, scale), logical_extent(height, scale));
}

void GtkHost::set_keep_above(std::string_view label, bool above) {
  if (WebWindow* window = find_window(label)) gtk_window_set_keep_above(window->window, above ? TRUE : FALSE);
}

std::vector<core::Monitor> GtkHost::monitors() const {
  std::vector<core::Monitor> list;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return list;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) list.push_back(describe(monitor));
  }
  return list;
}

// Coordinates are physical pixels, as in `bounds`. The monitors are listed anew on each call, so a
// changed layout is seen. Where monitors overlap, as when mirrored, the one GDK lists first wins.
std::optional<core::Monitor> GtkHost::monitor_at(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  for (auto& monitor : monitors()) {
    if (contains(monitor.bounds, x, y)) return monitor;
  }
  return std::nullopt;
}

std::optional<core::Monitor> GtkHost::primary_monitor() const {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* primary = display == nullptr ? nullptr : gdk_display_get_primary_monitor(display);
  // Covers both a missing display and a display that names no primary monitor; the caller gets
  // none rather than a substitute.
  if (primary == nullptr) return std::nullopt;
  return describe(primary);
}

}  // namespace orvane::host
