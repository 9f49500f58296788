/*
 * Lays four event boxes over the content and turns pointer positions on them into window edges.
 * Motion and press handlers share one Strip record per box and the same edge calculation, so the
 * cursor shown matches the resize that a press starts.
 */
#include "host/resize_edges.hpp"

#include <array>

namespace orvane::host {
namespace {

enum class Side { top, bottom, left, right };

// The window edge a press at `along` pixels from the start of a strip of `length` pixels
// resizes: the corner near either end, the side elsewhere.
GdkWindowEdge edge_at(Side side, double along, int length) {
  // On a strip of 800 pixels, 10 gives the first corner, 783 the side and 784 the second corner.
  // When a strip is so short that both ends overlap, the start wins.
  const bool near_start = along < resize_corner;
  const bool near_end = along >= length - resize_corner;
  switch (side) {
    case Side::top:
      return near_start ? GDK_WINDOW_EDGE_NORTH_WEST : near_end ? GDK_WINDOW_EDGE_NORTH_EAST : GDK_WINDOW_EDGE_NORTH;
    case Side::bottom:
      return near_start ? GDK_WINDOW_EDGE_SOUTH_WEST : near_end ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_SOUTH;
    case Side::left:
      return near_start ? GDK_WINDOW_EDGE_NORTH_WEST : near_end ? GDK_WINDOW_EDGE_SOUTH_WEST : GDK_WINDOW_EDGE_WEST;
    case Side::right:
      return near_start ? GDK_WINDOW_EDGE_NORTH_EAST : near_end ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_EAST;
  }
  return GDK_WINDOW_EDGE_EAST;
}

// The cursor names of the edges, in the order of GdkWindowEdge.
constexpr std::array<const char*, 8> edge_cursors = {"nw-resize", "n-resize",  "ne-resize", "w-resize",
                                                     "e-resize",  "sw-resize", "s-resize",  "se-resize"};

struct Strip {
  GtkWindow* window;
  Side side;
  int shown_edge = -1;  // the edge whose cursor the strip shows; none yet
};

// Measures along the strip's long axis, using its size at the time of the event, so the corners
// follow a resized window.
GdkWindowEdge edge_under(const Strip& strip, GtkWidget* widget, double x, double y) {
  const bool horizontal = strip.side == Side::top || strip.side == Side::bottom;
  const int length = horizontal ? gtk_widget_get_allocated_width(widget) : gtk_widget_get_allocated_height(widget);
  return edge_at(strip.side, horizontal ? x : y, length);
}

gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
  auto& strip = *static_cast<Strip*>(data);
  const GdkWindowEdge edge = edge_under(strip, widget, event->x, event->y);
  // Motion events come in streams, so the cursor is replaced only when the edge changes. The
  // initial -1 equals no edge, so the first motion sets one.
  if (edge == strip.shown_edge) return TRUE;
  strip.shown_edge = edge;
  GdkWindow* surface = gtk_widget_get_window(widget);
  // The edge's numeric value is the index into the cursor names. The result is null when the
  // cursor theme lacks the name; the surface keeps its own reference, so this one is released.
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(surface), edge_cursors.at(edge));
  gdk_window_set_cursor(surface, cursor);
  if (cursor != nullptr) g_object_unref(cursor);
  return TRUE;
}

gboolean on_press(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  // GTK also sends double and triple press events, which the type test leaves out. FALSE lets an
  // unhandled press travel on.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  const auto& strip = *static_cast<Strip*>(data);
  gtk_window_begin_resize_drag(strip.window, edge_under(strip, widget, event->x, event->y),
                               static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                               static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

GtkWidget* make_strip(GtkWindow* window, Side side) {
  GtkWidget* box = gtk_event_box_new();
  const bool horizontal = side == Side::top || side == Side::bottom;
  // Only the thickness is fixed; -1 leaves the length to the fill alignment below.
  gtk_widget_set_size_request(box, horizontal ? -1 : resize_border, horizontal ? resize_border : -1);
  gtk_widget_set_halign(box, side == Side::left    ? GTK_ALIGN_START
                             : side == Side::right ? GTK_ALIGN_END
                                                   : GTK_ALIGN_FILL);
  gtk_widget_set_valign(box, side == Side::top      ? GTK_ALIGN_START
                             : side == Side::bottom ? GTK_ALIGN_END
                                                    : GTK_ALIGN_FILL);
  gtk_widget_add_events(box, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  auto* strip = new Strip{window, side};
  // The record is freed with this handler's closure, when the box is destroyed. The press handler
  // borrows the same record and must not get a destroy function too, or it would be deleted twice.
  g_signal_connect_data(
      box, "motion-notify-event", G_CALLBACK(on_motion), strip,
      [](gpointer data, GClosure*) { delete static_cast<Strip*>(data); }, static_cast<GConnectFlags>(0));
  g_signal_connect(box, "button-press-event", G_CALLBACK(on_press), strip);
  return box;
}

}  // namespace

GtkWidget* with_resize_edges(GtkWindow* window, GtkWidget* content) {
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), content);
  // Later overlays lie on top, so the left and right strips cover the ends of the other two. Both
  // strips give the same corner there.
  for (const Side side : {Side::top, Side::bottom, Side::left, Side::right}) {
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), make_strip(window, side));
  }
  return overlay;
}

}  // namespace orvane::host
