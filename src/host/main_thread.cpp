#include "host/main_thread.hpp"

#include <glib.h>

namespace orvane::host {
namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_main(std::function<void()> work) {
  auto* owned = new std::function<void()>(std::move(work));
  // An idle source rather than g_main_context_invoke: the work never runs inside the
  // caller's stack frame, even when the caller is the main thread.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_once, owned, destroy);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace orvane::host
