#include "host/main_thread.hpp"

#include <glib.h>

#include <algorithm>

namespace orvane::host {
namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void attach_once(GSource* source, std::function<void()> work) {
  auto* owned = new std::function<void()>(std::move(work));
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_once, owned, destroy);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace

void post_to_main(std::function<void()> work) {
  // An idle source rather than g_main_context_invoke: the work never runs inside the
  // caller's stack frame, even when the caller is the main thread.
  attach_once(g_idle_source_new(), std::move(work));
}

void post_to_main_after(std::chrono::steady_clock::duration delay, std::function<void()> work) {
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
  attach_once(g_timeout_source_new(static_cast<guint>(std::max<decltype(milliseconds)>(milliseconds, 0))),
              std::move(work));
}

}  // namespace orvane::host
