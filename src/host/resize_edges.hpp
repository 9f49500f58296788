#pragma once
// Resize edges for windows without a system frame: a thin invisible strip along each side
// of the window, above its web view, shows the matching resize cursor and hands a primary
// press to the window manager as a resize from that side (or corner, near the ends of a
// strip). The window's size limits stay the window manager's to enforce.

#include <gtk/gtk.h>

namespace orvane::host {

// Width of each strip, and the length at each end of a strip that resizes from the corner,
// in logical pixels.
inline constexpr int resize_border = 6;
inline constexpr int resize_corner = 16;

// Returns an overlay holding `content` with the four strips above it, to be added to
// `window` in place of `content`.
[[nodiscard]] GtkWidget* with_resize_edges(GtkWindow* window, GtkWidget* content);

}  // namespace orvane::host
