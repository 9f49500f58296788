#pragma once
// Test builds: writes the stages of a window's first showing to the start trace
// (common/start_trace.hpp). Release builds connect nothing.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace orvane::host {

// The view's signals may outlive nothing: the state lives as long as `window`, which holds
// `view`.
void trace_window_start(GtkWindow* window, WebKitWebView* view, const std::string& label);

}  // namespace orvane::host
