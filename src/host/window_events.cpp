// Events to the pages: queued per window and delivered a batch at a time (host/event_queue.hpp),
// whole states paced (host/state_pacer.hpp); each delivery is one call of the page's shim.

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "host/gtk_host.hpp"
#include "host/main_thread.hpp"

namespace orvane::host {
namespace {

// What a delivery's end needs to reach the host again.
struct DeliveryEnd {
  GtkHost* host;
  std::string label;
  std::uint64_t ticket;
};

void on_delivery_end(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<DeliveryEnd> end(static_cast<DeliveryEnd*>(data));
  GError* error = nullptr;
  // A page that threw or went away has finished with the batch all the same.
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  end->host->delivery_ended(end->label, end->ticket);
}

// {"events": {"0": {"event": ..., "payload": ...}, "1": ...}}: the call's arguments hold only
// strings and dictionaries, which WebKit hands to the page as they are, never as script text.
GVariant* batch_arguments(std::span<const QueuedEvent> events) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a{sv}"));
  for (std::size_t i = 0; i < events.size(); ++i) {
    GVariantBuilder one;
    g_variant_builder_init(&one, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&one, "{sv}", "event", g_variant_new_string(events[i].event.c_str()));
    g_variant_builder_add(&one, "{sv}", "payload", g_variant_new_string(events[i].payload->c_str()));
    g_variant_builder_add(&list, "{sv}", std::to_string(i).c_str(), g_variant_builder_end(&one));
  }
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "events", g_variant_builder_end(&list));
  // WebKit only reads the arguments (the caller keeps them): a floating value handed over
  // would stay behind, payloads and all, with every delivery.
  return g_variant_ref_sink(g_variant_builder_end(&arguments));
}

void report_dropped(const DroppedEvents& dropped) {
  std::uint64_t total = 0;
  std::string detail;
  for (const auto& [event, count] : dropped.counts) {
    total += count;
    detail += (detail.empty() ? "" : ", ") + event + " " + std::to_string(count);
  }
  std::fprintf(stderr, "fenêtre %s : %llu événements en retard abandonnés (%s)\n", dropped.label.c_str(),
               static_cast<unsigned long long>(total), detail.c_str());
}

}  // namespace

void GtkHost::emit_event(std::string_view event, std::string payload_json) {
  if (events_.push(event, std::move(payload_json))) post_to_main([this] { flush_events(); });
}

void GtkHost::flush_events() {
  auto outcome = events_.flush(EventQueue::Clock::now());
  if (auto* wait = std::get_if<EventQueue::Clock::duration>(&outcome)) {
    post_to_main_after(*wait, [this] { flush_events(); });
    return;
  }
  auto& flush = std::get<EventFlush>(outcome);
  for (auto& batch : flush.batches) {
    if (WebWindow* window = find_window(batch.label)) {
      deliver(*window, batch.events, batch.ticket);
    } else {
      delivery_ended(batch.label, batch.ticket);
    }
  }
  for (const auto& dropped : flush.dropped) report_dropped(dropped);
}

void GtkHost::delivery_ended(const std::string& label, std::uint64_t ticket) {
  if (events_.delivered(label, ticket)) post_to_main([this] { flush_events(); });
}

void GtkHost::emit_state(std::string_view event, std::string payload_json) {
  if (state_pacer(event).offer(std::move(payload_json)))
    post_to_main([this, event = std::string(event)] { flush_state(event); });
}

StatePacer& GtkHost::state_pacer(std::string_view event) {
  const std::lock_guard lock(state_pacers_mutex_);
  auto found = state_pacers_.find(event);
  if (found == state_pacers_.end())
    found = state_pacers_.emplace(std::string(event), std::make_unique<StatePacer>()).first;
  return *found->second;
}

void GtkHost::flush_state(const std::string& event) {
  auto outcome = state_pacer(event).flush(StatePacer::Clock::now());
  if (auto* wait = std::get_if<StatePacer::Clock::duration>(&outcome)) {
    post_to_main_after(*wait, [this, event] { flush_state(event); });
    return;
  }
  // At most one a frame: it goes at once, beside the window's queued events (it must never be
  // dropped as the oldest of a backlog).
  const QueuedEvent state{event, std::make_shared<const std::string>(std::move(std::get<std::string>(outcome)))};
  for (auto& [label, window] : windows_) {
    if (events_.listens(label, event)) deliver(*window, std::span(&state, 1));
  }
}

void GtkHost::deliver(WebWindow& window, std::span<const QueuedEvent> events, std::optional<std::uint64_t> ticket) {
  GVariant* arguments = batch_arguments(events);
  GAsyncReadyCallback done = nullptr;
  gpointer end = nullptr;
  if (ticket) {
    done = on_delivery_end;
    end = new DeliveryEnd{this, window.label, *ticket};
  }
  webkit_web_view_call_async_javascript_function(window.view, deliver_events_body.data(),
                                                 static_cast<gssize>(deliver_events_body.size()), arguments, nullptr,
                                                 nullptr, nullptr, done, end);
  g_variant_unref(arguments);
}

}  // namespace orvane::host
