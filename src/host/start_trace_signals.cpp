// Test builds: the stages of a window's first showing for the start trace
// (common/start_trace.hpp): mapped, first drawn, the page's load, the web view's first frame
// once the page is committed.

#include "host/start_trace_signals.hpp"

#include <string>

#include "common/start_trace.hpp"

namespace orvane::host {

#ifdef ORVANE_TEST_HOOKS
namespace {

// One window's state, shared by the handlers below. GTK draws again and again, so the flags let
// each first drawing be traced once.
struct Traced {
  std::string label;
  bool window_drawn = false;
  bool committed = false;
  bool page_drawn = false;
};

void trace(const Traced& traced, const char* stage) { common::trace_start(traced.label + " " + stage); }

gboolean on_map(GtkWidget*, GdkEvent*, gpointer data) {
  // FALSE, here and in the draw handlers, lets the signal go on to the other handlers.
  trace(*static_cast<Traced*>(data), "window mapped");
  return FALSE;
}

gboolean on_window_draw(GtkWidget*, cairo_t*, gpointer data) {
  auto& traced = *static_cast<Traced*>(data);
  if (!traced.window_drawn) trace(traced, "window drawn");
  traced.window_drawn = true;
  return FALSE;
}

gboolean on_view_draw(GtkWidget*, cairo_t*, gpointer data) {
  auto& traced = *static_cast<Traced*>(data);
  if (traced.committed && !traced.page_drawn) trace(traced, "web view drawn after commit");
  // Draws before the commit leave this false. With draw, commit, draw, draw, only the third event
  // is traced; as neither flag is ever reset, later loads add no line of this kind.
  traced.page_drawn = traced.page_drawn || traced.committed;
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& traced = *static_cast<Traced*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      trace(traced, "load started");
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
    case WEBKIT_LOAD_COMMITTED:
      traced.committed = true;
      trace(traced, "load committed");
      break;
    case WEBKIT_LOAD_FINISHED:
      trace(traced, "load finished");
      break;
  }
}

}  // namespace

void trace_window_start(GtkWindow* window, WebKitWebView* view, const std::string& label) {
  auto* traced = new Traced{label};
  // The window owns the state and deletes it at its own end, so the raw pointer given to the
  // handlers stays valid while the window lives.
  g_object_set_data_full(G_OBJECT(window), "orvane-start-trace", traced,
                         [](gpointer data) { delete static_cast<Traced*>(data); });
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), traced);
  g_signal_connect(window, "draw", G_CALLBACK(on_window_draw), traced);
  // Connected after, so that the line is written once the view's own draw handler has run.
  g_signal_connect_after(view, "draw", G_CALLBACK(on_view_draw), traced);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), traced);
}

#else

void trace_window_start(GtkWindow*, WebKitWebView*, const std::string&) {}

#endif

}  // namespace orvane::host
